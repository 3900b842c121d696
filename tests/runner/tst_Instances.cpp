// Several instruments on one PC: named instances of the window and the runner, as processes,
// each with its own simulator. Files stay apart, one process per instance, one program per
// instrument.
#include "AutoTestRig.h"
#include "RunnerRig.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <memory>

using namespace vd;

namespace {

// How long the four windows poll with logging on; the sanitizer build, there to find memory
// faults rather than to soak, polls a third of it.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSoakMs = 20000;
#else
constexpr int kSoakMs = 60000;
#endif

// The window and the runner side by side in the rig's folder: that folder is their data folder.
struct InstanceRig : RunnerRig
{
    InstanceRig()
    {
        QFile::copy(QStringLiteral(VOLTDECK_EXE), window());
        QFile::setPermissions(window(), QFile::permissions(window()) | QFileDevice::ExeOwner);
        writeSettings("[SystemPara]\nAutoDetectLanguage=0\nManualLanguage=1\n[Logging]\nEnabled=1\n");
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Claims of this test's instruments stay in this test's folder.
        env.insert(QStringLiteral("VOLTDECK_CLAIM_DIR"), file(QStringLiteral("claims")));
        process.setProcessEnvironment(env);
    }

    QString window() const { return file(QStringLiteral("voltdeck")); }
    QString folder(const QString& name) const { return file(QStringLiteral("instances/") + name); }
    QString instanceFile(const QString& name, const QString& path) const
    {
        return QDir(folder(name)).filePath(path);
    }

    // `voltdeck --instance NAME --set-port PORT`, as a desktop entry's set-up would.
    bool setPort(const QString& name, const QString& port)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(window(), {QStringLiteral("--instance"), name, QStringLiteral("--set-port"), port});
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    std::unique_ptr<QProcess> startWindow(const QString& name)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(window(), {QStringLiteral("--instance"), name});
        p->waitForStarted(5000);
        return p;
    }

    QProcessEnvironment env;
};

// A simulator behind a link of its own name, with a DVM input no other one has.
std::unique_ptr<PtySimulator> startSim(const QString& link, double dvmVolts, bool overTcp = false)
{
    auto sim = std::make_unique<PtySimulator>(QStringLiteral("K3562"));
    sim->instrument().setNoiseEnabled(false);
    sim->instrument().setDvmInput(dvmVolts, 0.0);
    sim->instrument().handleLine("OUTP 1");
    if (overTcp)
        sim->serveOverTcp();
    if (!sim->start() || (!overTcp && !sim->makeLink(link)))
        return nullptr;
    return sim;
}

QString portOf(const PtySimulator& sim, const QString& link)
{
    return sim.servesTcp() ? sim.devicePath() : link;
}

int linesLike(const PtySimulator& sim, const QByteArray& prefix)
{
    int n = 0;
    for (const QByteArray& line : sim.receivedLineTexts())
        n += line.startsWith(prefix) ? 1 : 0;
    return n;
}

bool stop(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return true;
    ::kill(pid_t(p.processId()), SIGTERM);
    return QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 15000);
}

QString settingValue(const QString& path, const QString& key)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<no file>");
    const QRegularExpression line(QStringLiteral("^") + key + QStringLiteral("=(.*)$"),
                                  QRegularExpression::MultilineOption);
    const auto m = line.match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

} // namespace

class TestInstances : public QObject
{
    Q_OBJECT

private slots:
    void badNamesAreRefusedWithTheirReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QString() << QStringLiteral("needs a name");
        QTest::newRow("space") << QStringLiteral("rack 1") << QStringLiteral("only letters");
        QTest::newRow("path") << QStringLiteral("../main") << QStringLiteral("only letters");
        QTest::newRow("too long") << QString(33, QLatin1Char('a')) << QStringLiteral("longer than 32");
    }

    void badNamesAreRefusedWithTheirReason()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        InstanceRig rig;
        QProcess window;
        window.setProcessEnvironment(rig.env);
        window.start(rig.window(), {QStringLiteral("--instance"), name});
        QVERIFY(window.waitForFinished(10000));
        QCOMPARE(window.exitCode(), 2);
        const QString said = QString::fromUtf8(window.readAllStandardError());
        QVERIFY2(said.contains(reason), qPrintable(said));

        const RunnerResult r = rig.run({QStringLiteral("--instance"), name, QStringLiteral("--identify")});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(rig.file(QStringLiteral("instances"))));
    }

    void fourInstancesKeepTheirOwnFiles()
    {
        InstanceRig rig;
        const QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("rack-3"), QStringLiteral("line_4")};
        std::vector<std::unique_ptr<PtySimulator>> sims;
        QStringList ports;
        for (int i = 0; i < names.size(); ++i) {
            ports.append(rig.file(QStringLiteral("tty-") + names[i]));
            sims.push_back(startSim(ports[i], 1.25 * (i + 1)));
            QVERIFY(sims.back());
            QVERIFY(rig.setPort(names[i], ports[i]));
        }
        std::vector<std::unique_ptr<QProcess>> windows;
        for (const QString& name : names)
            windows.push_back(rig.startWindow(name));
        QTest::qWait(kSoakMs);
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY2(windows[i]->state() == QProcess::Running, qPrintable(windows[i]->readAllStandardError()));
            QVERIFY(stop(*windows[i]));
            QCOMPARE(windows[i]->exitCode(), 0);
        }

        // The main settings name no port; each instance's names its own.
        QCOMPARE(settingValue(rig.file(QStringLiteral("syscfg.ini")), QStringLiteral("CommPort")), QString());
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        for (int i = 0; i < names.size(); ++i) {
            const QString& name = names[i];
            QCOMPARE(settingValue(rig.instanceFile(name, QStringLiteral("syscfg.ini")), QStringLiteral("CommPort")), ports[i]);
            QVERIFY2(linesLike(*sims[i], "MEAS") > 100, qPrintable(name));
            // Copied from the main settings: logging on, into the instance's own folder.
            QFile log(rig.instanceFile(name, QStringLiteral("logs/voltdeck-%1-%2.csv").arg(name, today)));
            QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName()));
            int dvmRows = 0;
            int rows = 0;
            for (const QByteArray& line : log.readAll().split('\n')) {
                const QList<QByteArray> f = line.split(',');
                if (f.size() != 3 || f[0] == "time")
                    continue;
                ++rows;
                if (f[1] == "DVM") {
                    ++dvmRows;
                    QVERIFY2(qAbs(f[2].toDouble() - 1.25 * (i + 1)) < 0.01, line.constData());
                }
            }
            QVERIFY2(rows > 100, qPrintable(QString::number(rows)));
            QVERIFY2(dvmRows > 10, qPrintable(QString::number(dvmRows)));
        }
        // Nothing landed in the shared folder's log.
        QVERIFY(!QFileInfo::exists(rig.file(QStringLiteral("logs"))));
    }

    void aRunningInstanceRefusesASecondStartAndARunner()
    {
        InstanceRig rig;
        const QString link = rig.file(QStringLiteral("ttyA"));
        auto sim = startSim(link, 2.0);
        QVERIFY(sim);
        QVERIFY(rig.setPort(QStringLiteral("A"), link));
        auto first = rig.startWindow(QStringLiteral("A"));
        QTRY_VERIFY_WITH_TIMEOUT(linesLike(*sim, "MEAS") > 0, 15000);
        const QString running = QStringLiteral("instance A is already running (process %1)").arg(first->processId());

        QElapsedTimer clock;
        clock.start();
        const auto startedAt = test::MachineStalls::Clock::now();
        auto second = rig.startWindow(QStringLiteral("A"));
        QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, 5000);
        const qint64 took = clock.elapsed() - test::machineStalls().stalledMs(startedAt, test::MachineStalls::Clock::now());
        QVERIFY2(took < 1000, qPrintable(QString::number(took)));
        QCOMPARE(second->exitCode(), 3);
        const QString said = QString::fromUtf8(second->readAllStandardError());
        QVERIFY2(said.contains(running), qPrintable(said));

        const RunnerResult r = rig.run({QStringLiteral("--instance"), QStringLiteral("A"), QStringLiteral("--identify")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(running), qPrintable(r.err));

        // Another instance pointed at the same instrument is told who holds it.
        const RunnerResult other = rig.run({QStringLiteral("--instance"), QStringLiteral("B"), QStringLiteral("--port"),
                                            link, QStringLiteral("--identify")});
        QCOMPARE(other.exitCode, 2);
        QVERIFY2(other.err.contains(QStringLiteral("voltdeck instance A (process %1)").arg(first->processId())),
                 qPrintable(other.err));
        QVERIFY(first->state() == QProcess::Running);
        QVERIFY(stop(*first));
    }

    void aKilledInstanceIsTakenOver()
    {
        InstanceRig rig;
        const QString link = rig.file(QStringLiteral("ttyK"));
        auto sim = startSim(link, 3.0);
        QVERIFY(sim);
        QVERIFY(rig.setPort(QStringLiteral("K"), link));
        auto first = rig.startWindow(QStringLiteral("K"));
        QTRY_VERIFY_WITH_TIMEOUT(linesLike(*sim, "MEAS") > 0, 15000);
        ::kill(pid_t(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(5000));

        // Its instance lock and its claim on the instrument are both left behind, and both go.
        QVERIFY(QFileInfo::exists(rig.instanceFile(QStringLiteral("K"), QStringLiteral("instance.lock"))));
        const int idnBefore = linesLike(*sim, "*IDN?");
        auto again = rig.startWindow(QStringLiteral("K"));
        QTRY_VERIFY_WITH_TIMEOUT(linesLike(*sim, "*IDN?") > idnBefore, 15000);
        const int measured = linesLike(*sim, "MEAS");
        QTRY_VERIFY_WITH_TIMEOUT(linesLike(*sim, "MEAS") > measured + 5, 15000);
        QVERIFY(again->state() == QProcess::Running);
        QVERIFY(stop(*again));
        QCOMPARE(again->exitCode(), 0);
    }

    void twoRunnersRecordIntoTheirOwnFiles()
    {
        InstanceRig rig;
        const QString db = QStringLiteral("burnin");
        const QString scheme = rig.writeScheme(QStringLiteral("s.Gng"),
                                               {schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.3),
                                                schemeStep(3.0, 1.0, QStringLiteral("V"), 3.1, 2.9, 0.3)},
                                               db);
        const QStringList names{QStringLiteral("A"), QStringLiteral("B")};
        std::vector<std::unique_ptr<PtySimulator>> sims;
        std::vector<std::unique_ptr<QProcess>> runners;
        for (const QString& name : names) {
            const QString link = rig.file(QStringLiteral("tty") + name);
            sims.push_back(startSim(link, 1.0));
            QVERIFY(sims.back());
            QVERIFY(rig.setPort(name, link));
        }
        for (const QString& name : names) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(rig.env);
            p->start(rig.program(), {QStringLiteral("--instance"), name, QStringLiteral("--json"), scheme});
            runners.push_back(std::move(p));
        }
        for (auto& p : runners) {
            QVERIFY(QTest::qWaitFor([&p] { return p->state() == QProcess::NotRunning; }, 60000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        }
        for (int i = 0; i < names.size(); ++i) {
            const QString file = rig.instanceFile(names[i], QStringLiteral("DB/%1.mdb").arg(db));
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            QCOMPARE(records_test::plainRows(file).size(), 2);
            QVERIFY(linesLike(*sims[i], "VOLT 5") > 0);
        }
        QVERIFY(!QFileInfo::exists(rig.recordFile(db)));
    }

    void aNetworkInstrumentServesOneInstanceAtATime()
    {
        InstanceRig rig;
        auto sim = startSim(QString(), 4.0, true);
        QVERIFY(sim);
        const QString address = sim->devicePath();
        QVERIFY(rig.setPort(QStringLiteral("A"), address));
        QVERIFY(rig.setPort(QStringLiteral("B"), address));
        auto a = rig.startWindow(QStringLiteral("A"));
        QTRY_VERIFY_WITH_TIMEOUT(linesLike(*sim, "MEAS") > 0, 15000);
        auto b = rig.startWindow(QStringLiteral("B"));
        const QString holder = QStringLiteral("voltdeck instance A (process %1)").arg(a->processId());
        QByteArray bSaid;
        QVERIFY(QTest::qWaitFor([&] { bSaid += b->readAllStandardError(); return bSaid.contains(holder.toUtf8()); }, 15000));
        // Told once, however often it is tried meanwhile.
        QTest::qWait(2500);
        bSaid += b->readAllStandardError();
        QCOMPARE(bSaid.count(holder.toUtf8()), 1);
        const int idnBefore = linesLike(*sim, "*IDN?");

        QVERIFY(stop(*a));
        QTRY_VERIFY_WITH_TIMEOUT(linesLike(*sim, "*IDN?") > idnBefore, 10000);
        const int measured = linesLike(*sim, "MEAS");
        QTRY_VERIFY_WITH_TIMEOUT(linesLike(*sim, "MEAS") > measured + 5, 10000);
        QVERIFY(stop(*b));
    }
};

QTEST_GUILESS_MAIN(TestInstances)
#include "tst_Instances.moc"
