#include "TestParaFile.h"

#include "BatchParaFile.h"
#include "Helpers.h"
#include "DecimalSeparators.h"
#include "RecordDatabase.h"
#include "SettingsKeys.h"

#include <QDir>
#include <QFileInfo>

#include <iterator>

namespace vd {

namespace K = SettingsKeys;

namespace {
// The keys of section TestPara that only the auto-test page has.
const QLatin1String kTestStepTotalIndex{"TestStepTotalIndex"};
const QLatin1String kEditStepFromIndex{"EditStepFromIndex"};
const QLatin1String kEditStepToIndex{"EditStepToIndex"};
const QLatin1String kCheckTestType{"CheckTestType"};
const QLatin1String kTestTypeIndex{"TestTypeIndex"};
const QLatin1String kCheckMAX{"CheckMAX"};
const QLatin1String kCheckMIN{"CheckMIN"};
const QLatin1String kTestDBName{"TestDBName"};

// A full scheme with stale rows is a few tens of kilobytes; anything far larger is no scheme.
constexpr qint64 kLargestSchemeFile = 4 * 1024 * 1024;

static_assert(std::size(K::TestGrid) == TestStep::ColumnCount, "one stored column per grid column");

const K::GridColumn& stored(int column)
{
    return K::TestGrid[column - 1];
}

bool readFlag(const IniFile& ini, const QString& key)
{
    return BatchParaFile::readFlag(ini, K::TestPara, key);
}
} // namespace

QList<QPair<QString, QString>> TestParaFile::keyValues(const TestParaStru& p)
{
    QList<QPair<QString, QString>> kv{
        {kTestStepTotalIndex, QString::number(p.TestStepTotalIndex)},
        {kEditStepFromIndex, QString::number(p.EditStepFromIndex)},
        {kEditStepToIndex, QString::number(p.EditStepToIndex)},
    };
    kv += BatchParaFile::keyValues(p);
    kv += QList<QPair<QString, QString>>{
        {kCheckTestType, BatchParaFile::flagText(p.CheckTestType)},
        {kTestTypeIndex, QString::number(p.TestTypeIndex)},
        {kCheckMAX, BatchParaFile::flagText(p.CheckMAX)},
        {K::MAXFrom, FloatToStrGeneral(p.MAXFrom)},
        {K::MAXTo, FloatToStrGeneral(p.MAXTo)},
        {kCheckMIN, BatchParaFile::flagText(p.CheckMIN)},
        {K::MINFrom, FloatToStrGeneral(p.MINFrom)},
        {K::MINTo, FloatToStrGeneral(p.MINTo)},
        {kTestDBName, IniFile::limitedValue(p.TestDBName.trimmed())},
    };
    for (int n = 1; n <= p.Grd.size(); ++n) {
        const TestStep& step = p.Grd.at(n - 1);
        for (int column = 1; column <= TestStep::ColumnCount; ++column)
            kv.append({stored(column).key(n), IniFile::limitedValue(step.cell(column))});
    }
    return kv;
}

QList<IniFile::Update> TestParaFile::updates(const TestParaStru& para)
{
    QList<IniFile::Update> out;
    for (const auto& [key, value] : keyValues(para))
        out.append({K::TestPara, key, value});
    return out;
}

TestParaStru TestParaFile::read(const IniFile& ini)
{
    const IniFile::Snapshot snapshot(ini);
    const QString s = K::TestPara;
    TestParaStru p;
    p.TestStepTotalIndex = ini.readInt(s, kTestStepTotalIndex, 0);
    p.EditStepFromIndex = ini.readInt(s, kEditStepFromIndex, 0);
    p.EditStepToIndex = ini.readInt(s, kEditStepToIndex, 0);
    BatchParaFile::read(ini, s, &p);
    p.CheckTestType = readFlag(ini, kCheckTestType);
    p.TestTypeIndex = ini.readInt(s, kTestTypeIndex, 0);
    p.CheckMAX = readFlag(ini, kCheckMAX);
    p.MAXFrom = ini.readNumber(s, K::MAXFrom, QStringLiteral("1"));
    p.MAXTo = ini.readNumber(s, K::MAXTo, QStringLiteral("1"));
    p.CheckMIN = readFlag(ini, kCheckMIN);
    p.MINFrom = ini.readNumber(s, K::MINFrom, QStringLiteral("0"));
    p.MINTo = ini.readNumber(s, K::MINTo, QStringLiteral("0"));
    p.TestDBName = RecordDatabase::normalizedName(ini.readString(s, kTestDBName, QStringLiteral("GoNG")));

    // A total outside the list names no more rows than the grid can hold; counted
    // wide, so the largest index a file can name does not wrap round.
    const int rows = int(qBound(qint64(0), qint64(p.TestStepTotalIndex) + 1, qint64(TestScheme::MaxSteps)));
    const QString separator = DecimalSeparators::system();
    p.Grd.resize(rows);
    for (int n = 1; n <= rows; ++n) {
        TestStep& step = p.Grd[n - 1];
        for (int column = 1; column <= TestStep::ColumnCount; ++column) {
            if (column == TestStep::ActualValue || column == TestStep::Verdict)
                continue;  // a run's results, not part of the scheme
            const QString text = ini.readString(s, stored(column).key(n), QString());
            // Shown with the system's separator, whichever the file was written with.
            step.cell(column) = stored(column).number ? WithDecimalSeparator(text, separator) : text;
        }
    }
    return p;
}

QString TestParaFile::schemeFileName(const QString& chosen)
{
    const QFileInfo info(chosen);
    if (chosen.isEmpty() || !info.suffix().isEmpty())
        return chosen;
    return chosen + QStringLiteral(".Gng");
}

QString TestParaFile::notSchemeText(const QString& path)
{
    return tr("File error: %1 is not an auto test scheme, nothing was changed.").arg(QDir::toNativeSeparators(path));
}

bool TestParaFile::saveScheme(const QString& path, const TestParaStru& para, QString* error)
{
    IniFile ini(path);
    if (ini.writeStrings(K::TestPara, keyValues(para)))
        return true;
    if (error)
        *error = tr("File error, save failed!") + QLatin1Char('\n') + QDir::toNativeSeparators(path)
            + QStringLiteral(": ") + ini.lastError();
    return false;
}

bool TestParaFile::openScheme(const QString& path, TestParaStru* para, QString* error)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        if (error)
            *error = tr("The file %1 does not exist.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (!info.isReadable()) {
        if (error)
            *error = tr("Cannot read the file %1.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (info.size() > kLargestSchemeFile) {
        if (error)
            *error = notSchemeText(path);
        return false;
    }
    IniFile ini(path);
    const IniFile::Snapshot snapshot(ini);  // the test for the section and the read: one file
    if (!ini.hasSection(K::TestPara)) {
        if (error)
            *error = notSchemeText(path);
        return false;
    }
    *para = read(ini);
    return true;
}

} // namespace vd
