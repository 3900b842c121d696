#include "LinkTiming.h"

#include "Waits.h"

#include <QTimer>
#include <QTest>

using namespace vd;

class LinkTimingTest : public QObject
{
    Q_OBJECT
private slots:
    void timingTable_data();
    void timingTable();
    void readIntervalTimeout_data();
    void readIntervalTimeout();
    void portName_data();
    void portName();
    void parity_data();
    void parity();
    void resetTimer_data();
    void resetTimer();
};

void LinkTimingTest::timingTable_data()
{
    QTest::addColumn<TimingEntry>("entry");
    QTest::addColumn<int>("standard");
    QTest::addColumn<int>("fast");
    QTest::newRow("PollRestartDelay") << TimingEntry::PollRestartDelay << 100 << 10;
    QTest::newRow("PollTickInterval") << TimingEntry::PollTickInterval << 20 << 10;
    QTest::newRow("PollPauseInterval") << TimingEntry::PollPauseInterval << 300 << 50;
    QTest::newRow("SweepStartPollDelay") << TimingEntry::SweepStartPollDelay << 300 << 50;
    QTest::newRow("SweepStopPollDelayFast") << TimingEntry::SweepStopPollDelayFast << 1000 << 200;
    QTest::newRow("SweepStopPollDelay") << TimingEntry::SweepStopPollDelay << 300 << 50;
    QTest::newRow("ListAreaReplyWait") << TimingEntry::ListAreaReplyWait << 600 << 200;
    QTest::newRow("TestStepSettleDelay") << TimingEntry::TestStepSettleDelay << 600 << 200;
    QTest::newRow("ListDownloadInterval") << TimingEntry::ListDownloadInterval << 1000 << 300;
}

void LinkTimingTest::timingTable()
{
    QFETCH(TimingEntry, entry);
    QFETCH(int, standard);
    QFETCH(int, fast);
    QCOMPARE(LinkTiming(entry, 0), standard);
    QCOMPARE(LinkTiming(entry, 1), fast);
}

void LinkTimingTest::readIntervalTimeout_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("ms");
    QTest::newRow("1200 baud") << 1200 << 92;
    QTest::newRow("4800 baud") << 4800 << 23;
    QTest::newRow("9600 baud") << 9600 << 12;
    QTest::newRow("19200 baud") << 19200 << 6;
    QTest::newRow("38400 baud") << 38400 << 3;
    QTest::newRow("115200 baud") << 115200 << 1;
    QTest::newRow("zero baud falls back to 9600") << 0 << 12;
}

void LinkTimingTest::readIntervalTimeout()
{
    QFETCH(int, baud);
    QFETCH(int, ms);
    QCOMPARE(SerialReadIntervalTimeout(baud), ms);
}

void LinkTimingTest::portName_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("name");
    QTest::newRow("suffix in brackets") << "COM4 (USB)" << "COM4";
    QTest::newRow("plain name") << "COM1" << "COM1";
    QTest::newRow("surrounding blanks") << "  /dev/ttyUSB0  " << "/dev/ttyUSB0";
    QTest::newRow("device path with suffix") << "/dev/ttyUSB1 (FT232R)" << "/dev/ttyUSB1";
    QTest::newRow("long by-id path")
        << "/dev/serial/by-id/usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_0001-if00-port0"
        << "/dev/serial/by-id/usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_0001-if00-port0";
    QTest::newRow("empty") << "" << "";
}

void LinkTimingTest::portName()
{
    QFETCH(QString, stored);
    QFETCH(QString, name);
    QCOMPARE(PortNameFromSetting(stored), name);
}

void LinkTimingTest::parity_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QSerialPort::Parity>("previous");
    QTest::addColumn<QSerialPort::Parity>("applied");
    QTest::newRow("0 none") << 0 << QSerialPort::EvenParity << QSerialPort::NoParity;
    QTest::newRow("1 odd") << 1 << QSerialPort::NoParity << QSerialPort::OddParity;
    QTest::newRow("2 even") << 2 << QSerialPort::NoParity << QSerialPort::EvenParity;
    QTest::newRow("3 keeps none at first start") << 3 << QSerialPort::NoParity << QSerialPort::NoParity;
    QTest::newRow("3 keeps odd") << 3 << QSerialPort::OddParity << QSerialPort::OddParity;
    QTest::newRow("-1 keeps even") << -1 << QSerialPort::EvenParity << QSerialPort::EvenParity;
}

void LinkTimingTest::parity()
{
    QFETCH(int, stored);
    QFETCH(QSerialPort::Parity, previous);
    QFETCH(QSerialPort::Parity, applied);
    QCOMPARE(ParityFromSetting(stored, previous), applied);
}

void LinkTimingTest::resetTimer_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("runsAfter");
    QTest::addColumn<int>("intervalAfter");
    QTest::newRow("stopped, no force: stays stopped") << false << false << 100 << false << 400;
    QTest::newRow("stopped, force: starts with new interval") << false << true << 100 << true << 100;
    QTest::newRow("running, no force: restarts") << true << false << 10 << true << 10;
    QTest::newRow("interval 0 keeps the interval") << true << true << 0 << true << 400;
}

void LinkTimingTest::resetTimer()
{
    QFETCH(bool, running);
    QFETCH(bool, force);
    QFETCH(int, interval);
    QFETCH(bool, runsAfter);
    QFETCH(int, intervalAfter);
    QTimer timer;
    timer.setInterval(400);
    if (running)
        timer.start();
    ResetTimer(&timer, force, interval);
    QCOMPARE(timer.isActive(), runsAfter);
    QCOMPARE(timer.interval(), intervalAfter);
}

QTEST_GUILESS_MAIN(LinkTimingTest)
#include "link_timing_test.moc"
