#include "DecimalSeparators.h"

#include <QLocale>

namespace vd {
namespace {
QString g_system = QStringLiteral(".");
QString g_recorded = QStringLiteral(".");

QString orDot(const QString& separator)
{
    return separator.isEmpty() ? QStringLiteral(".") : separator;
}
} // namespace

QString DecimalSeparators::system()
{
    return g_system;
}

void DecimalSeparators::setSystem(const QString& separator)
{
    g_system = orDot(separator);
}

QString DecimalSeparators::recorded()
{
    return g_recorded;
}

void DecimalSeparators::setRecorded(const QString& separator)
{
    g_recorded = orDot(separator);
}

QString DecimalSeparators::fromLocale(const QLocale& locale)
{
    return orDot(locale.decimalPoint());
}

} // namespace vd
