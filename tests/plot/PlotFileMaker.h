#pragma once
// Big plot files made quickly without holding their points, with what the
// plot must show for them: channel c's i-th point is at 0.05 i + 0.01 c
// seconds, all three channels taking turns as readings arrive.
#include <QFile>
#include <QString>
#include <array>
#include <charconv>
#include <string>

namespace vd::test {

struct MadePlotFile
{
    qint64 perChannel = 0;
    qint64 bytes = 0;
    std::array<double, 3> minimum{};
    std::array<double, 3> maximum{};
    std::array<double, 3> mean{};
    std::array<double, 3> last{};
    double lastTime = 0.0;
};

inline double madeValue(int channel, qint64 i)
{
    return 10.0 * channel + double((i * 7919) % 1000) * 0.001 - 0.25;
}

inline bool makePlotFile(const QString& path, qint64 perChannel, MadePlotFile* made)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::string buffer = "VOLTDECK-PLOT\t1\n";
    buffer.reserve(1 << 20);
    std::array<long double, 3> sum{};
    *made = MadePlotFile();
    made->perChannel = perChannel;
    char line[96];
    for (qint64 i = 0; i < perChannel; ++i) {
        for (int c = 0; c < 3; ++c) {
            const double t = 0.05 * double(i) + 0.01 * c;
            const double v = madeValue(c, i);
            char* p = line;
            *p++ = char('0' + c);
            *p++ = '\t';
            p = std::to_chars(p, line + sizeof line, t).ptr;
            *p++ = '\t';
            p = std::to_chars(p, line + sizeof line, v).ptr;
            *p++ = '\n';
            buffer.append(line, size_t(p - line));
            if (i == 0 || v < made->minimum[c])
                made->minimum[c] = v;
            if (i == 0 || v > made->maximum[c])
                made->maximum[c] = v;
            sum[c] += v;
            made->last[c] = v;
            made->lastTime = t;
        }
        if (buffer.size() > (1 << 20) - 256) {
            if (file.write(buffer.data(), qint64(buffer.size())) != qint64(buffer.size()))
                return false;
            buffer.clear();
        }
    }
    buffer += "END\t" + std::to_string(3 * perChannel) + "\n";
    if (file.write(buffer.data(), qint64(buffer.size())) != qint64(buffer.size()))
        return false;
    for (int c = 0; c < 3; ++c)
        made->mean[c] = perChannel ? double(sum[c] / perChannel) : 0.0;
    made->bytes = file.size();
    return true;
}

} // namespace vd::test
