#pragma once

#include <QString>

namespace vd {

// The characters typed on the on-screen keypad: digits and at most one inner
// decimal separator, never first (the separator key on an empty entry starts
// "0" plus the separator, so ".5" is 0.5 and never 5). Its number therefore
// always converts; a trailing separator counts as absent.
class KeypadEntry
{
public:
    explicit KeypadEntry(const QString& separator = QStringLiteral("."));

    QString text() const { return m_text; }
    QString separator() const { return m_separator; }
    bool isEmpty() const { return m_text.isEmpty(); }

    void appendDigit(int digit);     // 0..9, anything else ignored
    bool appendSeparator();          // false when refused (already present)
    void clear() { m_text.clear(); }
    // The locale is read after the keypad exists; a separator already typed follows.
    void setSeparator(const QString& separator);
    double value() const;            // 0 when empty

private:
    QString m_text;
    QString m_separator;
};

} // namespace vd
