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

// ProgramPara and TestPara: the keys that hold numbers. Grid cells are keys
// of a prefix followed by the row number (GrdV1, Grd5_12, ...).
inline constexpr QLatin1String SetVFrom{"SetVFrom"};
inline constexpr QLatin1String SetVTo{"SetVTo"};
inline constexpr QLatin1String SetCFrom{"SetCFrom"};
inline constexpr QLatin1String SetCTo{"SetCTo"};
inline constexpr QLatin1String DelayTime{"DelayTime"};
inline constexpr QLatin1String MAXFrom{"MAXFrom"};
inline constexpr QLatin1String MAXTo{"MAXTo"};
inline constexpr QLatin1String MINFrom{"MINFrom"};
inline constexpr QLatin1String MINTo{"MINTo"};

// The sections whose numbers PreSysDecimal describes.
inline constexpr QLatin1String NumberSections[] = {SystemPara, HotKeyPara, VoltSweepPara, ProgramPara, TestPara};

// Whether the key's value holds numbers written with the file's decimal
// separator (Number keys, hot key texts, the number columns of the list and
// test grids); text keys such as ports, names and measured items do not.
bool isNumberKey(const QString& section, const QString& key);

// Default value texts.
inline constexpr QLatin1String DefaultHotKey{"0V/0A"};
inline constexpr QLatin1String DefaultDecimal{"."};

} // namespace vd::SettingsKeys
