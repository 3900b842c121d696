#include "SimReplyShaper.h"

#include <algorithm>

namespace vd {

namespace {
constexpr int kOverlongNewlineDelayMs = 100;
constexpr int kSplitGapMinMs = 3;
constexpr int kSplitGapMaxMs = 8;
} // namespace

QByteArray SimReplyShaper::garbage()
{
    const int length = m_random.boundedInt(1, 48);
    QByteArray bytes(length, '\0');
    for (int i = 0; i < length; ++i)
        bytes[i] = char(m_random.boundedInt(0, 255));
    // Half of the garbage replies end in a line feed, half never end.
    if (m_random.boundedInt(0, 1) == 1)
        bytes[length - 1] = '\n';
    else if (bytes.endsWith('\n'))
        bytes[length - 1] = 'x';
    return bytes;
}

// One bit of one digit flips, as on a noisy line; a flip that would give another digit is
// taken on a higher bit instead, so the number is always visibly broken ("12.3?56",
// "12.3v56", a space or a control byte) while its line stays a line.
QByteArray SimReplyShaper::withBadDigit(const QByteArray& reply)
{
    QList<int> digits;
    for (int i = 0; i < reply.size(); ++i) {
        if (reply.at(i) >= '0' && reply.at(i) <= '9')
            digits.append(i);
    }
    if (digits.isEmpty())
        return reply;
    QByteArray bytes = reply;
    const int at = digits.at(m_random.boundedInt(0, int(digits.size()) - 1));
    const auto digit = quint8(bytes.at(at));
    int bit = m_random.boundedInt(0, 7);
    for (;;) {
        const auto hit = quint8(digit ^ (1u << bit));
        if ((hit < '0' || hit > '9') && hit != '\n' && hit != '\r')
            break;
        bit = (bit + 1) % 8;
    }
    bytes[at] = char(digit ^ (1u << bit));
    return bytes;
}

QList<SimReplyShaper::Block> SimReplyShaper::shape(const QByteArray& reply, quint32 faults, int replyDelayMs)
{
    const auto on = [faults](SimFault f) { return (faults & bit(f)) != 0; };
    if (reply.isEmpty() || on(SimFault::Silent) || on(SimFault::Babble))
        return {};

    QByteArray bytes = reply;
    QByteArray trailer; // sent well after the reply itself
    const bool badDigit = on(SimFault::Garbage) && m_garbageMode == SimGarbageMode::Digit;
    if (badDigit)
        bytes = withBadDigit(bytes);
    if (on(SimFault::Garbage) && !badDigit) {
        bytes = garbage();
    } else if (on(SimFault::OverlongLines)) {
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        static const QByteArray pad = QByteArrayLiteral("0123456789");
        while (bytes.size() < OverlongLineBytes)
            bytes += pad;
        // Every second over-long reply is ended by a late line feed; the others never end.
        if (++m_overlongCount % 2 == 0)
            trailer = on(SimFault::CrLf) ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    } else if (on(SimFault::CrLf) && bytes.endsWith('\n') && !bytes.endsWith("\r\n")) {
        bytes.insert(bytes.size() - 1, '\r');
    }

    qint64 delay = qint64(qMax(0, replyDelayMs)) * 1000;
    if (on(SimFault::SlowReplies))
        delay += qint64(SlowReplyDelayMs) * 1000;

    QList<Block> blocks;
    if (on(SimFault::SplitReplies) && bytes.size() >= 2) {
        const int pieces = qMin(int(bytes.size()), m_random.boundedInt(2, 4));
        QList<int> cuts;
        while (cuts.size() < pieces - 1) {
            const int cut = m_random.boundedInt(1, bytes.size() - 1);
            if (!cuts.contains(cut))
                cuts.append(cut);
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.append(bytes.size());
        int from = 0;
        for (int i = 0; i < cuts.size(); ++i) {
            if (i > 0)
                delay += qint64(m_random.boundedInt(kSplitGapMinMs, kSplitGapMaxMs)) * 1000;
            blocks.append(Block{delay, bytes.mid(from, cuts.at(i) - from)});
            from = cuts.at(i);
        }
    } else {
        blocks.append(Block{delay, bytes});
    }
    if (!trailer.isEmpty())
        blocks.append(Block{delay + qint64(kOverlongNewlineDelayMs) * 1000, trailer});
    return blocks;
}

} // namespace vd
