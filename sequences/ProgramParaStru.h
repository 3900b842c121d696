#pragma once
#include "BatchParaStru.h"

#include <QString>
#include <QStringList>

namespace vd {

// The list-program page as the settings section `ProgramPara` keeps it; filled by the reader
// before it is applied to the page. The page's controls, not this record, are the live state.
// The batch fields (the base) are written after EditStepToIndex.
struct ProgramParaStru : BatchParaStru {
    int ListAreaIndex = 0;
    int EditFileNumIndex = 0;
    int EditStepFromIndex = 0;
    int EditStepToIndex = 0;
    int RunListModeIndex = 0;
    int RunFileNumIndex = 0;
    int RunFileStepCountIndex = 199;
    // Columns 1 to 4 of grid rows 1 to 200 (index 0 is row 1).
    QStringList GrdFileNumStr;
    QStringList GrdV;
    QStringList GrdC;
    QStringList GrdW;
};

} // namespace vd
