/*
 * Checks SimReplyShaper, which turns a reply line, a bit set of SimFault flags and a delay in
 * milliseconds into a list of blocks, each with bytes and a delay in microseconds. The cases are
 * whole replies (clean, delayed, silent, CR LF, slow), replies split into spaced pieces, overlong
 * lines, random garbage and single-digit corruption. The shaper keeps state between calls, such as
 * the overlong lines' alternation. setSeed makes its random choices repeatable, and setGarbageMode
 * selects how Garbage corrupts a line.
 */
#include "SimReplyShaper.h"

#include <QTest>

#include <bitset>
#include <cctype>

using namespace vd;

namespace {

// Each fault contributes SimReplyShaper::bit to the mask; an empty list gives 0, the clean case.
quint32 faultSet(std::initializer_list<SimFault> faults)
{
    quint32 set = 0;
    for (SimFault f : faults)
        set |= SimReplyShaper::bit(f);
    return set;
}

// Concatenates the bytes of all blocks and drops their delays, so content can be checked however
// it was split.
QByteArray joined(const QList<SimReplyShaper::Block>& blocks)
{
    QByteArray all;
    for (const SimReplyShaper::Block& b : blocks)
        all += b.bytes;
    return all;
}

} // namespace

class TestSimReplyShaper : public QObject
{
    Q_OBJECT

private slots:
    void wholeReplies_data();
    void wholeReplies();
    void splitKeepsTheBytesAndSpacesThePieces_data();
    void splitKeepsTheBytesAndSpacesThePieces();
    void overlongAlternatesBetweenNeverAndLate();
    void garbageIsRandomButReproducible();
    void badDigitKeepsTheLinePlausible_data();
    void badDigitKeepsTheLinePlausible();
    void badDigitExercisesTheDecodersCheck();
};

void TestSimReplyShaper::wholeReplies_data()
{
    QTest::addColumn<quint32>("faults");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QByteArray>("expected");  // empty: nothing is sent
    QTest::addColumn<qint64>("expectedDelayUsecs");

    // The delay goes in as milliseconds and comes out as microseconds: 50 ms becomes 50000.
    QTest::newRow("clean") << 0u << 0 << QByteArray("12.0000\n") << qint64(0);
    QTest::newRow("reply delay") << 0u << 50 << QByteArray("12.0000\n") << qint64(50000);
    // Silent yields no blocks at all, even when Garbage is also set.
    QTest::newRow("silent") << faultSet({SimFault::Silent}) << 0 << QByteArray() << qint64(0);
    QTest::newRow("silent beats garbage") << faultSet({SimFault::Silent, SimFault::Garbage}) << 0 << QByteArray()
                                          << qint64(0);
    QTest::newRow("carriage return before the line feed") << faultSet({SimFault::CrLf}) << 0
                                                          << QByteArray("12.0000\r\n") << qint64(0);
    // SlowReplies adds 600000 µs on top of the reply delay: with 100 ms that gives 100000 + 600000
    // = 700000.
    QTest::newRow("slow, past the 400 ms time-out") << faultSet({SimFault::SlowReplies}) << 0
                                                    << QByteArray("12.0000\n") << qint64(600000);
    QTest::newRow("slow adds to the reply delay") << faultSet({SimFault::SlowReplies, SimFault::CrLf}) << 100
                                                  << QByteArray("12.0000\r\n") << qint64(700000);
}

void TestSimReplyShaper::wholeReplies()
{
    QFETCH(quint32, faults);
    QFETCH(int, delayMs);
    QFETCH(QByteArray, expected);
    QFETCH(qint64, expectedDelayUsecs);
    SimReplyShaper shaper;
    // A fresh shaper per row, so no state is left over from another row.
    const QList<SimReplyShaper::Block> blocks = shaper.shape("12.0000\n", faults, delayMs);
    if (expected.isEmpty()) {
        QVERIFY(blocks.isEmpty());
        return;
    }
    QCOMPARE(blocks.size(), 1);
    QCOMPARE(blocks.first().bytes, expected);
    QCOMPARE(blocks.first().delayUsecs, expectedDelayUsecs);
}

void TestSimReplyShaper::splitKeepsTheBytesAndSpacesThePieces_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("crLf");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("identification") << QByteArray("KORVEL,K3562,000001,V1.20\n") << false
                                    << QByteArray("KORVEL,K3562,000001,V1.20\n");
    QTest::newRow("short reply") << QByteArray("0\n") << false << QByteArray("0\n");
    QTest::newRow("with CR LF") << QByteArray("30.0000\n") << true << QByteArray("30.0000\r\n");
}

void TestSimReplyShaper::splitKeepsTheBytesAndSpacesThePieces()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, crLf);
    QFETCH(QByteArray, expected);
    SimReplyShaper shaper;
    quint32 faults = faultSet({SimFault::SplitReplies});
    if (crLf)
        faults |= SimReplyShaper::bit(SimFault::CrLf);
    // Collects the piece counts seen over 30 runs, so the test can check that the count varies.
    QSet<int> counts;
    for (int i = 0; i < 30; ++i) {
        const QList<SimReplyShaper::Block> blocks = shaper.shape(reply, faults, 0);
        QCOMPARE(joined(blocks), expected);
        // Between 2 and 4 pieces, and never more than the line has bytes: "0\n" can only come as 2
        // pieces of one byte each.
        QVERIFY(blocks.size() >= 2 && blocks.size() <= qMin(4, int(expected.size())));
        counts.insert(blocks.size());
        for (int b = 1; b < blocks.size(); ++b) {
            // Block delays share one origin, so consecutive pieces leave 3 to 8 ms apart.
            const qint64 gap = blocks.at(b).delayUsecs - blocks.at(b - 1).delayUsecs;
            QVERIFY2(gap >= 3000 && gap <= 8000, QByteArray::number(gap));
            QVERIFY(!blocks.at(b).bytes.isEmpty());
        }
    }
    // Only lines of at least 4 bytes are required to vary, because a 2-byte line allows only one
    // split.
    if (expected.size() >= 4)
        QVERIFY(counts.size() > 1); // the piece count varies
}

void TestSimReplyShaper::overlongAlternatesBetweenNeverAndLate()
{
    SimReplyShaper shaper;
    const quint32 faults = faultSet({SimFault::OverlongLines});
    // The first overlong reply is one block of at least OverlongLineBytes that keeps the reply
    // text but never ends the line.
    const QList<SimReplyShaper::Block> first = shaper.shape("12.0000\n", faults, 0);
    QCOMPARE(first.size(), 1);
    QVERIFY(first.first().bytes.size() >= OverlongLineBytes);
    QVERIFY(first.first().bytes.startsWith("12.0000"));
    QVERIFY(!first.first().bytes.contains('\n'));

    // The second call ends the line, but sends the terminator alone 100 ms after the body.
    const QList<SimReplyShaper::Block> second = shaper.shape("12.0000\n", faults, 0);
    QCOMPARE(second.size(), 2);
    QVERIFY(!second.first().bytes.contains('\n'));
    QCOMPARE(second.last().bytes, QByteArray("\n"));
    QCOMPARE(second.last().delayUsecs - second.first().delayUsecs, qint64(100000));

    // The alternation carries on across different replies and fault sets; this third call gives
    // one unterminated block again.
    const QList<SimReplyShaper::Block> withCr
        = shaper.shape("1\n", faults | SimReplyShaper::bit(SimFault::CrLf), 0);
    QCOMPARE(withCr.size(), 1); // third: never ends
    const QList<SimReplyShaper::Block> fourth
        = shaper.shape("1\n", faults | SimReplyShaper::bit(SimFault::CrLf), 0);
    // The fourth call ends the line, and with CrLf the late terminator is "\r\n".
    QCOMPARE(fourth.last().bytes, QByteArray("\r\n"));
}

void TestSimReplyShaper::garbageIsRandomButReproducible()
{
    SimReplyShaper a;
    SimReplyShaper b;
    a.setSeed(11);
    b.setSeed(11);
    const quint32 faults = faultSet({SimFault::Garbage});
    int ended = 0;
    int highBytes = 0;
    // a and b draw in lockstep, so each of the 60 rounds must match.
    for (int i = 0; i < 60; ++i) {
        const QList<SimReplyShaper::Block> blocks = a.shape("KORVEL,K3562,000001,V1.20\n", faults, 0);
        QCOMPARE(blocks.size(), 1);
        const QByteArray bytes = blocks.first().bytes;
        QCOMPARE(b.shape("KORVEL,K3562,000001,V1.20\n", faults, 0).first().bytes, bytes);
        // Garbage replaces the line with 1 to 48 bytes, never the original text.
        QVERIFY(!bytes.isEmpty() && bytes.size() <= 48);
        QVERIFY(bytes != "KORVEL,K3562,000001,V1.20\n");
        if (bytes.endsWith('\n'))
            ++ended;
        for (char c : bytes)
            highBytes += (static_cast<unsigned char>(c) >= 0x80) ? 1 : 0;
    }
    // Between 10 and 50 of the 60 garbage replies end in '\n', so some of them complete a line and
    // some do not.
    QVERIFY2(ended > 10 && ended < 50, QByteArray::number(ended));
    QVERIFY(highBytes > 0); // the whole byte range, not just text
}

void TestSimReplyShaper::badDigitKeepsTheLinePlausible_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("crLf");
    QTest::newRow("reading") << QByteArray("12.3456\n") << false;
    QTest::newRow("reading with CR LF") << QByteArray("0.0000\n") << true;
    QTest::newRow("exponent reading") << QByteArray("1.23456E+01\n") << false;
    QTest::newRow("identification") << QByteArray("KORVEL,K3562,000001,V1.20\n") << false;
}

void TestSimReplyShaper::badDigitKeepsTheLinePlausible()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, crLf);
    // The expected unaltered line: with CrLf, a '\r' goes before the final '\n', so "0.0000\n"
    // becomes "0.0000\r\n".
    const QByteArray sent = crLf ? QByteArray(reply).insert(reply.size() - 1, '\r') : reply;
    SimReplyShaper shaper;
    shaper.setGarbageMode(SimGarbageMode::Digit);
    quint32 faults = faultSet({SimFault::Garbage});
    if (crLf)
        faults |= SimReplyShaper::bit(SimFault::CrLf);
    // Each of 200 seeds must hit exactly one byte, whatever the reply.
    for (quint64 seed = 1; seed <= 200; ++seed) {
        shaper.setSeed(seed);
        const QByteArray out = joined(shaper.shape(reply, faults, 0));
        // Digit mode keeps the length and the single terminator, so the line still reads as one
        // complete reply.
        QCOMPARE(out.size(), sent.size());
        QVERIFY(out.endsWith(crLf ? "\r\n" : "\n"));
        QCOMPARE(out.count('\n'), 1);
        int changed = 0;
        for (int i = 0; i < out.size(); ++i) {
            if (out.at(i) == sent.at(i))
                continue;
            ++changed;
            // The changed byte was a digit, is no longer a digit, and differs by exactly one bit
            // (XOR popcount 1), for example '1' (0x31) becoming 'q' (0x71).
            QVERIFY2(std::isdigit(quint8(sent.at(i))), out.constData()); // only a digit is hit
            QVERIFY2(!std::isdigit(quint8(out.at(i))), out.constData()); // and it shows
            QCOMPARE(std::bitset<8>(quint8(out.at(i)) ^ quint8(sent.at(i))).count(), size_t(1));
        }
        QCOMPARE(changed, 1);
    }
}

// The program takes a reading only when its first five bytes are number characters: a hit
// digit in front must be refused, one further back slips through as a wrong number.
void TestSimReplyShaper::badDigitExercisesTheDecodersCheck()
{
    // Accepts space, sign, point, digits and E/e in each of the first five positions.
    const auto fiveNumberCharacters = [](const QByteArray& line) {
        for (int i = 0; i < 5; ++i) {
            if (!QByteArray(" +-.0123456789Ee").contains(line.at(i)))
                return false;
        }
        return true;
    };
    SimReplyShaper shaper;
    shaper.setSeed(11);
    shaper.setGarbageMode(SimGarbageMode::Digit);
    int refused = 0;
    int passed = 0;
    for (int i = 0; i < 100; ++i) {
        const QByteArray out = joined(shaper.shape("12.3456\n", faultSet({SimFault::Garbage}), 0));
        QVERIFY(out != "12.3456\n");
        // In "12.3456\n", the digits 1, 2, 3 and 4 lie in the first five bytes and 5 and 6 after
        // them, so most hits are refused and some pass.
        fiveNumberCharacters(out) ? ++passed : ++refused;
    }
    QVERIFY2(refused > 20 && passed > 5, qPrintable(QStringLiteral("%1 refused, %2 passed").arg(refused).arg(passed)));
    // Bytes mode is unchanged by the switch back.
    shaper.setGarbageMode(SimGarbageMode::Bytes);
    QCOMPARE(shaper.garbageMode(), SimGarbageMode::Bytes);
    QVERIFY(!joined(shaper.shape("12.3456\n", faultSet({SimFault::Garbage}), 0)).startsWith("12."));
}

QTEST_APPLESS_MAIN(TestSimReplyShaper)
#include "tst_simreplyshaper.moc"
