// Debian's sigrok-cli against the simulator: libsigrok's drivers were written against the
// real instruments, so they judge whether a dialect sounds like the make it claims to be.
// The SCPI families over TCP (libsigrok's tcp-raw). The Korad driver is serial-only, and
// libserialport opens no pseudo-terminal (it wants a sysfs entry and modem-control lines):
// sigrok-cli gets both from a small preloaded library (PtyAsSerialPort.cpp), the line's
// bytes untouched.

#include "PtySimulator.h"
#include "../support/SimOnItsThread.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

using namespace vd;
using vd::test::SimOnItsThread;

namespace {

struct Result {
    int exitCode = -1;
    QString out;
};

Result run(const QString& device, const QStringList& args,
           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("sigrok-cli"), QStringList{QStringLiteral("-d"), device} + args);
    Result r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    return r;
}

Result sigrok(quint16 port, const QStringList& args)
{
    return run(QStringLiteral("scpi-pps:conn=tcp-raw/127.0.0.1/%1").arg(port), args);
}

Result korad(const QString& ptyPath, const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PTY_AS_SERIAL_PORT));
    return run(QStringLiteral("korad-kaxxxxp:conn=%1").arg(ptyPath), args, env);
}

} // namespace

class TestSimSigrok : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drivesTheSimulator_data();
    void drivesTheSimulator();
    void drivesTheKoradOverItsSerialLine();
};

void TestSimSigrok::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sigrok-cli")).isEmpty())
        QSKIP("sigrok-cli is not installed (./run deps installs it)");
}

// Families the libsigrok of Debian 12 (0.5.2) has scpi-pps profiles for.
void TestSimSigrok::drivesTheSimulator_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("scanned"); // how sigrok-cli names the device
    QTest::addColumn<int>("group");       // the channel driven: the last one
    QTest::newRow("rigol-dp700 DP711") << "rigol-dp700" << "DP711" << "Rigol DP711" << 1;
    QTest::newRow("rigol-dp700 DP712") << "rigol-dp700" << "DP712" << "Rigol DP712" << 1;
    QTest::newRow("rigol-dp800 DP821A") << "rigol-dp800" << "DP821A" << "Rigol DP821A" << 2;
    QTest::newRow("rigol-dp800 DP832") << "rigol-dp800" << "DP832" << "Rigol DP832" << 3;
    QTest::newRow("rs-hmc804x HMC8043") << "rs-hmc804x" << "HMC8043" << "Rohde&Schwarz HMC8043" << 3;
}

void TestSimSigrok::drivesTheSimulator()
{
    QFETCH(QString, family);
    QFETCH(QString, model);
    QFETCH(QString, scanned);
    QFETCH(int, group);

    SimOnItsThread s;
    QVERIFY(s.sim->setFamily(family, model));
    s.sim->serveOverTcp();
    // sigrok-cli opens its next connection before it closes the scan's.
    s.sim->setLaterClientsWait(true);
    QVERIFY(s.start());
    const quint16 port = s.sim->tcpPort();
    const QString g = QString::number(group);

    const Result scan = sigrok(port, {QStringLiteral("--scan")});
    QCOMPARE(scan.exitCode, 0);
    QVERIFY2(scan.out.contains(QStringLiteral("scpi-pps - ") + scanned), qPrintable(scan.out));

    const QStringList inGroup{QStringLiteral("--channel-group"), g};
    // sigrok-cli may exit before the simulator's thread has taken its last line.
    QCOMPARE(sigrok(port, inGroup + QStringList{"--config", "voltage_target=4.5", "--set"}).exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(s.channel(group).first, 4.5, 3000);
    QCOMPARE(sigrok(port, inGroup + QStringList{"--config", "current_limit=1", "--set"}).exitCode, 0);
    const Result target = sigrok(port, inGroup + QStringList{"--get", "voltage_target"});
    QCOMPARE(target.out.trimmed(), QStringLiteral("4.5"));

    QCOMPARE(s.channel(group).second, false);
    QCOMPARE(sigrok(port, inGroup + QStringList{"--config", "enabled=on", "--set"}).exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(s.channel(group).second, true, 3000);
    QCOMPARE(sigrok(port, inGroup + QStringList{"--get", "enabled"}).out.trimmed(), QStringLiteral("true"));

    // One sample of every channel: the driven one shows 4.5 V into the 10 ohm load.
    const Result samples = sigrok(port, {QStringLiteral("--samples"), QStringLiteral("1")});
    QCOMPARE(samples.exitCode, 0);
    for (int ch = 1; ch <= group; ++ch)
        QVERIFY2(samples.out.contains(QStringLiteral("V%1: ").arg(ch)), qPrintable(samples.out));
    const QRegularExpression driven(QStringLiteral("V%1: 4\\.50* V").arg(group));
    QVERIFY2(driven.match(samples.out).hasMatch(), qPrintable(samples.out));
    const QRegularExpression current(QStringLiteral("I%1: 450(\\.0*)? mA").arg(group));
    QVERIFY2(current.match(samples.out).hasMatch(), qPrintable(samples.out));
}

// libsigrok's Korad driver knows its supplies by their exact identification; "KORADKA3005PV2.0"
// is one a KA3005P gives (firmware 2.0), and the one Debian 12's driver expects.
void TestSimSigrok::drivesTheKoradOverItsSerialLine()
{
    SimOnItsThread s;
    QVERIFY(s.sim->setFamily(QStringLiteral("korad-ka3000"), QStringLiteral("KA3005P")));
    s.sim->withInstrument([](SimInstrument& i) { i.setIdentificationOverride("KORADKA3005PV2.0"); });
    QVERIFY(s.start());
    const QString pty = s.sim->devicePath();
    QVERIFY2(pty.startsWith(QLatin1String("/dev/pts/")), qPrintable(pty));

    const Result scan = korad(pty, {QStringLiteral("--scan")});
    QCOMPARE(scan.exitCode, 0);
    QVERIFY2(scan.out.contains(QStringLiteral("korad-kaxxxxp - Korad KA3005P")), qPrintable(scan.out));

    QCOMPARE(korad(pty, {"--config", "voltage_target=4.5", "--set"}).exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(s.channel(1).first, 4.5, 3000);
    QCOMPARE(korad(pty, {"--config", "current_limit=1", "--set"}).exitCode, 0);
    QCOMPARE(korad(pty, {"--get", "voltage_target"}).out.trimmed(), QStringLiteral("4.5"));

    QCOMPARE(s.channel(1).second, false);
    QCOMPARE(korad(pty, {"--config", "enabled=on", "--set"}).exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(s.channel(1).second, true, 3000);
    QCOMPARE(korad(pty, {"--get", "enabled"}).out.trimmed(), QStringLiteral("true"));

    // One sample: 4.5 V into the 10 ohm load.
    const Result samples = korad(pty, {QStringLiteral("--samples"), QStringLiteral("1")});
    QCOMPARE(samples.exitCode, 0);
    QVERIFY2(QRegularExpression(QStringLiteral("V: 4\\.50* V")).match(samples.out).hasMatch(), qPrintable(samples.out));
    QVERIFY2(QRegularExpression(QStringLiteral("I: 450(\\.0*)? mA")).match(samples.out).hasMatch(), qPrintable(samples.out));
}

QTEST_GUILESS_MAIN(TestSimSigrok)
#include "tst_simsigrok.moc"
