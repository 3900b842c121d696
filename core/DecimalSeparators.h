#pragma once

#include <QString>

class QLocale;

namespace vd {

// `SystemDecimalSeparator` (the locale's, read once at start) and
// `RecordedDecimalSeparator` (the one the settings file was written with,
// key `PreSysDecimal`). Both are "." until set; an empty value becomes ".".
class DecimalSeparators
{
public:
    static QString system();
    static void setSystem(const QString& separator);
    static QString recorded();
    static void setRecorded(const QString& separator);
    static QString fromLocale(const QLocale& locale);
};

} // namespace vd
