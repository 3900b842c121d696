#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTcpSocket>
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

QByteArray askSocket(QTcpSocket& socket, const QByteArray& line, int timeoutMs = 500)
{
    socket.write(line + '\n');
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    while (!reply.endsWith('\n') && clock.elapsed() < timeoutMs) {
        if (socket.waitForReadyRead(int(qMax<qint64>(1, timeoutMs - clock.elapsed()))))
            reply += socket.readAll();
    }
    return reply;
}

// "tcp://127.0.0.1:PORT" as psu-sim --tcp prints it.
bool connectTo(QTcpSocket& socket, const QString& address)
{
    const QString hostPort = address.mid(int(qstrlen("tcp://")));
    socket.connectToHost(hostPort.section(QLatin1Char(':'), 0, 0), quint16(hostPort.section(QLatin1Char(':'), 1).toUInt()));
    return socket.waitForConnected(3000);
}

struct Started {
    QString device;
    bool ok = false;
};

// Starts psu-sim with args and reads the device path it prints.
Started startSim(QProcess& sim, const QStringList& args)
{
    Started s;
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/psu-sim"), args);
    if (!sim.waitForStarted(3000) || !sim.waitForReadyRead(3000))
        return s;
    s.device = QString::fromLocal8Bit(sim.readLine()).trimmed();
    s.ok = s.device.startsWith(QStringLiteral("/dev/"));
    return s;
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
    void pacedUnlessAskedNot_data();
    void pacedUnlessAskedNot();
    void lineOptions_data();
    void lineOptions();
    void numberFormOption();
    void rejectsBadOptions_data();
    void rejectsBadOptions();
    void faultsOverTcp_data();
    void faultsOverTcp();
    void oneTcpClientAtATimeAndHangUp();
    void familyOption_data();
    void familyOption();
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

void TestPsuSim::pacedUnlessAskedNot_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("paced");
    QTest::newRow("default") << QStringList() << true;
    QTest::newRow("--unpaced") << QStringList{QStringLiteral("--unpaced")} << false;
}

void TestPsuSim::pacedUnlessAskedNot()
{
    QFETCH(QStringList, args);
    QFETCH(bool, paced);
    QProcess sim;
    const Started started = startSim(sim, args);
    QVERIFY(started.ok);
    QSerialPort port;
    port.setPortName(started.device);
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
    // 6 bytes in and 26 out at 9600 baud, 10 bits each: at least 33 ms on the line.
    int reads = 0;
    QElapsedTimer clock;
    clock.start();
    port.write("*IDN?\n");
    QByteArray reply;
    while (!reply.endsWith('\n') && clock.elapsed() < 1000) {
        if (port.waitForReadyRead(50)) {
            reply += port.readAll();
            ++reads;
        }
    }
    const qint64 ms = clock.elapsed();
    QCOMPARE(reply, QByteArray("KORVEL,K3562,000001,V1.20\n"));
    if (paced) {
        QVERIFY2(ms >= 32, qPrintable(QString::number(ms)));
        QVERIFY2(reads >= 2, qPrintable(QString::number(reads)));
    }
    port.close();
    sim.terminate();
    QVERIFY(sim.waitForFinished(3000));
}

void TestPsuSim::lineOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("portBaud");
    QTest::addColumn<int>("portParity"); // QSerialPort::Parity
    QTest::addColumn<bool>("understood");
    const QString baud = QStringLiteral("--baud");
    const QString parity = QStringLiteral("--parity");
    const int none = int(QSerialPort::NoParity);
    QTest::newRow("defaults, program 9600 8N1") << QStringList() << 9600 << none << true;
    QTest::newRow("defaults, program 19200") << QStringList() << 19200 << none << false;
    QTest::newRow("19200, program 9600") << QStringList{baud, QStringLiteral("19200")} << 9600 << none << false;
    QTest::newRow("19200, program 19200") << QStringList{baud, QStringLiteral("19200")} << 19200 << none << true;
    QTest::newRow("odd parity, program none") << QStringList{parity, QStringLiteral("odd")} << 9600 << none << false;
    QTest::newRow("odd parity, program odd")
        << QStringList{parity, QStringLiteral("odd")} << 9600 << int(QSerialPort::OddParity) << true;
    QTest::newRow("4800 even, program 4800 even")
        << QStringList{baud, QStringLiteral("4800"), parity, QStringLiteral("EVEN")} << 4800
        << int(QSerialPort::EvenParity) << true;
}

void TestPsuSim::lineOptions()
{
    QFETCH(QStringList, args);
    QFETCH(int, portBaud);
    QFETCH(int, portParity);
    QFETCH(bool, understood);
    QProcess sim;
    const Started started = startSim(sim, args);
    QVERIFY(started.ok);
    QSerialPort port;
    port.setPortName(started.device);
    port.setBaudRate(portBaud);
    port.setParity(QSerialPort::Parity(portParity));
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
    const QByteArray reply = ask(port, "OUTP 1;:OUTP?", 400);
    if (understood) {
        QCOMPARE(reply, QByteArray("1\n"));
    } else {
        QVERIFY2(!reply.contains('\n'), reply.toHex().constData());
        QByteArray errorOutput;
        QTRY_VERIFY((errorOutput += sim.readAllStandardError()).contains("the line is garbled"));
    }
    port.close();
    sim.terminate();
    QVERIFY(sim.waitForFinished(3000));
}

void TestPsuSim::numberFormOption()
{
    QProcess sim;
    const Started started = startSim(sim, {QStringLiteral("--number-form"), QStringLiteral("exponent"),
                                           QStringLiteral("--command"), QStringLiteral("VOLT 12.5")});
    QVERIFY(started.ok);
    QSerialPort port;
    port.setPortName(started.device);
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
    QCOMPARE(ask(port, "VOLT?"), QByteArray("1.25000E+01\n"));
    sim.write("number-form unit\n");
    QByteArray errorOutput;
    QTRY_VERIFY((errorOutput += sim.readAllStandardError()).contains("number form unit"));
    QCOMPARE(ask(port, "VOLT?"), QByteArray("12.5000V\n"));
    port.close();
    sim.terminate();
    QVERIFY(sim.waitForFinished(3000));
}

void TestPsuSim::rejectsBadOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("baud not a number") << QStringList{QStringLiteral("--baud"), QStringLiteral("fast")};
    QTest::newRow("baud zero") << QStringList{QStringLiteral("--baud"), QStringLiteral("0")};
    QTest::newRow("mark parity") << QStringList{QStringLiteral("--parity"), QStringLiteral("mark")};
    QTest::newRow("unknown number form") << QStringList{QStringLiteral("--number-form"), QStringLiteral("roman")};
    QTest::newRow("unknown garbage mode") << QStringList{QStringLiteral("--garbage-mode"), QStringLiteral("loud")};
    QTest::newRow("negative repartition") << QStringList{QStringLiteral("--repartition-ms"), QStringLiteral("-1")};
    QTest::newRow("tcp port in letters") << QStringList{QStringLiteral("--tcp"), QStringLiteral("scpi")};
    QTest::newRow("tcp port too high") << QStringList{QStringLiteral("--tcp"), QStringLiteral("65536")};
    QTest::newRow("tcp host not an address") << QStringList{QStringLiteral("--tcp"), QStringLiteral("no such:5025")};
    QTest::newRow("tcp with a pty link") << QStringList{QStringLiteral("--tcp"), QStringLiteral("0"),
                                                        QStringLiteral("--link"), QStringLiteral("/tmp/x")};
}

void TestPsuSim::rejectsBadOptions()
{
    QFETCH(QStringList, args);
    QProcess sim;
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/psu-sim"), args);
    QVERIFY(sim.waitForFinished(3000));
    QCOMPARE(sim.exitCode(), 2);
    QVERIFY(sim.readAllStandardError().contains(args.first().toLatin1()));
}

void TestPsuSim::faultsOverTcp_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("no fault") << QStringList{} << QByteArray("0\n");
    QTest::newRow("crlf") << QStringList{QStringLiteral("--fault"), QStringLiteral("crlf")} << QByteArray("0\r\n");
    QTest::newRow("silent") << QStringList{QStringLiteral("--fault"), QStringLiteral("silent")} << QByteArray();
    // Line settings mean nothing on a socket: a baud rate the program never set garbles nothing.
    QTest::newRow("baud and parity ignored") << QStringList{QStringLiteral("--baud"), QStringLiteral("19200"),
                                                            QStringLiteral("--parity"), QStringLiteral("odd")}
                                             << QByteArray("0\n");
}

void TestPsuSim::faultsOverTcp()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, reply);
    QProcess sim;
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/psu-sim"),
              QStringList{QStringLiteral("--tcp"), QStringLiteral("0")} + args);
    QVERIFY(sim.waitForStarted(3000));
    QVERIFY(sim.waitForReadyRead(3000));
    const QString address = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QVERIFY2(address.startsWith(QStringLiteral("tcp://127.0.0.1:")), qPrintable(address));
    QTcpSocket socket;
    QVERIFY(connectTo(socket, address));
    QCOMPARE(askSocket(socket, "OUTP?", 300), reply);
    sim.terminate();
    QVERIFY(sim.waitForFinished(3000));
}

void TestPsuSim::oneTcpClientAtATimeAndHangUp()
{
    QProcess sim;
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/psu-sim"),
              {QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0")});
    QVERIFY(sim.waitForStarted(3000));
    QVERIFY(sim.waitForReadyRead(3000));
    const QString address = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QTcpSocket first;
    QVERIFY(connectTo(first, address));
    QCOMPARE(askSocket(first, "OUTP?"), QByteArray("0\n"));

    // A second program is turned away with a word on the console; the first goes on.
    QTcpSocket second;
    QVERIFY(connectTo(second, address));
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QAbstractSocket::UnconnectedState, 3000);
    QByteArray console;
    QTRY_VERIFY2_WITH_TIMEOUT((console += sim.readAllStandardError()).contains("refused a second client"),
                              console.constData(), 3000);
    QCOMPARE(askSocket(first, "OUTP?"), QByteArray("0\n"));

    // Hung up: the connection drops and nothing listens until the restart, on the same port.
    sim.write("hangup\n");
    QTRY_COMPARE_WITH_TIMEOUT(first.state(), QAbstractSocket::UnconnectedState, 3000);
    QTcpSocket refused;
    QVERIFY(!connectTo(refused, address));
    QCOMPARE(refused.error(), QAbstractSocket::ConnectionRefusedError);
    sim.write("restart\n");
    QTRY_VERIFY2_WITH_TIMEOUT((console += sim.readAllStandardError()).contains(address.toLatin1()),
                              console.constData(), 3000);
    QTcpSocket again;
    QVERIFY(connectTo(again, address));
    QCOMPARE(askSocket(again, "OUTP?"), QByteArray("0\n"));
    sim.terminate();
    QVERIFY(sim.waitForFinished(3000));
}

QTEST_GUILESS_MAIN(TestPsuSim)
void TestPsuSim::familyOption_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("told"); // on standard error, or the "*IDN?" reply when served
    QTest::newRow("unknown family lists the families")
        << QStringList{QStringLiteral("--family"), QStringLiteral("acme")} << 2 << QByteArray("korad-ka3000");
    QTest::newRow("unknown model lists the family's models")
        << QStringList{QStringLiteral("--family"), QStringLiteral("rigol-dp800"), QStringLiteral("--model"),
                       QStringLiteral("K3562")}
        << 2 << QByteArray("DP832A");
    QTest::newRow("a family's first model by default")
        << QStringList{QStringLiteral("--family"), QStringLiteral("rs-hmc804x")} << 0
        << QByteArray("Rohde&Schwarz,HMC8041,034889436,HW42000000,SW01.400\n");
    QTest::newRow("family and model")
        << QStringList{QStringLiteral("--family"), QStringLiteral("keysight-e36300"), QStringLiteral("--model"),
                       QStringLiteral("E36313A")}
        << 0 << QByteArray("Keysight Technologies,E36313A,MY59002391,2.1.0-1.0.4-1.12\n");
}

void TestPsuSim::familyOption()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, told);
    QProcess sim;
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/psu-sim"),
              QStringList{QStringLiteral("--tcp"), QStringLiteral("0")} + args);
    QVERIFY(sim.waitForStarted(3000));
    if (exitCode != 0) {
        QVERIFY(sim.waitForFinished(3000));
        QCOMPARE(sim.exitCode(), exitCode);
        QVERIFY(sim.readAllStandardError().contains(told));
        return;
    }
    QVERIFY(sim.waitForReadyRead(3000));
    const QString address = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QTcpSocket socket;
    QVERIFY(connectTo(socket, address));
    QCOMPARE(askSocket(socket, "*IDN?", 1000), told);
    sim.terminate();
    QVERIFY(sim.waitForFinished(3000));
}

#include "tst_psusim.moc"
