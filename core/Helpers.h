#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace vd {

// Field n (from 0) of text split with delimited-text rules: runs of 0x01-0x20
// outside quotes are skipped, a field starting with '"' is a quoted string
// ("" stands for one quote), a trailing delimiter adds an empty field. When the
// delimiter is not a space, spaces stay part of the fields. Missing field: "".
QString GetDelimitedField(const QString& text, QChar delimiter, int index);

// The strict number conversion of settings and displayed text: optional
// spaces around, optional sign, digits with an optional separator and
// fraction (at least one digit), optional exponent. Nothing else converts.
bool PlatformStrToFloat(const QString& text, const QString& separator, double* out);

// Drops trailing characters that are neither a digit nor "." and converts with
// the system separator; 0 when nothing convertible remains.
double StrToFloatTrimmed(const QString& text);

// The settings-file number reader: maps the recorded separator to the system
// one, drops trailing characters that are neither digits nor the separator,
// converts; 0 on failure.
double StrToFloatFromSettings(const QString& text);

// printf-style formatting that always writes "." as decimal point ("%-.4f" on
// the wire: 12 -> "12.0000").
QString FormatWithDot(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Shortest general form with up to 15 significant digits, written with the
// system separator (12.5, 3, 0.01, 120).
QString FloatToStrGeneral(double value);

// Inclusive range test; the bounds may come in either order.
bool IsWithinRange(double value, double bound1, double bound2);

// Replaces target with the files (not folders) matching the mask's file part
// in the mask's folder part; names only or folder part + name. A missing or
// empty folder part gives an empty list. Order: as the file system lists them.
void ListFilesByMask(QStringList& target, const QString& mask, bool namesOnly);

} // namespace vd
