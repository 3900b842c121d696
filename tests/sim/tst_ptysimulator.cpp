#include "PtySimulator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace vd;

namespace {

struct Reception {
    QByteArray bytes;
    int blocks = 0;          // separate arrivals seen by the port
    qint64 elapsedMs = 0;    // until the line feed (or the deadline)
};

// Collects what the port receives until a line feed ends it (or the deadline passes).
// Runs the event loop meanwhile, so a simulator living in this thread keeps working.
Reception receive(QSerialPort& port, int timeoutMs, bool untilLineFeed = true)
{
    Reception r;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto take = [&] {
        const QByteArray block = port.readAll();
        if (block.isEmpty())
            return;
        r.bytes += block;
        ++r.blocks;
        if (untilLineFeed && r.bytes.endsWith('\n'))
            loop.quit();
    };
    const QMetaObject::Connection c = QObject::connect(&port, &QSerialPort::readyRead, &loop, take);
    take();
    if (!(untilLineFeed && r.bytes.endsWith('\n'))) {
        deadline.start(timeoutMs);
        loop.exec();
    }
    QObject::disconnect(c);
    r.elapsedMs = clock.elapsed();
    return r;
}

// The default deadline only bounds a failing test; replies come within milliseconds.
Reception ask(QSerialPort& port, const QByteArray& line, int timeoutMs = 2000)
{
    port.write(line + '\n');
    return receive(port, timeoutMs);
}

bool openPort(QSerialPort& port, const QString& path, int baud = 9600,
              QSerialPort::Parity parity = QSerialPort::NoParity)
{
    port.setPortName(path);
    port.setBaudRate(baud);
    port.setParity(parity);
    return port.open(QIODevice::ReadWrite);
}

SimLineSettings lineAt(int baud, SimParity parity = SimParity::None)
{
    SimLineSettings s;
    s.baud = baud;
    s.parity = parity;
    return s;
}

} // namespace

class TestPtySimulator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void queryGetsItsReply();
    void logRecordsLinesInOrder();
    void setCommandsChangeTheInstrument();
    void replyDelay();
    void silentSendsNothing();
    void splitRepliesArriveInPieces();
    void crLfEndings();
    void slowRepliesMissTheTimeOut();
    void garbageReplaces();
    void overlongLines();
    void faultsCombine();
    void closedAndReopenedPort();
    void repliesToAClosedPortAreLost();
    void unreadRepliesDoNotSurviveAClose();
    void hangUpIsAnErrorAndRestartComesBack();
    void linkIsReplacedAtomically();
    void worksInAnotherThread();
    void lineSettings_data();
    void lineSettings();
    void programLineAnnouncedOncePerChange_data();
    void programLineAnnouncedOncePerChange();
    void replyIntoAChangedLineIsGarbled();
    void programThatFixesItsLineIsUnderstood();
    void pacedRepliesTakeTheirLineTime_data();
    void pacedRepliesTakeTheirLineTime();
    void listDownloadOverTheLine();

private:
    PtySimulator* m_sim = nullptr;
    QSerialPort* m_port = nullptr;
    QTemporaryDir* m_dir = nullptr;
};

void TestPtySimulator::init()
{
    m_dir = new QTemporaryDir;
    m_sim = new PtySimulator(QStringLiteral("K3562"));
    QString error;
    QVERIFY2(m_sim->start(&error), qPrintable(error));
    QVERIFY(QFileInfo::exists(m_sim->devicePath()));
    m_port = new QSerialPort;
    QVERIFY2(openPort(*m_port, m_sim->devicePath()), qPrintable(m_port->errorString()));
}

void TestPtySimulator::cleanup()
{
    delete m_port;
    m_port = nullptr;
    delete m_sim;
    m_sim = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

void TestPtySimulator::queryGetsItsReply()
{
    QCOMPARE(ask(*m_port, "*IDN?").bytes, QByteArray("KORVEL,K3562,000001,V1.20\n"));
    QCOMPARE(ask(*m_port, "CURR? MAX").bytes, QByteArray("35.0000\n"));
    const Reception r = ask(*m_port, "MEAS:DVM?");
    QVERIFY2(r.bytes.size() >= 7 && r.bytes.endsWith('\n'), r.bytes);
    QVERIFY2(r.elapsedMs < 400, QByteArray::number(r.elapsedMs)); // within the program's time-out
}

void TestPtySimulator::logRecordsLinesInOrder()
{
    QSignalSpy spy(m_sim, &PtySimulator::lineReceived);
    const qint64 before = m_sim->nowUsecs();
    // Two lines in one write, then one with a carriage return, which must stay visible.
    m_port->write("OUTP 1\nVOLT 12.0000;CURR 1.5000\n");
    QTRY_COMPARE(m_sim->receivedLines().size(), 2);
    QTest::qWait(30);
    m_port->write("MEAS:VOLT?\r\n");
    QVERIFY(!receive(*m_port, 300).bytes.isEmpty());

    const QList<PtySimulator::LoggedLine> log = m_sim->receivedLines();
    QCOMPARE(log.size(), 3);
    QCOMPARE(log.at(0).line, QByteArray("OUTP 1"));
    QCOMPARE(log.at(1).line, QByteArray("VOLT 12.0000;CURR 1.5000"));
    QCOMPARE(log.at(2).line, QByteArray("MEAS:VOLT?\r"));
    QVERIFY(log.at(0).usecs >= before);
    QVERIFY(log.at(1).usecs >= log.at(0).usecs);
    QVERIFY2(log.at(2).usecs - log.at(1).usecs >= 25000, "timestamps do not follow the wire");
    QVERIFY(log.at(2).usecs <= m_sim->nowUsecs());
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.at(2).at(0).toByteArray(), QByteArray("MEAS:VOLT?\r"));
    QCOMPARE(spy.at(2).at(1).toLongLong(), log.at(2).usecs);

    m_sim->clearLog();
    QVERIFY(m_sim->receivedLines().isEmpty());
}

void TestPtySimulator::setCommandsChangeTheInstrument()
{
    m_port->write("VOLT 12.0000;CURR 1.0000\nOUTP 1\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->receivedLines().size(), 2, 1000);
    QCOMPARE(m_sim->instrument().voltageSet(), 12.0);
    QVERIFY(m_sim->instrument().outputOn());
    m_sim->withInstrument([](SimInstrument& instrument) {
        instrument.setNoiseEnabled(false);
        instrument.setLoadOhms(5.0);
    });
    QCOMPARE(ask(*m_port, "MEAS:VOLT?").bytes, QByteArray("5.0000\n")); // CC into 5 ohms
    QCOMPARE(ask(*m_port, "MEAS:CURR?").bytes, QByteArray("1.0000\n"));
}

void TestPtySimulator::replyDelay()
{
    m_sim->setReplyDelayMs(120);
    const Reception r = ask(*m_port, "VOLT?", 1000);
    QCOMPARE(r.bytes, QByteArray("0.0000\n"));
    QVERIFY2(r.elapsedMs >= 115, QByteArray::number(r.elapsedMs));
    QVERIFY2(r.elapsedMs < 1000, QByteArray::number(r.elapsedMs));
}

void TestPtySimulator::silentSendsNothing()
{
    m_sim->setFault(SimFault::Silent, true);
    QCOMPARE(ask(*m_port, "*IDN?", 300).bytes, QByteArray());
    QCOMPARE(m_sim->receivedLines().size(), 1); // it still listens
    m_sim->setFault(SimFault::Silent, false);
    QCOMPARE(ask(*m_port, "OUTP?").bytes, QByteArray("0\n"));
}

void TestPtySimulator::splitRepliesArriveInPieces()
{
    m_sim->setFault(SimFault::SplitReplies, true);
    QSignalSpy written(m_sim, &PtySimulator::bytesSent);
    int splitSeen = 0;
    for (int i = 0; i < 5; ++i) {
        written.clear();
        const Reception r = ask(*m_port, "*IDN?");
        QCOMPARE(r.bytes, QByteArray("KORVEL,K3562,000001,V1.20\n"));
        QVERIFY2(written.size() >= 2 && written.size() <= 4, QByteArray::number(written.size()));
        if (r.blocks >= 2)
            ++splitSeen;
    }
    // Pieces are a few milliseconds apart; a busy machine may merge some of them.
    QVERIFY2(splitSeen >= 1, QByteArray::number(splitSeen));
}

void TestPtySimulator::crLfEndings()
{
    m_sim->setFault(SimFault::CrLf, true);
    QCOMPARE(ask(*m_port, "VOLT:PROT?").bytes, QByteArray("30.0000\r\n"));
    QCOMPARE(ask(*m_port, "*IDN?").bytes, QByteArray("KORVEL,K3562,000001,V1.20\r\n"));
}

void TestPtySimulator::slowRepliesMissTheTimeOut()
{
    m_sim->setFault(SimFault::SlowReplies, true);
    const Reception early = ask(*m_port, "OUTP?", 400);
    QCOMPARE(early.bytes, QByteArray()); // nothing within the program's 400 ms
    const Reception late = receive(*m_port, 500);
    QCOMPARE(late.bytes, QByteArray("0\n"));
    QVERIFY2(early.elapsedMs + late.elapsedMs >= 590, QByteArray::number(early.elapsedMs + late.elapsedMs));
}

void TestPtySimulator::garbageReplaces()
{
    m_sim->setFault(SimFault::Garbage, true);
    m_sim->setFaultSeed(3);
    QSignalSpy sent(m_sim, &PtySimulator::bytesSent);
    int ended = 0;
    int unended = 0;
    for (int i = 0; i < 12; ++i) {
        sent.clear();
        m_port->write("*IDN?\n");
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, 2000);
        const QByteArray garbage = sent.first().first().toByteArray();
        QByteArray got;
        QTRY_VERIFY_WITH_TIMEOUT((got += m_port->readAll()).size() >= garbage.size(), 2000);
        QCOMPARE(got, garbage); // the port sees exactly the random bytes, whatever they are
        QVERIFY(!got.startsWith("KORVEL"));
        got.endsWith('\n') ? ++ended : ++unended;
    }
    QVERIFY2(ended > 0 && unended > 0, "garbage should sometimes end a line and sometimes not");
    m_sim->setFault(SimFault::Garbage, false);
    QCOMPARE(ask(*m_port, "OUTP?").bytes, QByteArray("0\n"));
}

void TestPtySimulator::overlongLines()
{
    m_sim->setFault(SimFault::OverlongLines, true);
    // The first over-long reply never ends.
    Reception first = ask(*m_port, "MEAS:VOLT?", 300);
    QVERIFY2(first.bytes.size() >= OverlongLineBytes, QByteArray::number(first.bytes.size()));
    QVERIFY(!first.bytes.contains('\n'));
    // The second one is ended by a line feed that comes later.
    m_port->write("MEAS:VOLT?\n");
    const Reception second = receive(*m_port, 1000);
    QVERIFY(second.bytes.endsWith('\n'));
    QCOMPARE(second.bytes.count('\n'), 1);
    QVERIFY(second.bytes.size() > OverlongLineBytes);
    QVERIFY(second.blocks >= 2);
}

void TestPtySimulator::faultsCombine()
{
    m_sim->setFault(SimFault::CrLf, true);
    m_sim->setFault(SimFault::SplitReplies, true);
    QSignalSpy written(m_sim, &PtySimulator::bytesSent);
    const Reception r = ask(*m_port, "VOLT:PROT?");
    QCOMPARE(r.bytes, QByteArray("30.0000\r\n"));
    QVERIFY(written.size() >= 2);
    QVERIFY(m_sim->faultOn(SimFault::CrLf));
    m_sim->clearFaults();
    QVERIFY(!m_sim->faultOn(SimFault::SplitReplies));
    QCOMPARE(ask(*m_port, "VOLT:PROT?").bytes, QByteArray("30.0000\n"));
}

void TestPtySimulator::closedAndReopenedPort()
{
    QCOMPARE(ask(*m_port, "OUTP 1;:OUTP?").bytes, QByteArray("1\n"));
    m_port->close();
    QTest::qWait(100); // no one has the port: the simulator must neither fail nor spin
    QVERIFY(m_sim->isRunning());
    QVERIFY(openPort(*m_port, m_sim->devicePath()));
    QCOMPARE(ask(*m_port, "OUTP?").bytes, QByteArray("1\n"));
}

void TestPtySimulator::repliesToAClosedPortAreLost()
{
    m_sim->setReplyDelayMs(100);
    m_port->write("*IDN?\n");
    QTRY_COMPARE(m_sim->receivedLines().size(), 1);
    m_port->close(); // before the reply is due
    QTest::qWait(200);
    m_sim->setReplyDelayMs(0);
    QVERIFY(openPort(*m_port, m_sim->devicePath()));
    QCOMPARE(ask(*m_port, "OUTP?").bytes, QByteArray("0\n"));
}

void TestPtySimulator::unreadRepliesDoNotSurviveAClose()
{
    QThread thread;
    auto* sim = new PtySimulator;
    sim->moveToThread(&thread);
    connect(&thread, &QThread::finished, sim, &QObject::deleteLater);
    thread.start();
    const auto stopThread = qScopeGuard([&thread] {
        thread.quit();
        thread.wait(2000);
    });
    QVERIFY(sim->start());
    QSerialPort port;
    QVERIFY(openPort(port, sim->devicePath()));
    QTRY_VERIFY(sim->clientOpen());
    port.write("*IDN?\n");
    port.flush();
    QTRY_COMPARE(sim->receivedLines().size(), 1);
    QThread::msleep(30); // the reply arrives while this thread reads nothing
    port.close();
    QTRY_VERIFY(!sim->clientOpen());
    QVERIFY(openPort(port, sim->devicePath()));
    QCOMPARE(ask(port, "OUTP?").bytes, QByteArray("0\n"));
    port.close();
    sim->stop();
}

void TestPtySimulator::hangUpIsAnErrorAndRestartComesBack()
{
    const QString link = m_dir->filePath(QStringLiteral("psu"));
    QVERIFY(m_sim->makeLink(link));
    m_port->close();
    QVERIFY(openPort(*m_port, link));
    QCOMPARE(ask(*m_port, "VOLT 7;:VOLT?").bytes, QByteArray("7.0000\n"));

    QList<QSerialPort::SerialPortError> errors;
    bool closing = false;
    connect(m_port, &QSerialPort::errorOccurred, this, [&errors, &closing, this](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::NoError)
            return;
        errors.append(e);
        // close() on a hung-up terminal reports another error from inside close(): closing
        // again from that report would recurse without end.
        if (closing)
            return;
        closing = true;
        m_port->close(); // as the program does on a lost port
        closing = false;
    });
    QSignalSpy hung(m_sim, &PtySimulator::hungUp);
    const QString oldPath = m_sim->devicePath();
    m_sim->hangUp();
    QCOMPARE(hung.size(), 1);
    QVERIFY(!m_sim->isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 1000);
    QVERIFY2(errors.first() == QSerialPort::ResourceError || errors.first() == QSerialPort::ReadError,
             qPrintable(QString::number(errors.first())));
    QVERIFY(!m_port->isOpen());
    QVERIFY(!QFileInfo::exists(oldPath) || QFileInfo(oldPath) != QFileInfo(link));
    QVERIFY(!QFileInfo(link).isSymLink()); // the device is gone
    QVERIFY(!openPort(*m_port, link));

    QSignalSpy back(m_sim, &PtySimulator::restarted);
    QVERIFY(m_sim->restart());
    QCOMPARE(back.size(), 1);
    QCOMPARE(QFileInfo(link).symLinkTarget(), m_sim->devicePath());
    QVERIFY2(openPort(*m_port, link), qPrintable(m_port->errorString()));
    // Same instrument behind the new terminal: its state survived the hang-up.
    QCOMPARE(ask(*m_port, "VOLT?").bytes, QByteArray("7.0000\n"));
}

void TestPtySimulator::linkIsReplacedAtomically()
{
    const QString link = m_dir->filePath(QStringLiteral("psu"));
    QFile stale(link);
    QVERIFY(stale.open(QIODevice::WriteOnly)); // a leftover file in the way
    stale.close();
    QVERIFY(m_sim->makeLink(link));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), m_sim->devicePath());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(), 1);
    QVERIFY(m_sim->restart());
    QCOMPARE(QFileInfo(link).symLinkTarget(), m_sim->devicePath());
    m_sim->stop();
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestPtySimulator::worksInAnotherThread()
{
    QThread thread;
    auto* sim = new PtySimulator(QStringLiteral("K3521"), true);
    sim->moveToThread(&thread);
    connect(&thread, &QThread::finished, sim, &QObject::deleteLater);
    QString error;
    QTest::ignoreMessage(QtWarningMsg, "PtySimulator: its thread is not running; call ignored");
    QVERIFY(!sim->start(&error)); // refused instead of blocking for ever
    QVERIFY(!error.isEmpty());
    thread.start();
    const auto stopThread = qScopeGuard([&thread] {
        thread.quit();
        thread.wait(2000);
    });
    QVERIFY(sim->start()); // carried out in the simulator's thread
    QSignalSpy lines(sim, &PtySimulator::lineReceived);

    QSerialPort port;
    QVERIFY(openPort(port, sim->devicePath()));
    QCOMPARE(ask(port, "*IDN?").bytes, QByteArray("KORVEL ELECTRONIC,K3521,000001,V6.00\n"));
    sim->setFault(SimFault::CrLf, true);
    QCOMPARE(ask(port, "VOLT:PROT?").bytes, QByteArray("30.0000\r\n"));
    QTRY_COMPARE(lines.size(), 2); // queued across threads
    QCOMPARE(sim->receivedLineTexts(), (QList<QByteArray>{"*IDN?", "VOLT:PROT?"}));
    double cvMax = 0.0;
    sim->withInstrument([&cvMax](SimInstrument& instrument) { cvMax = instrument.cvMax(); });
    QCOMPARE(cvMax, 30.0);
    port.close();
    sim->hangUp();
    QVERIFY(!sim->isRunning());
}

void TestPtySimulator::lineSettings_data()
{
    QTest::addColumn<int>("portBaud");
    QTest::addColumn<int>("portParity"); // QSerialPort::Parity
    QTest::addColumn<int>("simBaud");    // 0: the library's default, following the program
    QTest::addColumn<int>("simParity");  // SimParity
    QTest::addColumn<bool>("understood");
    const int none = int(SimParity::None);
    QTest::newRow("both 9600 8N1") << 9600 << int(QSerialPort::NoParity) << 9600 << none << true;
    QTest::newRow("program at 19200") << 19200 << int(QSerialPort::NoParity) << 9600 << none << false;
    QTest::newRow("program at 4800") << 4800 << int(QSerialPort::NoParity) << 9600 << none << false;
    QTest::newRow("program adds odd parity") << 9600 << int(QSerialPort::OddParity) << 9600 << none << false;
    QTest::newRow("program without the instrument's odd parity")
        << 9600 << int(QSerialPort::NoParity) << 9600 << int(SimParity::Odd) << false;
    QTest::newRow("program even, instrument odd")
        << 9600 << int(QSerialPort::EvenParity) << 9600 << int(SimParity::Odd) << false;
    QTest::newRow("program odd, instrument even")
        << 9600 << int(QSerialPort::OddParity) << 9600 << int(SimParity::Even) << false;
    QTest::newRow("both 38400 8E1") << 38400 << int(QSerialPort::EvenParity) << 38400 << int(SimParity::Even) << true;
    QTest::newRow("library default follows the program")
        << 19200 << int(QSerialPort::OddParity) << 0 << none << true;
    QTest::newRow("both 4800 8O1") << 4800 << int(QSerialPort::OddParity) << 4800 << int(SimParity::Odd) << true;
}

// A program at other line settings than the instrument gets no valid reply, and the
// instrument understands none of its commands; at the same settings everything works.
void TestPtySimulator::lineSettings()
{
    QFETCH(int, portBaud);
    QFETCH(int, portParity);
    QFETCH(int, simBaud);
    QFETCH(int, simParity);
    QFETCH(bool, understood);
    m_port->close();
    QVERIFY(!m_sim->lineFixed());
    if (simBaud > 0)
        m_sim->setLineSettings(lineAt(simBaud, SimParity(simParity)));
    QCOMPARE(m_sim->lineFixed(), simBaud > 0);
    QSignalSpy lineChanged(m_sim, &PtySimulator::programLineChanged);
    QVERIFY(openPort(*m_port, m_sim->devicePath(), portBaud, QSerialPort::Parity(portParity)));
    QCOMPARE(m_sim->programLineSettings().baud, portBaud);
    QCOMPARE(m_sim->lineMismatched(), !understood);

    m_port->write("OUTP 1\n");
    const Reception r = ask(*m_port, "*IDN?", 400);
    // Told when the program opens the port and whenever it changes the line.
    QVERIFY(!lineChanged.isEmpty());
    QCOMPARE(lineChanged.last().at(1).toBool(), !understood);
    if (understood) {
        QCOMPARE(r.bytes, QByteArray("KORVEL,K3562,000001,V1.20\n"));
        QCOMPARE(m_sim->receivedLineTexts(), (QList<QByteArray>{"OUTP 1", "*IDN?"}));
        QVERIFY(m_sim->instrument().outputOn());
        return;
    }
    QVERIFY2(!r.bytes.contains('\n'), r.bytes.toHex().constData());
    QVERIFY(m_sim->receivedLines().isEmpty());
    QVERIFY(!m_sim->instrument().outputOn());
    // Put right on the instrument's side (as an operator would), the program is understood.
    m_sim->setLineSettings(m_sim->programLineSettings());
    QVERIFY(!m_sim->lineMismatched());
    QCOMPARE(ask(*m_port, "OUTP 1;:OUTP?").bytes, QByteArray("1\n"));
}

void TestPtySimulator::programLineAnnouncedOncePerChange_data()
{
    QTest::addColumn<bool>("reopen");      // close the port and open it at the baud rate
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("talkAtOnce");  // the first line goes out before the next look
    QTest::newRow("opened at the terminal's default") << true << 9600 << false;
    QTest::newRow("opened at other settings") << true << 19200 << false;
    QTest::newRow("opened at other settings, talking at once") << true << 19200 << true;
    QTest::newRow("changed while open") << false << 4800 << false;
}

// Each opening and each change of the program's line is told once, however many reads
// (received lines, replies, the client watch, the getters) see it.
void TestPtySimulator::programLineAnnouncedOncePerChange()
{
    QFETCH(bool, reopen);
    QFETCH(int, baud);
    QFETCH(bool, talkAtOnce);
    if (reopen)
        m_port->close();
    m_sim->programLineSettings(); // this read sees the port as it now stands
    QSignalSpy lineChanged(m_sim, &PtySimulator::programLineChanged);
    if (reopen)
        QVERIFY(openPort(*m_port, m_sim->devicePath(), baud));
    else
        QVERIFY(m_port->setBaudRate(baud));
    if (talkAtOnce)
        m_port->write("OUTP 1\n");
    QTest::qWait(100); // several looks of the client watch
    QCOMPARE(m_sim->programLineSettings().baud, baud);
    QCOMPARE(ask(*m_port, "*IDN?").bytes, QByteArray("KORVEL,K3562,000001,V1.20\n"));

    QCOMPARE(lineChanged.size(), 1);
    QCOMPARE(lineChanged.first().at(0).toString(), describe(lineAt(baud)));
}

void TestPtySimulator::replyIntoAChangedLineIsGarbled()
{
    m_sim->setBaud(9600);
    m_sim->setReplyDelayMs(150);
    QSignalSpy sent(m_sim, &PtySimulator::bytesSent);
    m_port->write("*IDN?\n");
    QTRY_COMPARE(m_sim->receivedLines().size(), 1);
    QVERIFY(m_port->setBaudRate(19200)); // the program changes its line while the reply is due
    const Reception r = receive(*m_port, 500);
    QCOMPARE(sent.size(), 1);
    const QByteArray garbled = sent.first().first().toByteArray();
    QCOMPARE(r.bytes, garbled);
    // The receiver at twice the rate sees two frames per byte, none of them a line feed.
    QVERIFY2(qAbs(garbled.size() - 2 * 26) <= 1, QByteArray::number(garbled.size()));
    QVERIFY(!garbled.contains('\n'));
    QVERIFY(!garbled.contains("KORVEL"));
    QVERIFY(m_port->setBaudRate(9600));
    m_sim->setReplyDelayMs(0);
    QCOMPARE(ask(*m_port, "OUTP?").bytes, QByteArray("0\n"));
}

void TestPtySimulator::programThatFixesItsLineIsUnderstood()
{
    m_sim->setBaud(9600);
    QVERIFY(m_port->setBaudRate(38400));
    m_port->write("VOLT 5.0000\nVOLT 6.0000"); // the second line is cut off by the change
    QTest::qWait(50);
    QCOMPARE(m_sim->instrument().voltageSet(), 0.0);
    QVERIFY(m_port->setBaudRate(9600));
    // The partial line full of framing errors is dropped, so the next command is whole.
    QCOMPARE(ask(*m_port, "VOLT 7.0000;:VOLT?").bytes, QByteArray("7.0000\n"));
    QCOMPARE(m_sim->receivedLineTexts(), (QList<QByteArray>{"VOLT 7.0000;:VOLT?"}));
    // An instrument that follows the program again takes any line.
    m_sim->followProgramLine();
    QVERIFY(m_port->setBaudRate(38400));
    QCOMPARE(ask(*m_port, "VOLT?").bytes, QByteArray("7.0000\n"));
}

void TestPtySimulator::pacedRepliesTakeTheirLineTime_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity"); // SimParity
    QTest::addColumn<int>("bits");
    QTest::newRow("9600 8N1") << 9600 << int(SimParity::None) << 10;
    QTest::newRow("9600 8O1") << 9600 << int(SimParity::Odd) << 11;
    QTest::newRow("19200 8E1") << 19200 << int(SimParity::Even) << 11;
    QTest::newRow("4800 8N1") << 4800 << int(SimParity::None) << 10;
}

void TestPtySimulator::pacedRepliesTakeTheirLineTime()
{
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(int, bits);
    QVERIFY(!m_sim->paced()); // the library's default: bytes pass at once
    m_port->close();
    m_sim->setLineSettings(lineAt(baud, SimParity(parity)));
    m_sim->setPaced(true);
    const QSerialPort::Parity portParity = SimParity(parity) == SimParity::Odd ? QSerialPort::OddParity
        : SimParity(parity) == SimParity::Even                               ? QSerialPort::EvenParity
                                                                             : QSerialPort::NoParity;
    QVERIFY(openPort(*m_port, m_sim->devicePath(), baud, portParity));

    QSignalSpy sent(m_sim, &PtySimulator::bytesSent);
    const double byteUsecs = 1e6 * bits / baud;
    const qint64 t0 = m_sim->nowUsecs();
    const Reception r = ask(*m_port, "*IDN?"); // 6 bytes in, 26 bytes out
    QCOMPARE(r.bytes, QByteArray("KORVEL,K3562,000001,V1.20\n"));
    const qint64 heard = m_sim->receivedLines().first().usecs;
    QVERIFY2(heard - t0 >= 6 * byteUsecs * 0.99, qPrintable(QString::number(heard - t0)));
    const qint64 lastByte = sent.last().at(1).toLongLong();
    const double replyUsecs = 26 * byteUsecs;
    QVERIFY2(lastByte - heard >= replyUsecs * 0.99, qPrintable(QString::number(lastByte - heard)));
    // Loose: only a reply paced far too slowly (or stuck behind a timer) fails here.
    QVERIFY2(lastByte - heard < replyUsecs * 1.5 + 100000, qPrintable(QString::number(lastByte - heard)));
    QVERIFY2(sent.size() >= 2 && r.blocks >= 2, "a paced reply arrives in several reads");

    m_sim->setPaced(false);
    sent.clear();
    QCOMPARE(ask(*m_port, "*IDN?").bytes, QByteArray("KORVEL,K3562,000001,V1.20\n"));
    QCOMPARE(sent.size(), 1);
}

// The steps the program downloads end up in the right file of the instrument's memory,
// and a partition needs its time before the instrument reports it or takes list lines.
void TestPtySimulator::listDownloadOverTheLine()
{
    m_sim->setPaced(true);
    QCOMPARE(m_sim->instrument().repartitionMs(), SimInstrument::DefaultRepartitionMs);
    QElapsedTimer sinceCommand;
    sinceCommand.start();
    m_port->write("LIST:AREA 4\n");
    QCOMPARE(ask(*m_port, "LIST:AREA?").bytes, QByteArray("0\n")); // still the old partition
    QCOMPARE(ask(*m_port, "LIST:RCL 3;:SYST:ERR?").bytes, QByteArray("-221,\"Settings conflict\"\n"));
    // The program waits 500 ms after sending the command: by then the partition is done.
    QTest::qWait(int(qMax<qint64>(0, 500 - sinceCommand.elapsed())));
    QCOMPARE(ask(*m_port, "LIST:AREA?").bytes, QByteArray("4\n"));

    struct Row { double volts; double amps; double seconds; };
    const Row grid[] = {{5.0, 0.2, 1.0}, {12.5, 1.25, 0.0015}, {30.0, 0.0, 0.0}};
    m_port->write("LIST:RCL 3\nLIST:MODE LOOP\nLIST:COUN 3\n");
    for (int s = 1; s <= 3; ++s) {
        const Row& row = grid[s - 1];
        const QByteArray n = QByteArray::number(s);
        m_port->write("LIST:VOLT " + n + ',' + QByteArray::number(row.volts, 'f', 4) + ";CURR " + n + ','
                      + QByteArray::number(row.amps, 'f', 4) + ";WIDT " + n + ','
                      + QByteArray::number(int(row.seconds * 1000)) + '\n');
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->receivedLines().size(), 10, 2000);
    const SimListMemory memory = m_sim->listMemory();
    QCOMPARE(memory.area(), 4);
    const SimListMemory::File file = memory.file(3);
    QCOMPARE(file.mode, QByteArray("LOOP"));
    QCOMPARE(file.count, 3);
    for (int s = 1; s <= 3; ++s) {
        QCOMPARE(file.steps.at(s - 1).voltage, grid[s - 1].volts);
        QCOMPARE(file.steps.at(s - 1).current, grid[s - 1].amps);
        QCOMPARE(file.steps.at(s - 1).widthMs, int(grid[s - 1].seconds * 1000));
    }
    QCOMPARE(file.steps.at(3).voltage, 0.0);
    QCOMPARE(memory.file(2).count, 0); // other files untouched
}

QTEST_GUILESS_MAIN(TestPtySimulator)
#include "tst_ptysimulator.moc"
