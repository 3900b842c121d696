#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QByteArray ask(QSerialPort& port, const QByteArray& line, int timeoutMs = 500)
{
    port.write(line + '\n');
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    while (!reply.endsWith('\n') && clock.elapsed() < timeoutMs) {
        if (port.waitForReadyRead(int(timeoutMs - clock.elapsed())))
            reply += port.readAll();
    }
    return reply;
}

} // namespace

class TestPsuSim : public QObject
{
    Q_OBJECT

private slots:
    void servesUntilTerminated();
    void rejectsUnknownFault();
    void hangsUpWhenAsked();
    void rejectsBadHangUpTime();
};

void TestPsuSim::servesUntilTerminated()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("voltdeck-psu"));
    QProcess sim;
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/psu-sim"),
              {QStringLiteral("--model"), QStringLiteral("K3521"), QStringLiteral("--standard"),
               QStringLiteral("--link"), link, QStringLiteral("--log"), QStringLiteral("--load"),
               QStringLiteral("5")});
    QVERIFY(sim.waitForStarted(3000));
    QVERIFY(sim.waitForReadyRead(3000));
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QVERIFY2(device.startsWith(QStringLiteral("/dev/")), qPrintable(device));
    QCOMPARE(QFileInfo(link).symLinkTarget(), device);

    QSerialPort port;
    port.setPortName(link);
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
    QCOMPARE(ask(port, "*IDN?"), QByteArray("KORVEL ELECTRONIC,K3521,000001,V6.00\n"));
    // 5 V into 5 ohms wants 1 A but only 0.5 A is allowed: constant current, 2.5 V.
    port.write("VOLT 5.0000;CURR 0.5000\nOUTP 1\n");
    const double volts = ask(port, "MEAS:VOLT?").toDouble();
    QVERIFY2(qAbs(volts - 2.5) < 0.001, QByteArray::number(volts));

    // Faults can be switched while it runs.
    sim.write("fault crlf on\n");
    QByteArray errorOutput;
    QTRY_VERIFY((errorOutput += sim.readAllStandardError()).contains("fault crlf on"));
    QVERIFY2(errorOutput.contains("] *IDN?"), errorOutput); // --log shows received lines
    QCOMPARE(ask(port, "OUTP?"), QByteArray("1\r\n"));

    port.close();
    sim.terminate();
    QVERIFY(sim.waitForFinished(3000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(!QFileInfo::exists(link));
}

void TestPsuSim::rejectsUnknownFault()
{
    QProcess sim;
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/psu-sim"),
              {QStringLiteral("--fault"), QStringLiteral("split,sparks")});
    QVERIFY(sim.waitForFinished(3000));
    QCOMPARE(sim.exitCode(), 2);
    QVERIFY(sim.readAllStandardError().contains("sparks"));
}

void TestPsuSim::hangsUpWhenAsked()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("voltdeck-psu"));
    QProcess sim;
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/psu-sim"),
              {QStringLiteral("--link"), link, QStringLiteral("--hangup-after"), QStringLiteral("1500")});
    QVERIFY(sim.waitForStarted(3000));
    QVERIFY(sim.waitForReadyRead(3000));
    QSerialPort port;
    port.setPortName(link);
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
    QCOMPARE(ask(port, "OUTP?"), QByteArray("0\n"));

    // The adapter is pulled: the open port fails and the device is gone.
    QTRY_VERIFY_WITH_TIMEOUT(port.error() == QSerialPort::ResourceError
                                 || port.error() == QSerialPort::ReadError,
                             5000);
    QVERIFY(!QFileInfo::exists(link));
    QVERIFY(sim.state() == QProcess::Running);
    port.close();

    sim.write("restart\n");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(link), 3000);
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
    QCOMPARE(ask(port, "OUTP?"), QByteArray("0\n"));
    port.close();
    sim.terminate();
    QVERIFY(sim.waitForFinished(3000));
}

void TestPsuSim::rejectsBadHangUpTime()
{
    QProcess sim;
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/psu-sim"),
              {QStringLiteral("--hangup-after"), QStringLiteral("soon")});
    QVERIFY(sim.waitForFinished(3000));
    QCOMPARE(sim.exitCode(), 2);
}

QTEST_GUILESS_MAIN(TestPsuSim)
#include "tst_psusim.moc"
