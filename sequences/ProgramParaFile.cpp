#include "ProgramParaFile.h"

#include "BatchParaFile.h"
#include "DecimalSeparators.h"
#include "Helpers.h"
#include "ListLayout.h"
#include "SettingsKeys.h"

#include <iterator>

namespace vd {

namespace {
namespace K = SettingsKeys;

// Keys of this section only; the batch keys are BatchParaFile's.
constexpr QLatin1String kListAreaIndex{"ListAreaIndex"};
constexpr QLatin1String kEditFileNumIndex{"EditFileNumIndex"};
constexpr QLatin1String kEditStepFromIndex{"EditStepFromIndex"};
constexpr QLatin1String kEditStepToIndex{"EditStepToIndex"};
constexpr QLatin1String kRunListModeIndex{"RunListModeIndex"};
constexpr QLatin1String kRunFileNumIndex{"RunFileNumIndex"};
constexpr QLatin1String kRunFileStepCountIndex{"RunFileStepCountIndex"};

constexpr int kGridColumns = int(std::size(K::ProgramGrid));
} // namespace

ProgramParaStru ProgramParaFile::read(const IniFile& ini)
{
    const IniFile::Snapshot snapshot(ini);
    const QString s = K::ProgramPara;
    ProgramParaStru p;
    p.ListAreaIndex = ini.readInt(s, kListAreaIndex, 0);
    p.EditFileNumIndex = ini.readInt(s, kEditFileNumIndex, 0);
    p.EditStepFromIndex = ini.readInt(s, kEditStepFromIndex, 0);
    p.EditStepToIndex = ini.readInt(s, kEditStepToIndex, 0);
    BatchParaFile::read(ini, s, &p);
    p.RunListModeIndex = ini.readInt(s, kRunListModeIndex, 0);
    p.RunFileNumIndex = ini.readInt(s, kRunFileNumIndex, 0);
    p.RunFileStepCountIndex = ini.readInt(s, kRunFileStepCountIndex, 199);

    const QString separator = DecimalSeparators::system();
    QStringList* columns[kGridColumns] = {&p.GrdFileNumStr, &p.GrdV, &p.GrdC, &p.GrdW};
    for (QStringList* c : columns)
        c->reserve(ListLayout::TotalSteps);
    for (int row = 1; row <= ListLayout::TotalSteps; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            const K::GridColumn& stored = K::ProgramGrid[column];
            const QString text = ini.readString(s, stored.key(row), QString());
            // The grid shows numbers with the system's separator; cells are never grouped.
            columns[column]->append(stored.number ? WithDecimalSeparator(text, separator) : text);
        }
    }
    return p;
}

QList<IniFile::Update> ProgramParaFile::updates(const ProgramParaStru& p)
{
    const QString s = K::ProgramPara;
    QList<IniFile::Update> u;
    u.reserve(15 + kGridColumns * ListLayout::TotalSteps);
    u.append({s, kListAreaIndex, QString::number(p.ListAreaIndex)});
    u.append({s, kEditFileNumIndex, QString::number(p.EditFileNumIndex)});
    u.append({s, kEditStepFromIndex, QString::number(p.EditStepFromIndex)});
    u.append({s, kEditStepToIndex, QString::number(p.EditStepToIndex)});
    for (const auto& [key, value] : BatchParaFile::keyValues(p))
        u.append({s, key, value});
    u.append({s, kRunListModeIndex, QString::number(p.RunListModeIndex)});
    u.append({s, kRunFileNumIndex, QString::number(p.RunFileNumIndex)});
    u.append({s, kRunFileStepCountIndex, QString::number(p.RunFileStepCountIndex)});
    const QStringList* columns[kGridColumns] = {&p.GrdFileNumStr, &p.GrdV, &p.GrdC, &p.GrdW};
    for (int row = 1; row <= ListLayout::TotalSteps; ++row) {
        for (int column = 0; column < kGridColumns; ++column)
            u.append({s, K::ProgramGrid[column].key(row), IniFile::limitedValue(columns[column]->value(row - 1))});
    }
    return u;
}

} // namespace vd
