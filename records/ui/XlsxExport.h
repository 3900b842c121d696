#pragma once

#include <QString>

namespace vd {

class RecordTableModel;

// The grid as a workbook (Office Open XML, whatever the file is called): one
// sheet with the headers in row 1 and the grid's columns 0..9 below, the key
// column left out. Number texts become numbers shown with the same decimals,
// everything else stays text. The file is replaced only once it is complete.
class XlsxExport
{
public:
    static bool write(const RecordTableModel& grid, const QString& path, const QString& sheetName, QString* error);
};

} // namespace vd
