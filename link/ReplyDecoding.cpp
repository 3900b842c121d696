#include "ReplyDecoding.h"

#include "DecimalSeparators.h"
#include "Helpers.h"

#include <QString>
#include <cmath>
#include <limits>

namespace vd {

bool IsNumberCharacter(char c)
{
    return c == ' ' || c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'E'
        || c == 'e';
}

double ConvRevDataToNumericalValue(const QByteArray& bytes, int last, bool* converted)
{
    if (converted)
        *converted = false;
    const int limit = qMin(last + 1, int(bytes.size()));
    int count = 0;
    while (count < limit && IsNumberCharacter(bytes.at(count)))
        ++count;
    if (count == 0)
        return 0.0;

    const QString separator = DecimalSeparators::system();
    QString text = QString::fromLatin1(bytes.constData(), count);
    if (separator != QStringLiteral("."))
        text.replace(QLatin1Char('.'), separator);
    double value = 0.0;
    // An overflowing exponent is a failed conversion, like any other unreadable number.
    if (!PlatformStrToFloat(text, separator, &value) || !std::isfinite(value))
        return 0.0;
    if (converted)
        *converted = true;
    return value;
}

double ConvRevDataToNumericalValue(const QByteArray& bytes, int last)
{
    return ConvRevDataToNumericalValue(bytes, last, nullptr);
}

bool CheckRevDataValidValue(const QByteArray& bytes, int last)
{
    constexpr int kLeadingNumberCharacters = 5;
    const int length = qMin(last + 1, int(bytes.size()));
    if (length < kLeadingNumberCharacters)
        return false;
    for (int i = 0; i < kLeadingNumberCharacters; ++i) {
        if (!IsNumberCharacter(bytes.at(i)))
            return false;
    }
    return true;
}

qint64 TruncateReplyValue(double value)
{
    if (!std::isfinite(value))
        return 0;
    constexpr double kLimit = 9.0e18;
    if (value >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (value <= -kLimit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

} // namespace vd
