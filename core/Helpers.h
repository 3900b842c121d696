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

// The settings-file number reader with the separator recorded at start-up
// (DecimalSeparators::recorded()); see the two-argument form.
double StrToFloatFromSettings(const QString& text);
// The number reader of settings, snapshot and scheme files whose numbers were
// written with recordedSeparator ("." or ","; anything else means the file
// does not say): drops trailing characters that are neither digits nor the
// separator and converts. A text that does not convert with the recorded
// separator is tried with the other one and with the system's, so a number
// never turns into 0 because the file and the locale disagree; we never write
// digit grouping, so a text converts with at most one separator. 0 when
// nothing converts.
double StrToFloatFromSettings(const QString& text, const QString& recordedSeparator);

// Whether a recorded separator is one that numbers can be converted with:
// only "." and "," count.
bool IsRecordableSeparator(const QString& separator);

// The number text with its decimal separator ("." or ",", whichever it
// holds; several of the same kind for texts such as "12,5V/1,2A") replaced by
// `to`. Texts holding both kinds, or neither, come back unchanged.
QString WithDecimalSeparator(const QString& text, const QString& to);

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

// Fixed number of decimals ("%.3f"), written with the system separator: the
// form of stored records and of the auto test's readings.
QString FloatToStrFixed(double value, int decimals);

// Inclusive range test; the bounds may come in either order.
bool IsWithinRange(double value, double bound1, double bound2);

// Replaces target with the files (not folders) matching the mask's file part
// in the mask's folder part; names only or folder part + name. A missing or
// empty folder part gives an empty list. Order: as the file system lists them.
void ListFilesByMask(QStringList& target, const QString& mask, bool namesOnly);

} // namespace vd
