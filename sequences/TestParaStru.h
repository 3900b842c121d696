#pragma once

#include "TestScheme.h"

#include <QString>
#include <QVector>

namespace vd {

// The auto-test page's state as section TestPara of the settings file and of ".Gng" scheme
// files holds it: the step list selections, the batch fields, the database name and the grid.
// Defaults are those of a missing key.
struct TestParaStru
{
    int TestStepTotalIndex = 0;  // number of steps - 1
    int EditStepFromIndex = 0;
    int EditStepToIndex = 0;
    bool CheckSetV = true;
    double SetVFrom = 5.0;
    double SetVTo = 5.0;
    bool CheckSetC = true;
    double SetCFrom = 1.0;
    double SetCTo = 1.0;
    bool CheckDelay = true;
    double DelayTime = 1.0;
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
