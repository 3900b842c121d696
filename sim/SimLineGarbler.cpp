#include "SimLineGarbler.h"

#include <cmath>

namespace vd {

double SimLineGarbler::frameRatio(const SimLineSettings& sender, const SimLineSettings& receiver)
{
    if (sender.baud <= 0 || receiver.baud <= 0)
        return 1.0;
    const double sentFrame = double(sender.bitsPerByte()) / sender.baud;
    const double receivedFrame = double(receiver.bitsPerByte()) / receiver.baud;
    return sentFrame / receivedFrame;
}

QByteArray SimLineGarbler::garble(const QByteArray& bytes, const SimLineSettings& sender,
                                  const SimLineSettings& receiver)
{
    if (sender == receiver || bytes.isEmpty())
        return bytes;
    const double ratio = frameRatio(sender, receiver);
    QByteArray out;
    out.reserve(int(std::ceil(bytes.size() * ratio)) + 1);
    for (char sent : bytes) {
        m_carry += ratio;
        const int frames = int(m_carry);
        m_carry -= frames;
        for (int i = 0; i < frames; ++i) {
            // One in four frames ends where the stop bit should be high: a framing error.
            if (m_random.boundedInt(0, 3) == 0) {
                out += '\0';
                continue;
            }
            char c = char((m_random.next() >> 8) ^ quint64(quint8(sent)));
            if (c == '\n' || c == '\0')
                c = char(0xff); // an idle line sampled as data
            out += c;
        }
    }
    return out;
}

} // namespace vd
