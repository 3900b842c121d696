#pragma once

#include "BatchParaStru.h"
#include "TestScheme.h"

#include <QString>
#include <QVector>

namespace vd {

// The auto-test page's state as section TestPara of the settings file and of ".Gng" scheme
// files holds it: the step list selections, the batch fields (the base, written after
// EditStepToIndex), the measured item and limit batch fields, the database name and the grid.
// Defaults are those of a missing key.
struct TestParaStru : BatchParaStru
{
    int TestStepTotalIndex = 0;  // number of steps - 1
    int EditStepFromIndex = 0;
    int EditStepToIndex = 0;
    bool CheckTestType = true;
    int TestTypeIndex = 0;
    bool CheckMAX = true;
    double MAXFrom = 1.0;
    double MAXTo = 1.0;
    bool CheckMIN = true;
    double MINFrom = 0.0;
    double MINTo = 0.0;
    QString TestDBName = QStringLiteral("GoNG");
    // Steps 1..n. Written: every column of every step. Read: the steps the file's total names
    // (never more than 200), with columns 1, 2, 3, 5, 6 and 7 only; readings and verdicts are
    // not restored.
    QVector<TestStep> Grd;
};

} // namespace vd
