#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QtGlobal>
#include <limits>

namespace vd {

// One valid reading as the log keeps it: when it arrived (milliseconds since
// the epoch; the local time is worked out when the row is written), which
// quantity, and the value.
struct LoggedReading
{
    qint64 msecsSinceEpoch = 0;
    int channel = 0;  // 0 measured voltage, 1 measured current, 2 DVM
    double value = 0.0;
    int output = 1;  // the supply's output (channel) the voltage or current is of
};

// The text of the reading log: `time,quantity,value` with an ISO-8601 local
// time to the millisecond followed by its UTC offset (`+02:00`, `+00:00`,
// never `Z`), so the hour repeated when the clocks go back is told apart and
// every row's time has the same width; four decimals for the value. Under a
// decimal-comma locale the fields are separated by ';' and the decimal mark is
// ',', as spreadsheets of that locale expect; the header line shows which by
// its own separator.
class ReadingLogFormat
{
public:
    // "yyyy-MM-ddTHH:mm:ss.zzz+hh:mm"
    static constexpr int TimeWidth = 29;

    explicit ReadingLogFormat(bool decimalComma = false);

    bool decimalComma() const { return m_decimalComma; }
    QByteArray header() const;
    // Appends one row with its line end; false (nothing appended) for a
    // value that is not a finite number or an unknown channel.
    bool appendRow(const LoggedReading& reading, QByteArray* out);
    // The local calendar day a reading belongs to (the file it goes into).
    QDate localDate(qint64 msecsSinceEpoch);
    // Whether a row (from its start) carries the UTC offset of this format;
    // rows written by earlier versions do not.
    static bool rowHasOffset(const QByteArray& rowStart);

    static QString fileName(const QDate& day);  // voltdeck-YYYY-MM-DD.csv
    // "V", "I", "DVM" for the first output; "V2", "I2", ... for the others; nullptr otherwise.
    static const char* quantity(int channel, int output = 1);
    static constexpr int MaxOutputs = 8;

private:
    void cacheSecond(qint64 second);

    bool m_decimalComma;
    qint64 m_cachedSecond = std::numeric_limits<qint64>::min();
    QByteArray m_secondPrefix;  // "yyyy-MM-ddTHH:mm:ss." of the cached second
    QByteArray m_offsetSuffix;  // "+hh:mm" and the field separator
    QDate m_cachedDate;
};

} // namespace vd
