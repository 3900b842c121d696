#include "TestSchemeFile.h"

#include "RecordDatabase.h"
#include "TestParaFile.h"

#include <QDir>
#include <algorithm>

namespace vd {

TestScheme TestSchemeFile::fromTestPara(const TestParaStru& para)
{
    TestScheme scheme;
    scheme.steps = para.Grd;
    scheme.databaseName = RecordDatabase::normalizedName(para.TestDBName);
    return scheme;
}

bool TestSchemeFile::isBlank(const TestStep& step)
{
    for (int column : {TestStep::SetVoltage, TestStep::SetCurrent, TestStep::MeasuredItem, TestStep::MaxValue,
                       TestStep::MinValue, TestStep::Delay}) {
        if (!step.cell(column).trimmed().isEmpty())
            return false;
    }
    return true;
}

QString TestSchemeFile::noStepsText(const QString& path)
{
    return tr("The auto test scheme %1 has no step to run.").arg(QDir::toNativeSeparators(path));
}

bool TestSchemeFile::read(const QString& path, TestScheme* scheme, QString* error)
{
    TestParaStru para;
    if (!TestParaFile::openScheme(path, &para, error))
        return false;
    // A section with nothing in it would still read as one step of 0 V and 0 A.
    if (std::all_of(para.Grd.cbegin(), para.Grd.cend(), isBlank)) {
        if (error)
            *error = noStepsText(path);
        return false;
    }
    *scheme = fromTestPara(para);
    return true;
}

} // namespace vd
