#pragma once

#include <QLatin1String>
#include <QString>

// Section and key names of syscfg.ini, snapshot (.Par) and scheme files.
namespace vd::SettingsKeys {

inline constexpr QLatin1String SettingsFileName{"syscfg.ini"};

inline constexpr QLatin1String SystemPara{"SystemPara"};
inline constexpr QLatin1String HotKeyPara{"HotKeyPara"};
inline constexpr QLatin1String VoltSweepPara{"VoltSweepPara"};
inline constexpr QLatin1String ProgramPara{"ProgramPara"};
inline constexpr QLatin1String TestPara{"TestPara"};

// SystemPara, in the order a fresh file receives them.
inline constexpr QLatin1String CommPort{"CommPort"};
inline constexpr QLatin1String CommBaud{"CommBaud"};
inline constexpr QLatin1String CommParity{"CommParity"};
inline constexpr QLatin1String AutoDetectLanguage{"AutoDetectLanguage"};
inline constexpr QLatin1String ManualLanguage{"ManualLanguage"};
inline constexpr QLatin1String CV_DirectKey{"CV_DirectKey"};
inline constexpr QLatin1String CV_PageUpDown{"CV_PageUpDown"};
inline constexpr QLatin1String CV_MouseScroll{"CV_MouseScroll"};
inline constexpr QLatin1String CV_MAX{"CV_MAX"};
inline constexpr QLatin1String CC_DirectKey{"CC_DirectKey"};
inline constexpr QLatin1String CC_PageUpDown{"CC_PageUpDown"};
inline constexpr QLatin1String CC_MouseScroll{"CC_MouseScroll"};
inline constexpr QLatin1String CC_MAX{"CC_MAX"};
// Written only once chosen: "auto" (the identification decides) or a family's id.
inline constexpr QLatin1String InstrumentFamily{"InstrumentFamily"};
inline constexpr QLatin1String PreSysDecimal{"PreSysDecimal"};

// HotKeyPara: HotKey1 .. HotKey10.
inline constexpr int HotKeyCount = 10;
inline QString HotKey(int n)
{
    return QStringLiteral("HotKey%1").arg(n);
}

// VoltSweepPara.
inline constexpr QLatin1String VoltSweepStart{"VoltSweepStart"};
inline constexpr QLatin1String VoltSweepStop{"VoltSweepStop"};
inline constexpr QLatin1String VoltSweepStep{"VoltSweepStep"};
inline constexpr QLatin1String VoltSweepDelay{"VoltSweepDelay"};

// ProgramPara and TestPara: the keys that hold numbers.
inline constexpr QLatin1String SetVFrom{"SetVFrom"};
inline constexpr QLatin1String SetVTo{"SetVTo"};
inline constexpr QLatin1String SetCFrom{"SetCFrom"};
inline constexpr QLatin1String SetCTo{"SetCTo"};
inline constexpr QLatin1String DelayTime{"DelayTime"};
inline constexpr QLatin1String MAXFrom{"MAXFrom"};
inline constexpr QLatin1String MAXTo{"MAXTo"};
inline constexpr QLatin1String MINFrom{"MINFrom"};
inline constexpr QLatin1String MINTo{"MINTo"};

// The batch values both pages keep, and the limits only the test page has.
inline constexpr QLatin1String BatchNumberKeys[] = {SetVFrom, SetVTo, SetCFrom, SetCTo, DelayTime};
inline constexpr QLatin1String TestLimitKeys[] = {MAXFrom, MAXTo, MINFrom, MINTo};

// A grid column as its section stores it: one key per row, <prefix><row>, and
// whether its cells are numbers written with the file's decimal separator.
struct GridColumn
{
    QLatin1String prefix;
    bool number;

    QString key(int row) const { return prefix + QString::number(row); }
};

// ProgramPara: the list grid's file number, voltage, current and delay (GrdV1 ...).
inline constexpr GridColumn ProgramGrid[] = {
    {QLatin1String("GrdFileNumStr"), false},
    {QLatin1String("GrdV"), true},
    {QLatin1String("GrdC"), true},
    {QLatin1String("GrdW"), true},
};

// TestPara: the test grid's columns 1 to 8 (Grd1_1 ...): set voltage, set
// current, measured item, reading, upper and lower limit, delay, verdict. The
// measured item ("V"/"C") and the verdict are words.
inline constexpr GridColumn TestGrid[] = {
    {QLatin1String("Grd1_"), true},  {QLatin1String("Grd2_"), true}, {QLatin1String("Grd3_"), false},
    {QLatin1String("Grd4_"), true},  {QLatin1String("Grd5_"), true}, {QLatin1String("Grd6_"), true},
    {QLatin1String("Grd7_"), true},  {QLatin1String("Grd8_"), false},
};

// The sections whose numbers PreSysDecimal describes.
inline constexpr QLatin1String NumberSections[] = {SystemPara, HotKeyPara, VoltSweepPara, ProgramPara, TestPara};

// Whether the key's value holds numbers written with the file's decimal
// separator (number keys, hot key texts, the number columns of ProgramGrid and
// TestGrid); text keys such as ports, names and measured items do not.
bool isNumberKey(const QString& section, const QString& key);

// Default value texts.
inline constexpr QLatin1String DefaultHotKey{"0V/0A"};
inline constexpr QLatin1String DefaultDecimal{"."};

} // namespace vd::SettingsKeys
