#include "ReadingLogFormat.h"

#include "Instance.h"

#include <QDateTime>
#include <cmath>
#include <cstdlib>

namespace vd {

namespace {
// The whole second a time falls in, also before the epoch.
qint64 floorSecond(qint64 msecsSinceEpoch)
{
    return msecsSinceEpoch >= 0 ? msecsSinceEpoch / 1000 : -((-msecsSinceEpoch + 999) / 1000);
}
} // namespace

ReadingLogFormat::ReadingLogFormat(bool decimalComma)
    : m_decimalComma(decimalComma)
{
}

QByteArray ReadingLogFormat::header() const
{
    return m_decimalComma ? QByteArrayLiteral("time;quantity;value\n") : QByteArrayLiteral("time,quantity,value\n");
}

const char* ReadingLogFormat::quantity(int channel, int output)
{
    static const char* const others[][2] = {{"V2", "I2"}, {"V3", "I3"}, {"V4", "I4"}, {"V5", "I5"},
                                            {"V6", "I6"}, {"V7", "I7"}, {"V8", "I8"}};
    static_assert(sizeof(others) / sizeof(others[0]) == MaxOutputs - 1);
    if (output != 1) {
        // The DVM input belongs to the instrument, not to an output.
        if (output < 2 || output > MaxOutputs || channel < 0 || channel > 1)
            return nullptr;
        return others[output - 2][channel];
    }
    switch (channel) {
    case 0: return "V";
    case 1: return "I";
    case 2: return "DVM";
    default: return nullptr;
    }
}

QString ReadingLogFormat::fileName(const QDate& day)
{
    // An instance names itself, so instances pointed at one folder never share a file.
    return QStringLiteral("voltdeck%1-%2.csv")
        .arg(Instance::suffix(QStringLiteral("-")), day.toString(QStringLiteral("yyyy-MM-dd")));
}

// Local time conversion is the expensive part of a row; readings come many to
// a second, so the second's text is made once. The cache is keyed on the
// second since the epoch, not on the local text: when the clocks go back the
// same local second comes again with another offset.
void ReadingLogFormat::cacheSecond(qint64 second)
{
    if (second == m_cachedSecond)
        return;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(second * 1000, Qt::LocalTime);
    m_secondPrefix = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.")).toLatin1();
    const int offsetMinutes = local.offsetFromUtc() / 60;
    const int minutes = std::abs(offsetMinutes);
    const char offset[7] = {offsetMinutes < 0 ? '-' : '+', char('0' + minutes / 600),    char('0' + minutes / 60 % 10),
                            ':',                           char('0' + minutes % 60 / 10), char('0' + minutes % 10),
                            m_decimalComma ? ';' : ','};
    m_offsetSuffix = QByteArray(offset, 7);
    m_cachedDate = local.date();
    m_cachedSecond = second;
}

QDate ReadingLogFormat::localDate(qint64 msecsSinceEpoch)
{
    cacheSecond(floorSecond(msecsSinceEpoch));
    return m_cachedDate;
}

bool ReadingLogFormat::rowHasOffset(const QByteArray& rowStart)
{
    if (rowStart.size() < TimeWidth)
        return false;
    const char sign = rowStart.at(TimeWidth - 6);
    return (sign == '+' || sign == '-') && rowStart.at(TimeWidth - 3) == ':';
}

bool ReadingLogFormat::appendRow(const LoggedReading& r, QByteArray* out)
{
    const char* q = quantity(r.channel, r.output);
    if (!q || !std::isfinite(r.value))
        return false;
    const qint64 second = floorSecond(r.msecsSinceEpoch);
    cacheSecond(second);
    const int millis = int(r.msecsSinceEpoch - second * 1000);
    const char sep = m_decimalComma ? ';' : ',';

    // Not printf: the C library's decimal mark follows the process locale.
    QByteArray value = QByteArray::number(r.value, 'f', 4);
    if (m_decimalComma)
        value.replace('.', ',');
    const char ms[3] = {char('0' + millis / 100), char('0' + millis / 10 % 10), char('0' + millis % 10)};
    out->append(m_secondPrefix);
    out->append(ms, 3);
    out->append(m_offsetSuffix);
    out->append(q);
    out->append(sep);
    out->append(value);
    out->append('\n');
    return true;
}

} // namespace vd
