/*
 * Checks the simulated serial line's timing and corruption model. It covers how long one byte
 * takes at a given baud and parity, round trips of parity names, and how parity flags left on a
 * pseudo-terminal are read back. It also covers what a receiver with different settings makes of
 * the sent bytes, and a clock that releases queued bytes one byte time apart and dates bytes read
 * in a burst. Each data-driven slot pairs a _data method that fills columns with a test method
 * that reads them through QFETCH or QTEST.
 */
#include "SimLineClock.h"
#include "SimLineGarbler.h"
#include "SimLineSettings.h"

#include <QTest>

#include <cmath>

using namespace vd;

namespace {
// Sets only baud and parity; every other field keeps the SimLineSettings default, so rows differ
// in just these two.
SimLineSettings line(int baud, SimParity parity = SimParity::None)
{
    SimLineSettings s;
    s.baud = baud;
    s.parity = parity;
    return s;
}
} // namespace

// Needed so SimLineSettings can be a QTest column type and be fetched with QFETCH.
Q_DECLARE_METATYPE(vd::SimLineSettings)

class TestSimLine : public QObject
{
    Q_OBJECT

private slots:
    void byteTime_data();
    void byteTime();
    void parityNames();
    void programParityReadAgainstThePlantedFlag_data();
    void programParityReadAgainstThePlantedFlag();
    void matchingSettingsPassBytesUnchanged();
    void mismatchGarbles_data();
    void mismatchGarbles();
    void garblingIsReproducible();
    void sendingTakesOneByteTimePerByte_data();
    void sendingTakesOneByteTimePerByte();
    void receivedLinesCompleteAtTheirLastByte();
};

void TestSimLine::byteTime_data()
{
    QTest::addColumn<SimLineSettings>("settings");
    QTest::addColumn<int>("bits");
    QTest::addColumn<double>("usecs");
    // A frame is start bit, 8 data bits and stop bit, so 10 bits, and a parity bit makes 11; at
    // 9600 baud, 10 bits take 1e6 * 10 / 9600, about 1041.67 µs.
    QTest::newRow("9600 8N1") << line(9600) << 10 << 1e6 * 10 / 9600;
    QTest::newRow("9600 8O1") << line(9600, SimParity::Odd) << 11 << 1e6 * 11 / 9600;
    QTest::newRow("38400 8E1") << line(38400, SimParity::Even) << 11 << 1e6 * 11 / 38400;
    QTest::newRow("4800 8N1") << line(4800) << 10 << 1e6 * 10 / 4800;
}

void TestSimLine::byteTime()
{
    QFETCH(SimLineSettings, settings);
    QTEST(settings.bitsPerByte(), "bits");
    QFETCH(double, usecs);
    // Compared with a 1e-9 tolerance because byteUsecs is a floating-point quotient.
    QVERIFY(qAbs(settings.byteUsecs() - usecs) < 1e-9);
}

void TestSimLine::parityNames()
{
    for (SimParity p : {SimParity::None, SimParity::Odd, SimParity::Even}) {
        SimParity back = SimParity::Other;
        // Feeds back the upper-cased name, so parsing must accept upper case; back starts as
        // Other, so a parse that never writes through the pointer fails the comparison.
        QVERIFY(simParityFromName(simParityName(p).toUpper(), &back));
        QCOMPARE(back, p);
    }
    // An unknown name is refused even with a null out pointer.
    QVERIFY(!simParityFromName(QStringLiteral("mark"), nullptr));
    // The description is baud followed by data bits, parity letter and stop bits.
    QCOMPARE(describe(line(19200, SimParity::Even)), QStringLiteral("19200 8E1"));
}

// What a program leaves on a pseudo-terminal (parity-enable bit always cleared by the
// kernel): QSerialPort sets the odd flag for odd, clears it for even, leaves it for none.
void TestSimLine::programParityReadAgainstThePlantedFlag_data()
{
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("program");
    QTest::addColumn<bool>("mismatch");
    const int none = int(SimParity::None);
    const int odd = int(SimParity::Odd);
    const int even = int(SimParity::Even);
    QTest::newRow("none, program none") << none << none << false;
    QTest::newRow("none, program odd") << none << odd << true;
    QTest::newRow("none, program even is not visible") << none << even << false;
    QTest::newRow("odd, program odd") << odd << odd << false;
    QTest::newRow("odd, program none") << odd << none << true;
    QTest::newRow("odd, program even") << odd << even << true;
    QTest::newRow("even, program even") << even << even << false;
    QTest::newRow("even, program none") << even << none << true;
    QTest::newRow("even, program odd") << even << odd << true;
}

void TestSimLine::programParityReadAgainstThePlantedFlag()
{
    QFETCH(int, own);
    QFETCH(int, program);
    QFETCH(bool, mismatch);
    // The planted flag is what our side leaves on the terminal for its own parity; the program's
    // write then overrides it for odd or even.
    const SimLineSettings ours = line(9600, SimParity(own));
    const bool planted = plantedParityOdd(ours);
    SimTerminalLine seen;
    seen.baud = 9600;
    seen.parityOdd = SimParity(program) == SimParity::Odd    ? true
                   : SimParity(program) == SimParity::Even ? false
                                                           : planted;
    // The "none, program even" row expects a match, so for None the planted flag must already read
    // as cleared, and clearing it changes nothing.
    QCOMPARE(interpretTerminalLine(seen, planted) != ours, mismatch);
    // A port that keeps the enable bit is read as it stands.
    seen.parityEnable = true;
    // With the enable bit kept, the odd flag is taken as it stands rather than compared with the
    // planted one.
    seen.parityOdd = true;
    QCOMPARE(interpretTerminalLine(seen, planted).parity, SimParity::Odd);
    // Mark/space parity has no SimParity of its own and is read as Other.
    seen.markSpace = true;
    QCOMPARE(interpretTerminalLine(seen, planted).parity, SimParity::Other);
}

void TestSimLine::matchingSettingsPassBytesUnchanged()
{
    SimLineGarbler garbler;
    const QByteArray bytes("VOLT 12.0000\nMEAS:VOLT?\n");
    // Identical settings on both ends must return the input byte for byte.
    QCOMPARE(garbler.garble(bytes, line(9600, SimParity::Odd), line(9600, SimParity::Odd)), bytes);
}

void TestSimLine::mismatchGarbles_data()
{
    QTest::addColumn<SimLineSettings>("sender");
    QTest::addColumn<SimLineSettings>("receiver");
    QTest::addColumn<double>("frames"); // received per sent byte
    // Frames per sent byte is the sender's frame time over the receiver's: 19200 receives two
    // frames while 9600 sends one; 10-bit sent against 11-bit read gives 10/11; odd against even
    // has equal frame lengths, so 1.0.
    QTest::newRow("receiver twice as fast") << line(9600) << line(19200) << 2.0;
    QTest::newRow("receiver four times slower") << line(19200) << line(4800) << 0.25;
    QTest::newRow("receiver checks parity the sender does not send")
        << line(9600) << line(9600, SimParity::Even) << 10.0 / 11.0;
    QTest::newRow("sender adds parity") << line(9600, SimParity::Odd) << line(9600) << 1.1;
    QTest::newRow("odd against even") << line(9600, SimParity::Odd) << line(9600, SimParity::Even) << 1.0;
}

void TestSimLine::mismatchGarbles()
{
    QFETCH(SimLineSettings, sender);
    QFETCH(SimLineSettings, receiver);
    QFETCH(double, frames);
    QCOMPARE(SimLineGarbler::frameRatio(sender, receiver), frames);
    SimLineGarbler garbler;
    const QByteArray reply("KORVEL,K3562,000001,V1.20\n");
    QByteArray all;
    for (int i = 0; i < 40; ++i) {
        const QByteArray out = garbler.garble(reply, sender, receiver);
        // Checked on every one of the 40 runs, not only in total, so no single garbled reply can
        // end a line at the receiver.
        QVERIFY2(!out.contains('\n'), "a garbled line must never complete");
        QVERIFY(!out.contains("KORVEL"));
        all += out;
    }
    // As many frames as the receiver's frame time fits into the bytes sent.
    const double expected = 40.0 * reply.size() * frames;
    QVERIFY2(std::abs(all.size() - expected) <= 1.0, qPrintable(QString::number(all.size())));
    // More than a tenth of everything received must be NUL bytes.
    QVERIFY2(all.count('\0') > all.size() / 10, "framing errors arrive as NUL");
}

void TestSimLine::garblingIsReproducible()
{
    SimLineGarbler a;
    SimLineGarbler b;
    // Equal seeds must give equal output; after b moves to seed 6, the same call must differ.
    a.setSeed(5);
    b.setSeed(5);
    const QByteArray bytes("MEAS:VOLT?\n");
    QCOMPARE(a.garble(bytes, line(9600), line(19200)), b.garble(bytes, line(9600), line(19200)));
    b.setSeed(6);
    QVERIFY(a.garble(bytes, line(9600), line(19200)) != b.garble(bytes, line(9600), line(19200)));
}

void TestSimLine::sendingTakesOneByteTimePerByte_data()
{
    QTest::addColumn<SimLineSettings>("settings");
    QTest::addColumn<int>("bytes");
    QTest::newRow("reading at 9600 8N1") << line(9600) << 8;
    QTest::newRow("identification at 9600 8O1") << line(9600, SimParity::Odd) << 26;
    QTest::newRow("reading at 38400 8E1") << line(38400, SimParity::Even) << 8;
}

void TestSimLine::sendingTakesOneByteTimePerByte()
{
    QFETCH(SimLineSettings, settings);
    QFETCH(int, bytes);
    SimLineClock clock;
    clock.setByteUsecs(settings.byteUsecs());
    // An arbitrary non-zero start, so the clock cannot depend on time zero.
    const qint64 t0 = 1000000;
    const double total = bytes * settings.byteUsecs(); // n * bits / baud
    clock.queue(QByteArray(bytes, 'x'), t0);
    // Nothing leaves at the moment of queueing; the first byte is due one byte time later, rounded
    // up to a whole microsecond.
    QCOMPARE(clock.takeSent(t0).size(), 0);
    QCOMPARE(clock.nextDoneUsecs(), qint64(std::ceil(t0 + settings.byteUsecs())));
    // Half-way through, about half the bytes have left; the rest leave at the end, not before.
    QCOMPARE(clock.takeSent(t0 + qint64(std::ceil(total / 2))).size(), bytes / 2);
    QCOMPARE(clock.takeSent(t0 + qint64(total) - 2).size(), bytes / 2 - 1);
    QCOMPARE(clock.takeSent(t0 + qint64(std::ceil(total))).size(), 1);
    QVERIFY(!clock.hasQueued());
    // A later reply starts when it is queued, not back-dated to the idle time in between.
    const qint64 later = t0 + 10 * qint64(total);
    clock.queue("ab", later);
    // One microsecond before the first byte time, nothing has left yet.
    QCOMPARE(clock.takeSent(later + qint64(settings.byteUsecs()) - 1).size(), 0);
    QCOMPARE(clock.takeSent(later + qint64(std::ceil(settings.byteUsecs()))).size(), 1);
}

void TestSimLine::receivedLinesCompleteAtTheirLastByte()
{
    SimLineClock clock;
    clock.setByteUsecs(1000.0);
    // 11 bytes read at once: the first arrives one byte time after the read began.
    QCOMPARE(clock.receive(11, 5000), 6000.0);
    // Bytes read while the line is still busy queue behind: first byte at 16000 + 1000.
    QCOMPARE(clock.receive(3, 9000), 17000.0);
    // By 50000 the second read's bytes have finished at 19000, so the line is idle and the byte
    // arrives one byte time after the read.
    QCOMPARE(clock.receive(1, 50000), 51000.0);
}

QTEST_APPLESS_MAIN(TestSimLine)
#include "tst_simline.moc"
