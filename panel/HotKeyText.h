#pragma once

#include <QString>

namespace vd {

// The voltage/current pair a hot key holds, as text: "12.5V/3A".
class HotKeyText
{
public:
    struct Values
    {
        double voltage = 0.0;
        double current = 0.0;
    };

    // Field 0 and 1 split at "/", each through StrToFloatTrimmed; a missing,
    // unreadable or non-finite part gives 0.
    static Values parse(const QString& text);
    // The pair as it may go to the instrument: never below 0, never above the
    // maximum (a non-finite or negative maximum counts as 0).
    static Values safe(const Values& values, double cvMax, double ccMax);
    // "<v>V/<c>A" with the general float-to-text form, at most 255 characters.
    static QString build(double voltage, double current);
};

} // namespace vd
