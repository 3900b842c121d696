// The field splitter and the number conversions of settings and displayed
// text. First byte: delimiter; second: field index; third: separator choice;
// the rest is the text, read as UTF-8 (so broken sequences and surrogates come
// through too).
#include "Helpers.h"

#include <QString>
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const QChar delimiter = QLatin1Char(char(data[0]));
    const int index = int(data[1]) - 8;  // a few negative indexes too
    static const QString separators[] = {QStringLiteral("."), QStringLiteral(","), QString(),
                                         QStringLiteral("x")};
    const QString& separator = separators[data[2] % 4];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));

    const QString field = vd::GetDelimitedField(text, delimiter, index);
    if (field.size() > text.size())
        __builtin_trap();

    double value = 0.0;
    if (vd::PlatformStrToFloat(text, separator, &value) && std::isnan(value))
        __builtin_trap();
    vd::StrToFloatTrimmed(text);
    vd::StrToFloatFromSettings(text, separator);
    vd::StrToFloatFromSettings(field, separator);
    vd::WithDecimalSeparator(text, separator);
    vd::IsWithinRange(value, -1.0, 1.0);
    vd::FloatToStrGeneral(value);
    return 0;
}
