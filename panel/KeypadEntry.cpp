#include "KeypadEntry.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace vd {

KeypadEntry::KeypadEntry(const QString& separator)
    : m_separator(separator.isEmpty() ? QStringLiteral(".") : separator)
{
}

void KeypadEntry::appendDigit(int digit)
{
    if (digit < 0 || digit > 9)
        return;
    m_text += QChar(QLatin1Char('0' + digit));
}

void KeypadEntry::setSeparator(const QString& separator)
{
    const QString next = separator.isEmpty() ? QStringLiteral(".") : separator;
    m_text.replace(m_separator, next);
    m_separator = next;
}

bool KeypadEntry::appendSeparator()
{
    if (m_text.contains(m_separator))
        return false;
    if (m_text.isEmpty())
        m_text = QStringLiteral("0");
    m_text += m_separator;
    return true;
}

double KeypadEntry::value() const
{
    QString plain = m_text;
    plain.replace(m_separator, QStringLiteral("."));
    if (plain.endsWith(QLatin1Char('.')))
        plain.chop(1);
    if (plain.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = QLocale::c().toDouble(plain, &ok);
    // The entry has no length limit: a run of digits past the double range
    // becomes the largest number, which every knob then clamps.
    if (!ok || !std::isfinite(v))
        return std::numeric_limits<double>::max();
    return v;
}

} // namespace vd
