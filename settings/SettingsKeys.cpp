#include "SettingsKeys.h"

#include <algorithm>

namespace vd::SettingsKeys {
namespace {

template <typename Names>
bool isAnyOf(const QString& key, const Names& names)
{
    return std::any_of(std::begin(names), std::end(names),
                       [&](const QLatin1String& name) { return key.compare(name, Qt::CaseInsensitive) == 0; });
}

bool isAnyOf(const QString& key, std::initializer_list<QLatin1String> names)
{
    return isAnyOf<std::initializer_list<QLatin1String>>(key, names);
}

// A cell key: the prefix followed by a row number.
bool isRowKey(const QString& key, QLatin1String prefix)
{
    if (key.size() <= prefix.size() || !key.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    const QStringView row = QStringView(key).mid(prefix.size());
    return std::all_of(row.begin(), row.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

template <typename Columns>
bool isNumberCellKey(const QString& key, const Columns& columns)
{
    return std::any_of(std::begin(columns), std::end(columns),
                       [&](const GridColumn& column) { return column.number && isRowKey(key, column.prefix); });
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
        return isRowKey(k, QLatin1String("HotKey"));
    if (s.compare(VoltSweepPara, Qt::CaseInsensitive) == 0)
        return isAnyOf(k, {VoltSweepStart, VoltSweepStop, VoltSweepStep, VoltSweepDelay});
    if (s.compare(ProgramPara, Qt::CaseInsensitive) == 0)
        return isAnyOf(k, BatchNumberKeys) || isNumberCellKey(k, ProgramGrid);
    if (s.compare(TestPara, Qt::CaseInsensitive) == 0)
        return isAnyOf(k, BatchNumberKeys) || isAnyOf(k, TestLimitKeys) || isNumberCellKey(k, TestGrid);
    return false;
}

} // namespace vd::SettingsKeys
