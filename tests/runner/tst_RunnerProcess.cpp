// voltdeck-run as a process against the simulator: verdicts as exit codes, plain and JSON lines,
// records, repeated runs, interruption, a silent or missing instrument, bad schemes and bad
// arguments, the settings' language, identification and sweeps.
#include "AutoTestRig.h"
#include "DecimalSeparators.h"
#include "PgServer.h"
#include "RecordSpool.h"
#include "RunnerRig.h"

#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <csignal>
#include <memory>

using namespace vd;

Q_DECLARE_METATYPE(vd::TestStep)

namespace {
const QString kDb = QStringLiteral("line7");

TestStep vStep(double volts, double max, double min, double delay = 0.3)
{
    return schemeStep(volts, 1.0, QStringLiteral("V"), max, min, delay);
}

TestStep cStep(double volts, double max, double min, double delay = 0.3)
{
    return schemeStep(volts, 1.0, QStringLiteral("C"), max, min, delay);
}

QByteArray serverSettings(const QString& port, const QString& database)
{
    const RecordServerConfig server = test::PgServer::config(database);
    return "[SystemPara]\nCommPort=" + port.toUtf8() + "\n[RecordServer]\nEnabled=1\nHost=" + server.host.toUtf8()
        + "\nPort=" + QByteArray::number(server.port) + "\nDatabase=" + database.toUtf8() + "\nUser="
        + server.user.toUtf8() + "\nSslMode=disable\nStation=from-settings\n";
}

QString verdictColumn(const QString& row)
{
    return row.section(QLatin1Char('|'), -1);
}
} // namespace

class TestRunnerProcess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void schemeVerdictIsTheExitCode_data();
    void schemeVerdictIsTheExitCode();
    void jsonLinesDescribeEveryStep_data();
    void jsonLinesDescribeEveryStep();
    void repeatRecordsEachRunUntilOneCannotBe_data();
    void repeatRecordsEachRunUntilOneCannotBe();
    void interruptEndsTheRunUnrecorded_data();
    void interruptEndsTheRunUnrecorded();
    void schemeBeyondTheInstrumentIsRefused_data();
    void schemeBeyondTheInstrumentIsRefused();
    void silentInstrumentGivesUpWithinSixSeconds();
    void portThatCannotBeOpenedIsNamed_data();
    void portThatCannotBeOpenedIsNamed();
    void unreadableSchemeIsRefusedBeforeThePort_data();
    void unreadableSchemeIsRefusedBeforeThePort();
    void badArgumentsAreRefused_data();
    void badArgumentsAreRefused();
    void messagesFollowTheSettingsLanguage_data();
    void messagesFollowTheSettingsLanguage();
    void commandLineOverridesTheSettingsWithoutWritingThem_data();
    void commandLineOverridesTheSettingsWithoutWritingThem();
    void identifyTellsTheInstrument_data();
    void identifyTellsTheInstrument();
    void sweepSendsEverySetPointOnItsOwnTiming_data();
    void sweepSendsEverySetPointOnItsOwnTiming();
    void noWidgetLibraryIsLinked();
    void recordServerInTheSettingsGetsTheRun();
    void aServerThatCannotTakeTheRunNeverHoldsTheVerdict_data();
    void aServerThatCannotTakeTheRunNeverHoldsTheVerdict();
    void aSignalEndsTheWaitForTheServerAtOnce();
    void outputIsSwitchedAroundTheScheme_data();
    void outputIsSwitchedAroundTheScheme();
    void aSchemeRunsOnTheChosenChannelOfAnotherMake_data();
    void aSchemeRunsOnTheChosenChannelOfAnotherMake();
};

void TestRunnerProcess::init()
{
    DecimalSeparators::setSystem(QStringLiteral("."));
}

void TestRunnerProcess::schemeVerdictIsTheExitCode_data()
{
    QTest::addColumn<double>("secondVolts");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QStringList>("recorded");
    QTest::newRow("every step passes") << 3.0 << 0 << "Pass the test!" << QStringList{"Pass", "Pass"};
    QTest::newRow("a step fails") << 3.5 << 1 << "Fail the test!" << QStringList{"Pass", "NoPass"};
}

void TestRunnerProcess::schemeVerdictIsTheExitCode()
{
    QFETCH(double, secondVolts);
    QFETCH(int, exitCode);
    QFETCH(QString, verdict);
    QFETCH(QStringList, recorded);
    RunnerRig rig;
    SimulatedInstrument instrument(rig.dir.path());
    QVERIFY(instrument.start());
    rig.writeSettings("[SystemPara]\nCommPort=" + instrument.port.toUtf8() + "\n");
    const QString scheme = rig.writeScheme(QStringLiteral("s.Gng"), {vStep(5.0, 5.1, 4.9), vStep(secondVolts, 3.1, 2.9)}, kDb);

    const RunnerResult r = rig.run({scheme});
    QVERIFY2(r.finished, qPrintable(r.err));
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QCOMPARE(r.out.size(), 3);
    QVERIFY2(r.out.at(0).startsWith(QStringLiteral("Step 1: set 5.000 V, 1.000 A; V = 5.0000")), qPrintable(r.out.at(0)));
    QVERIFY2(r.out.at(1).endsWith(recorded.at(1)), qPrintable(r.out.at(1)));
    QVERIFY2(r.out.at(2).contains(verdict), qPrintable(r.out.at(2)));
    QVERIFY2(r.out.at(2).contains(QDir::toNativeSeparators(rig.recordFile(kDb))), qPrintable(r.out.at(2)));
    // Recorded as the page records a run: one row per step, in order.
    const QStringList rows = rig.recordRows(kDb);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(verdictColumn(rows.at(0)), recorded.at(0));
    QCOMPARE(verdictColumn(rows.at(1)), recorded.at(1));
}

void TestRunnerProcess::jsonLinesDescribeEveryStep_data()
{
    QTest::addColumn<QVector<TestStep>>("steps");
    QTest::addColumn<QByteArray>("voltageReply");  // empty: the real reading
    QTest::addColumn<QVariantList>("readings");    // null: no reading came
    QTest::addColumn<QList<bool>>("passes");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("voltage and current, one fails")
        << QVector<TestStep>{vStep(5.0, 5.1, 4.9), cStep(3.0, 0.31, 0.29), vStep(3.0, 3.5, 3.2)} << QByteArray()
        << QVariantList{5.0, 0.3, 3.0} << QList<bool>{true, true, false} << 1;
    QTest::newRow("every step passes") << QVector<TestStep>{vStep(2.0, 2.1, 1.9)} << QByteArray() << QVariantList{2.0}
                                       << QList<bool>{true} << 0;
    QTest::newRow("no reading comes") << QVector<TestStep>{vStep(5.0, 5.1, 4.9)} << QByteArray("x")
                                      << QVariantList{QVariant()} << QList<bool>{false} << 1;
}

void TestRunnerProcess::jsonLinesDescribeEveryStep()
{
    QFETCH(QVector<TestStep>, steps);
    QFETCH(QByteArray, voltageReply);
    QFETCH(QVariantList, readings);
    QFETCH(QList<bool>, passes);
    QFETCH(int, exitCode);
    RunnerRig rig;
    SimulatedInstrument instrument(rig.dir.path());
    instrument.sim.instrument().setMeasuredVoltageReply(voltageReply);
    QVERIFY(instrument.start());
    const QString scheme = rig.writeScheme(QStringLiteral("s.Gng"), steps, kDb);

    const RunnerResult r = rig.run({QStringLiteral("--port"), instrument.port, QStringLiteral("--json"), scheme});
    QVERIFY2(r.finished, qPrintable(r.err));
    QCOMPARE(r.exitCode, exitCode);
    const QList<QJsonObject> lines = r.json();
    QCOMPARE(lines.size(), steps.size() + 1);
    // Keys in the documented order, so a person reading the stream finds the step first.
    QVERIFY2(r.out.first().startsWith(QStringLiteral("{\"step\":1,\"set_voltage\":")), qPrintable(r.out.first()));
    int passed = 0;
    for (int i = 0; i < steps.size(); ++i) {
        const QJsonObject o = lines.at(i);
        const TestStep& s = steps.at(i);
        QCOMPARE(o.value(QStringLiteral("step")).toInt(), i + 1);
        QCOMPARE(o.value(QStringLiteral("set_voltage")).toDouble(), s.voltage());
        QCOMPARE(o.value(QStringLiteral("set_current")).toDouble(), s.current());
        QCOMPARE(o.value(QStringLiteral("item")).toString(), s.recordedItem());
        QCOMPARE(o.value(QStringLiteral("max")).toDouble(), s.maxValue());
        QCOMPARE(o.value(QStringLiteral("min")).toDouble(), s.minValue());
        if (readings.at(i).isNull())
            QVERIFY(o.value(QStringLiteral("reading")).isNull());
        else
            QCOMPARE(o.value(QStringLiteral("reading")).toDouble(), readings.at(i).toDouble());
        QCOMPARE(o.value(QStringLiteral("pass")).toBool(), passes.at(i));
        passed += passes.at(i) ? 1 : 0;
        QVERIFY(!o.contains(QStringLiteral("run")));
    }
    const QJsonObject summary = lines.last();
    QCOMPARE(summary.value(QStringLiteral("summary")).toBool(), true);
    QCOMPARE(summary.value(QStringLiteral("steps")).toInt(), steps.size());
    QCOMPARE(summary.value(QStringLiteral("passed")).toInt(), passed);
    QCOMPARE(summary.value(QStringLiteral("failed")).toInt(), steps.size() - passed);
    QCOMPARE(summary.value(QStringLiteral("result")).toString(), exitCode == 0 ? QStringLiteral("pass") : QStringLiteral("fail"));
    QCOMPARE(summary.value(QStringLiteral("records")).toString(), QStringLiteral("DB/line7.mdb"));
    QCOMPARE(summary.value(QStringLiteral("instrument")).toString(), QStringLiteral("K3562"));
    QCOMPARE(rig.recordRows(kDb).size(), steps.size());
}

void TestRunnerProcess::repeatRecordsEachRunUntilOneCannotBe_data()
{
    QTest::addColumn<int>("repeat");
    QTest::addColumn<double>("secondVolts");
    QTest::addColumn<bool>("foreignRecordFile");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("runsReported");
    QTest::newRow("both runs pass") << 2 << 3.0 << false << 0 << 2;
    QTest::newRow("a failing step does not stop the runs") << 2 << 3.5 << false << 1 << 2;
    QTest::newRow("a record file that is not ours stops after run 1") << 3 << 3.0 << true << 2 << 1;
}

void TestRunnerProcess::repeatRecordsEachRunUntilOneCannotBe()
{
    QFETCH(int, repeat);
    QFETCH(double, secondVolts);
    QFETCH(bool, foreignRecordFile);
    QFETCH(int, exitCode);
    QFETCH(int, runsReported);
    RunnerRig rig;
    SimulatedInstrument instrument(rig.dir.path());
    QVERIFY(instrument.start());
    const QString scheme = rig.writeScheme(QStringLiteral("s.Gng"),
                                           {vStep(5.0, 5.1, 4.9, 0.1), vStep(secondVolts, 3.1, 2.9, 0.1)},
                                           QStringLiteral("from scheme"));
    if (foreignRecordFile)
        records_test::writeBytes(rig.recordFile(kDb), "not a database, nothing of ours");
    const QByteArray before = records_test::fileHash(rig.recordFile(kDb));

    const RunnerResult r = rig.run({QStringLiteral("--port"), instrument.port, QStringLiteral("--json"),
                                    QStringLiteral("--repeat"), QString::number(repeat), QStringLiteral("--db"), kDb,
                                    scheme},
                                   60000);
    QVERIFY2(r.finished, qPrintable(r.err));
    QCOMPARE(r.exitCode, exitCode);
    // Each run: its two steps, then its summary, all marked with the run's number.
    const QList<QJsonObject> lines = r.json();
    QCOMPARE(lines.size(), 3 * runsReported);
    for (int i = 0; i < lines.size(); ++i) {
        QCOMPARE(lines.at(i).value(QStringLiteral("run")).toInt(), i / 3 + 1);
        QCOMPARE(lines.at(i).value(QStringLiteral("summary")).toBool(), i % 3 == 2);
    }
    if (foreignRecordFile) {
        QVERIFY(lines.last().value(QStringLiteral("records")).isNull());
        QVERIFY2(r.err.contains(QStringLiteral("File error")), qPrintable(r.err));
        QCOMPARE(records_test::fileHash(rig.recordFile(kDb)), before);
        return;
    }
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QCOMPARE(lines.last().value(QStringLiteral("records")).toString(), QStringLiteral("DB/line7.mdb"));
    // --db wins over the scheme's name; each run recorded on its own, none lost.
    QCOMPARE(rig.recordRows(kDb).size(), 2 * repeat);
    QVERIFY(!QFileInfo::exists(rig.recordFile(QStringLiteral("from scheme"))));
}

void TestRunnerProcess::interruptEndsTheRunUnrecorded_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void TestRunnerProcess::interruptEndsTheRunUnrecorded()
{
    QFETCH(int, signalNumber);
    RunnerRig rig;
    SimulatedInstrument instrument(rig.dir.path());
    QVERIFY(instrument.start());
    const QString scheme = rig.writeScheme(QStringLiteral("s.Gng"), {vStep(5.0, 5.1, 4.9, 4.0), vStep(3.0, 3.1, 2.9, 4.0)}, kDb);

    rig.start({QStringLiteral("--port"), instrument.port, QStringLiteral("--json"), scheme});
    QVERIFY(QTest::qWaitFor([&] { return !instrument.setLines("VOLT 5.0000;CURR").isEmpty(); }, 15000));
    QTest::qWait(500);  // well inside step 1's four seconds
    const test::MachineStalls::Clock::time_point signalled = test::MachineStalls::Clock::now();
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    QCOMPARE(::kill(pid_t(rig.process.processId()), signalNumber), 0);
    const RunnerResult r = rig.wait(10000);
    const qint64 late = sinceSignal.elapsed()
        - test::machineStalls().stalledMs(signalled, test::MachineStalls::Clock::now());
    QVERIFY2(r.finished, qPrintable(r.err));
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 130);
    // The step under way ends at once, not at the end of its wait.
    QVERIFY2(late < 1500, qPrintable(QString::number(late)));
    QVERIFY2(r.err.contains(QStringLiteral("Interrupted")), qPrintable(r.err));
    const QList<QJsonObject> lines = r.json();
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().value(QStringLiteral("result")).toString(), QStringLiteral("interrupted"));
    QVERIFY(lines.first().value(QStringLiteral("records")).isNull());
    QVERIFY(rig.recordRows(kDb).isEmpty());
    // Nothing more went out: the instrument keeps step 1's set-points.
    QTest::qWait(300);
    QVERIFY(instrument.setLines("VOLT 3.0000").isEmpty());
    QCOMPARE(instrument.sim.instrument().voltageSet(), 5.0);
}

void TestRunnerProcess::schemeBeyondTheInstrumentIsRefused_data()
{
    QTest::addColumn<TestStep>("secondStep");
    QTest::addColumn<QString>("message");
    // The settings allow 120 V and 30 A; the instrument says 30 V and 35 A, and that counts.
    QTest::newRow("voltage above the instrument's maximum")
        << schemeStep(31.0, 1.0, QStringLiteral("V"), 32.0, 30.0, 0.3)
        << "Step 2: the set voltage or current is negative or above the maximum (30.000 V, 35.000 A)";
    QTest::newRow("negative current") << schemeStep(5.0, -0.5, QStringLiteral("V"), 5.1, 4.9, 0.3)
                                      << "Step 2: the set voltage or current is negative";
    QTest::newRow("delay beyond any wait") << schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 9e6)
                                           << "Step 2: the delay is negative or too long";
}

void TestRunnerProcess::schemeBeyondTheInstrumentIsRefused()
{
    QFETCH(TestStep, secondStep);
    QFETCH(QString, message);
    RunnerRig rig;
    SimulatedInstrument instrument(rig.dir.path());
    QVERIFY(instrument.start());
    const QString scheme = rig.writeScheme(QStringLiteral("s.Gng"), {vStep(5.0, 5.1, 4.9), secondStep}, kDb);
    const RunnerResult r = rig.run({QStringLiteral("--port"), instrument.port, scheme});
    QVERIFY2(r.finished, qPrintable(r.err));
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // Refused as a whole: not even the first step was set, nothing recorded.
    QVERIFY(instrument.setLines("VOLT ").isEmpty());
    QVERIFY(r.out.isEmpty());
    QVERIFY(!QFileInfo::exists(rig.recordFile(kDb)));
}

void TestRunnerProcess::silentInstrumentGivesUpWithinSixSeconds()
{
    RunnerRig rig;
    const QString link = rig.file(QStringLiteral("silent"));
    QProcess sim;
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/psu-sim"),
              {QStringLiteral("--link"), link, QStringLiteral("--fault"), QStringLiteral("silent")});
    QVERIFY(sim.waitForStarted(5000));
    QVERIFY(sim.waitForReadyRead(5000));
    const QString scheme = rig.writeScheme(QStringLiteral("s.Gng"), {vStep(5.0, 5.1, 4.9)}, kDb);

    const RunnerResult r = rig.run({QStringLiteral("--port"), link, scheme}, 20000);
    const qint64 own = r.ms - rig.stalledMs();
    sim.terminate();
    sim.waitForFinished(5000);
    QVERIFY2(r.finished, qPrintable(r.err));
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QStringLiteral("did not answer within 5 s")), qPrintable(r.err));
    QVERIFY2(r.err.contains(link), qPrintable(r.err));
    QVERIFY2(r.ms >= 5000, qPrintable(QString::number(r.ms)));
    QVERIFY2(own < 6000, qPrintable(QString::number(own)));
    QVERIFY(r.out.isEmpty());
    QVERIFY(!QFileInfo::exists(rig.file(QStringLiteral("DB"))));
}

void TestRunnerProcess::portThatCannotBeOpenedIsNamed_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QString>("wording");
    QTest::newRow("serial device missing") << false << "does not exist";
    QTest::newRow("nothing listens on the network port") << true << "refused the connection";
}

void TestRunnerProcess::portThatCannotBeOpenedIsNamed()
{
    QFETCH(bool, tcp);
    QFETCH(QString, wording);
    RunnerRig rig;
    const QString scheme = rig.writeScheme(QStringLiteral("s.Gng"), {vStep(5.0, 5.1, 4.9)}, kDb);
    QString port = rig.file(QStringLiteral("no-such-port"));
    if (tcp) {
        // A port that was free a moment ago: nothing listens there.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = QStringLiteral("tcp://127.0.0.1:%1").arg(probe.serverPort());
    }
    const RunnerResult r = rig.run({QStringLiteral("--port"), port, scheme});
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(port) && r.err.contains(wording), qPrintable(r.err));
    QVERIFY2(r.ms - rig.stalledMs() < 3000, qPrintable(QString::number(r.ms)));
}

void TestRunnerProcess::unreadableSchemeIsRefusedBeforeThePort_data()
{
    QTest::addColumn<QByteArray>("content");  // empty: no file at all
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray() << "does not exist";
    QTest::newRow("another program's file") << QByteArray("[Scheme]\nTestStepTotalIndex=2\nGrd1_1=5\n")
                                            << "is not an auto test scheme";
    QTest::newRow("binary bytes") << QByteArray("\x00\xff\x13[TestPara\x00\x01", 12) << "is not an auto test scheme";
    QTest::newRow("no steps") << QByteArray("[TestPara]\nTestStepTotalIndex=-1\nGrd1_1=5\n") << "has no step to run";
    QTest::newRow("only empty steps") << QByteArray("[TestPara]\nTestStepTotalIndex=2\nTestDBName=x\n")
                                      << "has no step to run";
    QTest::newRow("database outside DB") << QByteArray("[TestPara]\nTestDBName=../../elsewhere\nGrd1_1=5\nGrd2_1=1\n")
                                         << "database name \"../../elsewhere\" cannot be used";
}

void TestRunnerProcess::unreadableSchemeIsRefusedBeforeThePort()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    RunnerRig rig;
    const QString scheme = rig.file(QStringLiteral("bad.Gng"));
    if (!content.isEmpty())
        records_test::writeBytes(scheme, content);
    // A port that cannot be opened either: the scheme is what is reported.
    const RunnerResult r = rig.run({QStringLiteral("--port"), rig.file(QStringLiteral("no-such-port")), scheme});
    QVERIFY(r.finished);
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY2(r.err.contains(scheme) || r.err.contains(QStringLiteral("database name")), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("no-such-port")), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
}

void TestRunnerProcess::badArgumentsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");  // SCHEME stands for a good scheme
    QTest::addColumn<QString>("message");
    const QString s = QStringLiteral("SCHEME");
    QTest::newRow("unknown option") << QStringList{"--frobnicate", s} << "frobnicate";
    QTest::newRow("no scheme") << QStringList{} << "No scheme given";
    QTest::newRow("two schemes") << QStringList{s, s} << "One scheme at a time";
    QTest::newRow("parity") << QStringList{"--parity", "mark", s} << "--parity wants none, odd or even";
    QTest::newRow("baud") << QStringList{"--baud", "fast", s} << "--baud wants a baud rate";
    QTest::newRow("network port 0") << QStringList{"--port", "tcp://127.0.0.1:0", s} << "port number";
    QTest::newRow("network address alone") << QStringList{"--port", "tcp://", s} << "names no host";
    QTest::newRow("repeat 0") << QStringList{"--repeat", "0", s} << "--repeat wants a number of runs";
    QTest::newRow("repeat text") << QStringList{"--repeat", "twice", s} << "--repeat wants a number of runs";
    QTest::newRow("database outside DB") << QStringList{"--db", "../elsewhere", s} << "cannot be used";
    QTest::newRow("identify with a scheme") << QStringList{"--identify", s} << "--identify takes no scheme";
    QTest::newRow("identify and sweep") << QStringList{"--identify", "--sweep", "1", "2", "1", "1"} << "cannot be used together";
    QTest::newRow("repeat without a scheme") << QStringList{"--identify", "--repeat", "2"} << "--repeat applies to a scheme run only";
    QTest::newRow("sweep of three numbers") << QStringList{"--sweep", "1", "2", "1"} << "--sweep wants four numbers";
    QTest::newRow("sweep of words") << QStringList{"--sweep", "one", "2", "1", "1"} << "--sweep wants four numbers";
    QTest::newRow("settings file missing") << QStringList{"--settings", "/no/such/syscfg.ini", s} << "/no/such/syscfg.ini";
}

void TestRunnerProcess::badArgumentsAreRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    RunnerRig rig;
    const QString scheme = rig.writeScheme(QStringLiteral("s.Gng"), {vStep(5.0, 5.1, 4.9)}, kDb);
    arguments.replaceInStrings(QStringLiteral("SCHEME"), scheme);
    // The port is never reached: a bad command line is refused first.
    arguments.prepend(rig.file(QStringLiteral("no-such-port")));
    arguments.prepend(QStringLiteral("--port"));
    const RunnerResult r = rig.run(arguments);
    QVERIFY(r.finished);
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("no-such-port")), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
}

void TestRunnerProcess::messagesFollowTheSettingsLanguage_data()
{
    QTest::addColumn<int>("manualLanguage");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("Chinese: scheme missing") << 0 << QStringList{"missing.Gng"} << "不存在";
    QTest::newRow("English: scheme missing") << 1 << QStringList{"missing.Gng"} << "does not exist";
    QTest::newRow("Chinese: bad repeat") << 0 << QStringList{"--repeat", "0", "s.Gng"} << "--repeat 需要";
    QTest::newRow("Chinese: port") << 0 << QStringList{"--port", "/no/such/tty", "s.Gng"} << "/no/such/tty 不存在";
}

void TestRunnerProcess::messagesFollowTheSettingsLanguage()
{
    QFETCH(int, manualLanguage);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    RunnerRig rig;
    rig.writeSettings("[SystemPara]\nAutoDetectLanguage=0\nManualLanguage=" + QByteArray::number(manualLanguage) + "\n",
                      QStringLiteral("line.ini"));
    rig.writeScheme(QStringLiteral("s.Gng"), {vStep(5.0, 5.1, 4.9)}, kDb);
    rig.process.setWorkingDirectory(rig.dir.path());
    const RunnerResult r = rig.run(QStringList{QStringLiteral("--settings"), rig.file(QStringLiteral("line.ini"))} + arguments);
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

void TestRunnerProcess::commandLineOverridesTheSettingsWithoutWritingThem_data()
{
    QTest::addColumn<bool>("portInSettings");  // else on the command line, the settings' port wrong
    QTest::newRow("port from the settings") << true;
    QTest::newRow("--port over a wrong port in the settings") << false;
}

void TestRunnerProcess::commandLineOverridesTheSettingsWithoutWritingThem()
{
    QFETCH(bool, portInSettings);
    RunnerRig rig;
    SimulatedInstrument instrument(rig.dir.path());
    QVERIFY(instrument.start());
    const QString settingsPort = portInSettings ? instrument.port : rig.file(QStringLiteral("no-such-port"));
    rig.writeSettings("[SystemPara]\nCommPort=" + settingsPort.toUtf8() + "\nCommBaud=4800\nCommParity=2\nCV_MAX=20\n");
    const QByteArray before = records_test::fileHash(rig.file(QStringLiteral("syscfg.ini")));
    QStringList arguments{QStringLiteral("--identify"), QStringLiteral("--json")};
    if (!portInSettings)
        arguments << QStringLiteral("--port") << instrument.port << QStringLiteral("--baud") << QStringLiteral("19200")
                  << QStringLiteral("--parity") << QStringLiteral("none");
    const RunnerResult r = rig.run(arguments);
    QVERIFY2(r.finished, qPrintable(r.err));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.json().size(), 1);
    QCOMPARE(r.json().first().value(QStringLiteral("port")).toString(), instrument.port);
    // The line the program put on the terminal is the one asked for.
    QCOMPARE(instrument.sim.programLineSettings().baud, portInSettings ? 4800 : 19200);
    QCOMPARE(records_test::fileHash(rig.file(QStringLiteral("syscfg.ini"))), before);
}

void TestRunnerProcess::identifyTellsTheInstrument_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("standardProfile");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("tcp");
    QTest::newRow("fast") << "K3562" << false << "fast" << false;
    QTest::newRow("standard") << "K3521" << true << "standard" << false;
    QTest::newRow("fast, on the network") << "K3562" << false << "fast" << true;
}

void TestRunnerProcess::identifyTellsTheInstrument()
{
    QFETCH(QString, model);
    QFETCH(bool, standardProfile);
    QFETCH(QString, profile);
    QFETCH(bool, tcp);
    RunnerRig rig;
    SimulatedInstrument instrument(rig.dir.path(), model, standardProfile);
    QVERIFY(instrument.start(tcp));
    QCOMPARE(instrument.port.startsWith(QStringLiteral("tcp://")), tcp);
    const SimInstrument& sim = instrument.sim.instrument();
    const RunnerResult r = rig.run({QStringLiteral("--port"), instrument.port, QStringLiteral("--identify"), QStringLiteral("--json")});
    QVERIFY2(r.finished, qPrintable(r.err));
    QCOMPARE(r.exitCode, 0);
    const QList<QJsonObject> lines = r.json();
    QCOMPARE(lines.size(), 1);
    const QJsonObject o = lines.first();
    QCOMPARE(o.value(QStringLiteral("identification")).toString(), QString::fromLatin1(sim.identification()));
    QCOMPARE(o.value(QStringLiteral("model")).toString(), model);
    QCOMPARE(o.value(QStringLiteral("timing_profile")).toString(), profile);
    // The instrument's own maxima, not the settings' defaults (120 V, 30 A).
    QCOMPARE(o.value(QStringLiteral("cv_max")).toDouble(), sim.cvMax());
    QCOMPARE(o.value(QStringLiteral("cc_max")).toDouble(), sim.ccMax());
    // Identifying sets nothing.
    QVERIFY(instrument.setLines("VOLT ").isEmpty());
    QVERIFY(instrument.setLines("CURR ").isEmpty());
}

void TestRunnerProcess::sweepSendsEverySetPointOnItsOwnTiming_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QList<QByteArray>>("sent");
    QTest::addColumn<QString>("message");
    QTest::newRow("1 to 2 by 0.5") << QStringList{"1", "2", "0,5", "0.25"} << 0
                                   << QList<QByteArray>{"VOLT 1.0000", "VOLT 1.5000", "VOLT 2.0000"} << QString();
    QTest::newRow("end above the maximum") << QStringList{"1", "40", "1", "0.25"} << 2 << QList<QByteArray>{}
                                           << "voltage maximum (30.000 V)";
    QTest::newRow("delay too short") << QStringList{"1", "2", "1", "0.05"} << 2 << QList<QByteArray>{} << "delay must lie";
    QTest::newRow("end not above begin") << QStringList{"2", "1", "1", "0.25"} << 2 << QList<QByteArray>{}
                                         << "End value should be bigger";
}

void TestRunnerProcess::sweepSendsEverySetPointOnItsOwnTiming()
{
    QFETCH(QStringList, values);
    QFETCH(int, exitCode);
    QFETCH(QList<QByteArray>, sent);
    QFETCH(QString, message);
    RunnerRig rig;
    SimulatedInstrument instrument(rig.dir.path());
    QVERIFY(instrument.start());
    const RunnerResult r = rig.run(QStringList{QStringLiteral("--port"), instrument.port, QStringLiteral("--json"),
                                               QStringLiteral("--sweep")}
                                   + values);
    QVERIFY2(r.finished, qPrintable(r.err));
    QCOMPARE(r.exitCode, exitCode);
    QTest::qWait(100);
    QCOMPARE(instrument.setLines("VOLT "), sent);
    if (exitCode != 0) {
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        return;
    }
    const QList<QJsonObject> lines = r.json();
    QCOMPARE(lines.size(), sent.size() + 1);
    for (int i = 0; i < sent.size(); ++i) {
        QCOMPARE(lines.at(i).value(QStringLiteral("sweep_step")).toInt(), i + 1);
        QCOMPARE(lines.at(i).value(QStringLiteral("steps")).toInt(), sent.size());
        QCOMPARE(lines.at(i).value(QStringLiteral("voltage")).toDouble(), 1.0 + 0.5 * i);
    }
    QCOMPARE(lines.last().value(QStringLiteral("result")).toString(), QStringLiteral("done"));
    // One set-point per delay, from the sweep's own timer.
    QList<qint64> times;
    for (const PtySimulator::LoggedLine& l : instrument.sim.receivedLines())
        if (l.line.startsWith("VOLT "))
            times.append(l.usecs);
    QVERIFY2(times.last() - times.first() >= 2 * 250000 - 20000, qPrintable(QString::number(times.last() - times.first())));
}

void TestRunnerProcess::noWidgetLibraryIsLinked()
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(VOLTDECK_RUN_EXE)});
    QVERIFY(ldd.waitForFinished(10000));
    QCOMPARE(ldd.exitCode(), 0);
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    QVERIFY2(libraries.contains(QStringLiteral("libQt6Core")), qPrintable(libraries));
    QVERIFY2(!libraries.contains(QStringLiteral("widgets"), Qt::CaseInsensitive), qPrintable(libraries));
    QVERIFY2(!libraries.contains(QStringLiteral("libQt6Gui")), qPrintable(libraries));
}

void TestRunnerProcess::recordServerInTheSettingsGetsTheRun()
{
    const QString why = test::PgServer::unavailable();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    test::PgServer::useRightPassword();
    const QString database = QStringLiteral("vd_runner");
    QVERIFY(test::PgServer::freshSetUp(database));
    RunnerRig rig;
    SimulatedInstrument instrument(rig.dir.path());
    QVERIFY(instrument.start());
    const RecordServerConfig server = test::PgServer::config(database);
    rig.writeSettings(serverSettings(instrument.port, database));
    const QString scheme = rig.writeScheme(QStringLiteral("s.Gng"), {vStep(5.0, 5.1, 4.9), vStep(3.0, 3.1, 2.9)}, kDb);
    const RunnerResult r = rig.run({QStringLiteral("--station"), QStringLiteral("line7-3"), QStringLiteral("--json"), scheme});
    QVERIFY2(r.finished, qPrintable(r.err));
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    const QJsonObject summary = r.json().last();
    QCOMPARE(summary.value(QStringLiteral("records")).toString(), QStringLiteral("line7@%1/%2").arg(server.host, database));
    QCOMPARE(summary.value(QStringLiteral("uploaded")), QJsonValue(true));
    QVERIFY(!summary.contains(QStringLiteral("spool")));
    QVERIFY(rig.recordRows(kDb).isEmpty());  // not in a local file
    QCOMPARE(test::PgServer::number(database, QStringLiteral("SELECT count(*) FROM test_records WHERE station = 'line7-3'")),
             qint64(2));
}

// The verdict is the exit code and comes when the run ends; the summary says whether the run
// reached the server, and a run left in the spool is named on standard error.
void TestRunnerProcess::aServerThatCannotTakeTheRunNeverHoldsTheVerdict_data()
{
    QTest::addColumn<int>("lockMs");       // another client holds the records table locked
    QTest::addColumn<QString>("waitUpload");
    QTest::addColumn<bool>("setUp");
    QTest::addColumn<bool>("uploaded");
    QTest::addColumn<QString>("said");
    QTest::newRow("table locked past the wait") << 8000 << "1" << true << false << "waits in the spool";
    QTest::newRow("table locked for part of the wait") << 2000 << "20" << true << true << "";
    QTest::newRow("server not set up") << 0 << "30" << false << false << "run voltdeck-run --server-setup";
}

void TestRunnerProcess::aServerThatCannotTakeTheRunNeverHoldsTheVerdict()
{
    QFETCH(int, lockMs);
    QFETCH(QString, waitUpload);
    QFETCH(bool, setUp);
    QFETCH(bool, uploaded);
    QFETCH(QString, said);
    const QString why = test::PgServer::unavailable();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    test::PgServer::useRightPassword();
    const QString database = QStringLiteral("vd_runner_wait");
    QVERIFY(setUp ? test::PgServer::freshSetUp(database) : test::PgServer::freshDatabase(database));
    RunnerRig rig;
    SimulatedInstrument instrument(rig.dir.path());
    QVERIFY(instrument.start());
    rig.writeSettings(serverSettings(instrument.port, database));
    const QString scheme = rig.writeScheme(QStringLiteral("s.Gng"), {vStep(5.0, 5.1, 4.9), vStep(3.0, 3.5, 3.2)}, kDb);
    std::unique_ptr<test::TableLock> lock;
    QElapsedTimer sinceLock;
    sinceLock.start();
    if (lockMs > 0) {
        lock = std::make_unique<test::TableLock>(database, lockMs);
        QVERIFY(lock->held());
    }
    const RunnerResult r = rig.run({QStringLiteral("--json"), QStringLiteral("--wait-upload"), waitUpload, scheme});
    const qint64 endedAt = sinceLock.elapsed() - rig.stalledMs();
    QVERIFY2(r.finished, qPrintable(r.err));
    QCOMPARE(r.exitCode, 1);  // the second step fails: the verdict, whatever the server did
    const QJsonObject summary = r.json().last();
    QCOMPARE(summary.value(QStringLiteral("result")).toString(), QStringLiteral("fail"));
    QCOMPARE(summary.value(QStringLiteral("uploaded")), QJsonValue(uploaded));
    const QString spool = QDir(rig.dir.path()).filePath(QStringLiteral("RecordSpool.db"));
    if (uploaded) {
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY(lockMs == 0 || endedAt >= lockMs - 200);
    } else {
        QCOMPARE(summary.value(QStringLiteral("spool")).toString(), QDir::toNativeSeparators(spool));
        QVERIFY2(r.err.contains(said), qPrintable(r.err));
        QVERIFY2(r.err.contains(QDir::toNativeSeparators(spool)), qPrintable(r.err));
        // It did not wait for the server to give way.
        QVERIFY2(lockMs == 0 || endedAt < lockMs, qPrintable(QString::number(endedAt)));
        QCOMPARE(RecordSpool(spool).count(), 1);
    }
    lock.reset();
    if (setUp)
        QCOMPARE(test::PgServer::number(database, QStringLiteral("SELECT count(*) FROM test_records")),
                 qint64(uploaded ? 2 : 0));
}

void TestRunnerProcess::aSignalEndsTheWaitForTheServerAtOnce()
{
    const QString why = test::PgServer::unavailable();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    test::PgServer::useRightPassword();
    const QString database = QStringLiteral("vd_runner_signal");
    QVERIFY(test::PgServer::freshSetUp(database));
    RunnerRig rig;
    SimulatedInstrument instrument(rig.dir.path());
    QVERIFY(instrument.start());
    rig.writeSettings(serverSettings(instrument.port, database));
    const QString scheme = rig.writeScheme(QStringLiteral("s.Gng"), {vStep(5.0, 5.1, 4.9)}, kDb);
    test::TableLock lock(database, 8000);
    QVERIFY(lock.held());
    rig.start({QStringLiteral("--json"), QStringLiteral("--wait-upload"), QStringLiteral("60"), scheme});
    // The step is judged and the run is in the spool; its upload is blocked by the lock.
    QVERIFY(QTest::qWaitFor([&] { return rig.process.peek(4096).contains("\"step\":1"); }, 20000));
    QTest::qWait(500);
    const test::MachineStalls::Clock::time_point signalled = test::MachineStalls::Clock::now();
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    QCOMPARE(::kill(pid_t(rig.process.processId()), SIGTERM), 0);
    const RunnerResult r = rig.wait(10000);
    const qint64 late = sinceSignal.elapsed() - test::machineStalls().stalledMs(signalled, test::MachineStalls::Clock::now());
    QVERIFY2(r.finished, qPrintable(r.err));
    QVERIFY2(late < 2000, qPrintable(QString::number(late)));
    QCOMPARE(r.exitCode, 0);  // the run was judged and kept: its verdict stands
    QCOMPARE(r.json().last().value(QStringLiteral("uploaded")), QJsonValue(false));
    QVERIFY2(r.err.contains(QStringLiteral("waits in the spool")), qPrintable(r.err));
    QCOMPARE(RecordSpool(rig.file(QStringLiteral("RecordSpool.db"))).count(), 1);
}

// A scheme into an output that is off reads 0 V: the runner can switch it, and says when it was off.
void TestRunnerProcess::outputIsSwitchedAroundTheScheme_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<QByteArrayList>("outputLines");  // OUTP lines before the first and after the last step
    QTest::newRow("output left off") << QStringList() << 1 << true << QByteArrayList{};
    QTest::newRow("switched on, left on") << QStringList{"--output", "on"} << 0 << false << QByteArrayList{"OUTP 1"};
    QTest::newRow("switched on, off after")
        << QStringList{"--output", "on", "--output-after", "off"} << 0 << false << QByteArrayList{"OUTP 1", "OUTP 0"};
}

void TestRunnerProcess::outputIsSwitchedAroundTheScheme()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(bool, warned);
    QFETCH(QByteArrayList, outputLines);
    RunnerRig rig;
    SimulatedInstrument instrument(rig.dir.path());
    instrument.sim.instrument().handleLine("OUTP 0");
    QVERIFY(instrument.start());
    rig.writeSettings("[SystemPara]\nCommPort=" + instrument.port.toUtf8() + "\n");
    const QString scheme = rig.writeScheme(QStringLiteral("s.Gng"), {vStep(5.0, 5.1, 4.9)}, kDb);
    const RunnerResult r = rig.run(options + QStringList{scheme});
    QVERIFY2(r.finished, qPrintable(r.err));
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.err.contains(QStringLiteral("output was off")), warned);
    QCOMPARE(r.out.last().contains(QStringLiteral("The output was off during the run.")), warned);
    QByteArrayList seen;
    for (const QByteArray& line : instrument.sim.receivedLineTexts())
        if (line.startsWith("OUTP ") || (line.startsWith("VOLT 5.0000") && (seen.isEmpty() || seen.last() != "step")))
            seen.append(line.startsWith("OUTP ") ? line : QByteArray("step"));
    QByteArrayList expected = outputLines.mid(0, 1);
    expected.append("step");
    expected += outputLines.mid(1);
    QVERIFY2(seen == expected, seen.join(' ').constData());
}

void TestRunnerProcess::aSchemeRunsOnTheChosenChannelOfAnotherMake_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("model");
    QTest::newRow("channels in the command") << "rigol-dp800" << "DP832";
    QTest::newRow("selected channel, master switch") << "rs-hmc804x" << "HMC8043";
}

// An in-limits scheme on output 2 of a three-output supply: every step set and read there,
// the others left alone.
void TestRunnerProcess::aSchemeRunsOnTheChosenChannelOfAnotherMake()
{
    QFETCH(QString, family);
    QFETCH(QString, model);
    RunnerRig rig;
    SimulatedInstrument instrument(rig.dir.path());
    QVERIFY(instrument.sim.setFamily(family, model));
    instrument.sim.instrument().setNoiseEnabled(false);
    QVERIFY(instrument.start());
    rig.writeSettings("[SystemPara]\nCommPort=" + instrument.port.toUtf8() + "\n");
    const QString scheme =
        rig.writeScheme(QStringLiteral("s.Gng"), {vStep(5.0, 5.1, 4.9), vStep(3.0, 3.1, 2.9)}, kDb);
    const RunnerResult r =
        rig.run({QStringLiteral("--family"), family, QStringLiteral("--channel"), QStringLiteral("2"),
                 QStringLiteral("--output"), QStringLiteral("on"), scheme});
    QVERIFY2(r.finished, qPrintable(r.err));
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.last().contains(QStringLiteral("Pass the test!")), qPrintable(r.out.join('\n')));
    const SimInstrument& sim = instrument.sim.instrument();
    QCOMPARE(sim.channelVoltageSet(2), 3.0);
    QVERIFY(sim.channelOutputOn(2));
    QCOMPARE(sim.channelVoltageSet(1), 0.0);
    QCOMPARE(sim.channelVoltageSet(3), 0.0);
    QVERIFY(!sim.channelOutputOn(1));
    QVERIFY(!sim.channelOutputOn(3));
    const QStringList rows = rig.recordRows(kDb);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(verdictColumn(rows.at(1)), QStringLiteral("Pass"));
}

QTEST_GUILESS_MAIN(TestRunnerProcess)
#include "tst_RunnerProcess.moc"
