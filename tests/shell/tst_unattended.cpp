// The window left alone: nothing it shows holds the link, and a late answer never reaches
// a readout or the reading log as another quantity.
#include "ShellFixture.h"

#include "IniFile.h"
#include "InstrumentState.h"
#include "LinkEngine.h"
#include "LinkSetup.h"
#include "SegmentDisplay.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace vd;
using namespace vd::test;

namespace {
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QMessageBox* visibleBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

int linesLike(const PtySimulator& sim, const QByteArray& text)
{
    return sim.receivedLineTexts().count(text);
}
} // namespace

class TestUnattended : public QObject
{
    Q_OBJECT

private slots:
    void init() { Translations::apply(1); }

    void instrumentSwitchedOnLaterConnectsWhileTheBoxIsOpen_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("serial adapter plugged in 4 s after the program") << false;
        QTest::newRow("network instrument listening 4 s after the program") << true;
    }

    void instrumentSwitchedOnLaterConnectsWhileTheBoxIsOpen()
    {
        QFETCH(bool, tcp);
        ShellFixture f;
        f.sim = std::make_unique<PtySimulator>(QStringLiteral("K3562"));
        QString address = f.dir.filePath(QStringLiteral("ttyPSU"));
        if (tcp) {
            const quint16 port = freeLoopbackPort();
            f.sim->serveOverTcp(QHostAddress(QHostAddress::LocalHost), port);
            address = QStringLiteral("tcp://127.0.0.1:%1").arg(port);
        }
        f.startWindow({{QStringLiteral("CommPort"), address}});
        MainWindow* w = f.window.get();
        // Told once why, in a box nobody clicks.
        QTRY_VERIFY_WITH_TIMEOUT(visibleBox() != nullptr, 4000);
        QVERIFY2(visibleBox()->text().contains(tcp ? address : QDir::toNativeSeparators(address)),
                 qPrintable(visibleBox()->text()));
        QTest::qWait(4000 - 500);

        QVERIFY(f.sim->start());
        if (!tcp)
            QVERIFY(f.sim->makeLink(address));
        QElapsedTimer sinceListening;
        sinceListening.start();
        QTRY_VERIFY_WITH_TIMEOUT(linesLike(*f.sim, "MEAS:VOLT?") > 0, 2000);
        QVERIFY2(sinceListening.elapsed() <= 2000, qPrintable(QString::number(sinceListening.elapsed())));
        QCOMPARE(w->engine()->connectionState(), ConnectionState::Connected);
        QVERIFY2(visibleBox() != nullptr, "the box stays until somebody reads it");
        QCOMPARE(linesLike(*f.sim, "*IDN?"), 1);
    }

    void anInstrumentHeldByAnotherProgramIsNamed()
    {
        // A network instrument serves one client; the window, second in line behind a program
        // that is not ours (so no claim names it), says so once and connects as soon as the
        // other program lets go.
        ShellFixture f;
        QVERIFY(f.startSim(QStringLiteral("K3562"), true));
        QTcpSocket other;
        other.connectToHost(QHostAddress::LocalHost, f.sim->tcpPort());
        QVERIFY(other.waitForConnected(2000));
        QTRY_VERIFY_WITH_TIMEOUT(f.sim->clientOpen(), 2000);
        MessageBoxCloser closer;
        f.startWindow();
        MainWindow* w = f.window.get();
        QTRY_COMPARE_WITH_TIMEOUT(closer.texts.size(), 1, 8000);
        QVERIFY2(closer.texts.first().contains(f.portPath()), qPrintable(closer.texts.first()));
        QVERIFY2(closer.texts.first().contains(QStringLiteral("another program holds")), qPrintable(closer.texts.first()));
        QTest::qWait(2500);
        QCOMPARE(closer.texts.size(), 1);
        QVERIFY(w->engine()->connectionState() != ConnectionState::Connected);

        other.abort();
        QTRY_COMPARE_WITH_TIMEOUT(w->engine()->connectionState(), ConnectionState::Connected, 4000);
    }

    void lateAnswersReachNeitherReadoutsNorLog()
    {
        // Every 8th voltage answer a second late: the readouts and the log only ever hold each
        // quantity's own value.
        ShellFixture f;
        QVERIFY(f.startSim());
        f.sim->instrument().setNoiseEnabled(false);
        f.sim->instrument().handleLine("VOLT 12;CURR 5");
        f.sim->instrument().handleLine("OUTP 1");
        f.sim->instrument().setLoadOhms(10.0);
        f.sim->instrument().setDvmInput(3.25, 0.0);
        const QString logs = f.dir.filePath(QStringLiteral("logs"));
        {
            IniFile ini(f.iniPath());
            ini.writeString(QStringLiteral("Logging"), QStringLiteral("Enabled"), QStringLiteral("1"));
            ini.writeString(QStringLiteral("Logging"), QStringLiteral("Folder"), logs);
        }
        f.startWindow();
        MainWindow* w = f.window.get();
        QTRY_COMPARE_WITH_TIMEOUT(w->engine()->connectionState(), ConnectionState::Connected, 5000);
        f.sim->setLateAnswers("MEAS:VOLT?", 8, 1000);
        const char* names[] = {"iAnalogVoltageRealValue", "iAnalogCurrentRealValue", "iAnalogDVMVoltageValue"};
        const double expected[] = {12.0, 1.2, 3.25};
        QStringList wrong;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            for (int i = 0; i < 3; ++i) {
                auto* display = findControl<SegmentDisplay>(w, names[i]);
                if (display->value() != 0.0 && qAbs(display->value() - expected[i]) > 1e-6)
                    wrong.append(QStringLiteral("%1 showed %2").arg(QLatin1String(names[i])).arg(display->value()));
            }
            QTest::qWait(10);
        }
        QVERIFY(linesLike(*f.sim, "*IDN?") >= 2);  // at least one late answer was marked out
        f.window->close();
        f.window.reset();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 5).join(QStringLiteral("; "))));

        const QStringList files = QDir(logs).entryList({QStringLiteral("*.csv")}, QDir::Files);
        QVERIFY(!files.isEmpty());
        int rows = 0;
        const QHash<QString, double> byQuantity{{"V", 12.0}, {"I", 1.2}, {"DVM", 3.25}};
        for (const QString& name : files) {
            QFile file(QDir(logs).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = file.readAll().split('\n');
            for (const QByteArray& line : lines.mid(1)) {
                const QList<QByteArray> fields = line.split(',');
                if (fields.size() < 3)
                    continue;
                const QString quantity = QString::fromLatin1(fields.at(fields.size() - 2));
                const double value = fields.last().toDouble();
                ++rows;
                if (!byQuantity.contains(quantity) || qAbs(value - byQuantity.value(quantity)) > 1e-6)
                    wrong.append(QString::fromLatin1(line));
            }
        }
        QVERIFY2(rows > 30, qPrintable(QString::number(rows)));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 5).join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TestUnattended)
#include "tst_unattended.moc"
