#include "SettingsKeys.h"

#include <algorithm>

namespace vd::SettingsKeys {
namespace {

bool isAnyOf(const QString& key, std::initializer_list<QLatin1String> names)
{
    for (const QLatin1String& name : names) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A grid cell key: one of the prefixes followed by a row number.
bool isRowKey(const QString& key, std::initializer_list<QLatin1String> prefixes)
{
    for (const QLatin1String& prefix : prefixes) {
        if (key.size() <= prefix.size() || !key.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QStringView row = QStringView(key).mid(prefix.size());
        if (std::all_of(row.begin(), row.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
            return true;
    }
    return false;
}

} // namespace

bool isNumberKey(const QString& section, const QString& key)
{
    const QString k = key.trimmed();
    const QString s = section.trimmed();
    if (s.compare(SystemPara, Qt::CaseInsensitive) == 0)
        return isAnyOf(k, {CV_DirectKey, CV_PageUpDown, CV_MouseScroll, CV_MAX, CC_DirectKey, CC_PageUpDown,
                           CC_MouseScroll, CC_MAX});
    if (s.compare(HotKeyPara, Qt::CaseInsensitive) == 0)
        return isRowKey(k, {QLatin1String("HotKey")});
    if (s.compare(VoltSweepPara, Qt::CaseInsensitive) == 0)
        return isAnyOf(k, {VoltSweepStart, VoltSweepStop, VoltSweepStep, VoltSweepDelay});
    if (s.compare(ProgramPara, Qt::CaseInsensitive) == 0)
        return isAnyOf(k, {SetVFrom, SetVTo, SetCFrom, SetCTo, DelayTime}) || isRowKey(k, {QLatin1String("GrdV"), QLatin1String("GrdC"), QLatin1String("GrdW")});
    // Test grid columns 3 (measured item) and 8 (judgement) are words.
    if (s.compare(TestPara, Qt::CaseInsensitive) == 0)
        return isAnyOf(k, {SetVFrom, SetVTo, SetCFrom, SetCTo, DelayTime, MAXFrom, MAXTo, MINFrom, MINTo})
            || isRowKey(k, {QLatin1String("Grd1_"), QLatin1String("Grd2_"), QLatin1String("Grd4_"),
                             QLatin1String("Grd5_"), QLatin1String("Grd6_"), QLatin1String("Grd7_")});
    return false;
}

} // namespace vd::SettingsKeys
