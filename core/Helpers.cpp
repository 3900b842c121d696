#include "Helpers.h"

#include "DecimalSeparators.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <cstdarg>

namespace vd {
namespace {

constexpr QChar kSpaceStandIn(0x7F);

bool isBlank(QChar c)
{
    return c.unicode() >= 0x01 && c.unicode() <= 0x20;
}

// A NUL ends the text, as it would for a C string.
QChar at(const QString& s, int i)
{
    return i < s.size() ? s.at(i) : QChar(0);
}

QString readQuoted(const QString& s, int& pos)
{
    QString field;
    ++pos;  // opening quote
    while (at(s, pos) != QChar(0)) {
        const QChar c = s.at(pos);
        if (c == QLatin1Char('"')) {
            if (at(s, pos + 1) == QLatin1Char('"')) {
                field += c;
                pos += 2;
                continue;
            }
            ++pos;  // closing quote
            return field;
        }
        field += c;
        ++pos;
    }
    return field;  // unterminated: the rest of the text
}

QStringList splitDelimited(const QString& s, QChar delimiter)
{
    QStringList fields;
    int p = 0;
    while (isBlank(at(s, p)))
        ++p;
    while (at(s, p) != QChar(0)) {
        if (s.at(p) == QLatin1Char('"')) {
            fields.append(readQuoted(s, p));
        } else {
            const int start = p;
            while (at(s, p).unicode() > 0x20 && at(s, p) != delimiter)
                ++p;
            fields.append(s.mid(start, p - start));
        }
        while (isBlank(at(s, p)))
            ++p;
        if (at(s, p) == delimiter) {
            if (at(s, p + 1) == QChar(0))
                fields.append(QString());
            do {
                ++p;
            } while (isBlank(at(s, p)));
        }
    }
    return fields;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString GetDelimitedField(const QString& text, QChar delimiter, int index)
{
    const bool spaceDelimiter = delimiter == QLatin1Char(' ');
    QString prepared = text;
    if (!spaceDelimiter)
        prepared.replace(QLatin1Char(' '), kSpaceStandIn);
    const QStringList fields = splitDelimited(prepared, delimiter);
    if (index < 0 || index >= fields.size())
        return QString();
    QString field = fields.at(index);
    if (!spaceDelimiter)
        field.replace(kSpaceStandIn, QLatin1Char(' '));
    return field;
}

bool PlatformStrToFloat(const QString& text, const QString& separator, double* out)
{
    int b = 0;
    int e = int(text.size());
    while (b < e && text.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' '))
        --e;
    QByteArray c;  // the same number in C syntax
    int p = b;
    if (p < e && (text.at(p) == QLatin1Char('+') || text.at(p) == QLatin1Char('-')))
        c += char(text.at(p++).unicode());
    int digits = 0;
    while (p < e && isDigit(text.at(p))) {
        c += char(text.at(p++).unicode());
        ++digits;
    }
    if (!separator.isEmpty() && QStringView(text).mid(p, e - p).startsWith(separator)) {
        p += int(separator.size());
        c += '.';
        while (p < e && isDigit(text.at(p))) {
            c += char(text.at(p++).unicode());
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (p < e && (text.at(p) == QLatin1Char('e') || text.at(p) == QLatin1Char('E'))) {
        c += 'e';
        ++p;
        if (p < e && (text.at(p) == QLatin1Char('+') || text.at(p) == QLatin1Char('-')))
            c += char(text.at(p++).unicode());
        int expDigits = 0;
        while (p < e && isDigit(text.at(p))) {
            c += char(text.at(p++).unicode());
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (p != e)
        return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(QString::fromLatin1(c), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    if (out)
        *out = v;
    return true;
}

double StrToFloatTrimmed(const QString& text)
{
    QString s = text;
    while (!s.isEmpty() && !isDigit(s.back()) && s.back() != QLatin1Char('.'))
        s.chop(1);
    double v = 0;
    if (s.isEmpty() || !PlatformStrToFloat(s, DecimalSeparators::system(), &v))
        return 0;
    return v;
}

double StrToFloatFromSettings(const QString& text)
{
    return StrToFloatFromSettings(text, DecimalSeparators::recorded());
}

bool IsRecordableSeparator(const QString& separator)
{
    return separator == QLatin1String(".") || separator == QLatin1String(",");
}

double StrToFloatFromSettings(const QString& text, const QString& recordedSeparator)
{
    QStringList candidates;
    if (IsRecordableSeparator(recordedSeparator))
        candidates << recordedSeparator;
    for (const QString& s : {DecimalSeparators::system(), QStringLiteral("."), QStringLiteral(",")}) {
        if (!s.isEmpty() && !candidates.contains(s))
            candidates << s;
    }
    for (const QString& separator : std::as_const(candidates)) {
        QString s = text;
        while (!s.isEmpty() && !isDigit(s.back()) && !s.endsWith(separator))
            s.chop(1);
        double v = 0;
        if (!s.isEmpty() && PlatformStrToFloat(s, separator, &v))
            return v;
    }
    return 0;
}

QString WithDecimalSeparator(const QString& text, const QString& to)
{
    const bool point = text.contains(QLatin1Char('.'));
    const bool comma = text.contains(QLatin1Char(','));
    if (point == comma || to.isEmpty())
        return text;
    QString converted = text;
    converted.replace(point ? QStringLiteral(".") : QStringLiteral(","), to);
    return converted;
}

// QString::vasprintf formats in the C locale, so the point is already ".";
// no separator replacement is done afterwards, which keeps commas that are
// part of the format text itself.
QString FormatWithDot(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const QString s = QString::vasprintf(format, ap);
    va_end(ap);
    return s;
}

QString FloatToStrFixed(double value, int decimals)
{
    QString s = QString::asprintf("%.*f", decimals, value);
    const QString separator = DecimalSeparators::system();
    if (separator != QLatin1String("."))
        s.replace(QLatin1Char('.'), separator);
    return s;
}

QString FloatToStrGeneral(double value)
{
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    const QString separator = DecimalSeparators::system();
    if (separator != QLatin1String("."))
        s.replace(QLatin1Char('.'), separator);
    return s;
}

bool IsWithinRange(double value, double bound1, double bound2)
{
    const double low = bound1 > bound2 ? bound2 : bound1;
    const double high = bound1 > bound2 ? bound1 : bound2;
    return low <= value && value <= high;
}

void ListFilesByMask(QStringList& target, const QString& mask, bool namesOnly)
{
    target.clear();
    int cut = int(mask.lastIndexOf(QLatin1Char('/')));
#ifdef Q_OS_WIN
    cut = qMax(cut, int(mask.lastIndexOf(QLatin1Char('\\'))));
#endif
    if (cut < 0)
        return;
    const QString folder = mask.left(cut + 1);
    const QString filePart = mask.mid(cut + 1);
    if (filePart.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QStringList{filePart},
                                            QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : names) {
        if (QFileInfo(dir.filePath(name)).isDir())
            continue;
        target.append(namesOnly ? name : folder + name);
    }
}

} // namespace vd
