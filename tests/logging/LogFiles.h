#pragma once
// What the reading-log tests share: a local time zone for one test, readings
// at given times, and files read and written whole.
#include "ReadingLogFormat.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QVector>
#include <ctime>

namespace vd::test {

// The process's local time zone while it lives; the one before comes back after.
class ZoneScope
{
public:
    explicit ZoneScope(const char* zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_before(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    bool m_had;
    QByteArray m_before;
};

inline qint64 localMs(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime).toMSecsSinceEpoch();
}

inline qint64 utcMs(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The rows as a log file holds them, after its header.
inline QByteArray rowsText(const QVector<LoggedReading>& rows, bool decimalComma = false)
{
    ReadingLogFormat format(decimalComma);
    QByteArray text;
    for (const LoggedReading& r : rows)
        format.appendRow(r, &text);
    return text;
}

// `count` readings from `first` on, one every `stepMs`, values telling them apart.
inline QVector<LoggedReading> readings(qint64 first, int count, int stepMs = 10, int fromIndex = 0)
{
    QVector<LoggedReading> rows;
    for (int i = fromIndex; i < fromIndex + count; ++i)
        rows.append({first + qint64(i) * stepMs, i % 3, i / 4.0});
    return rows;
}

} // namespace vd::test
