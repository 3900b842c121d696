#pragma once

#include <QString>

namespace vd {

class RecordTableModel;

// The grid as comma-separated text for spreadsheets: UTF-8 with a byte order
// mark (so spreadsheet programs read Chinese headers correctly), the headers
// and the grid's columns 0..9, CR LF line ends. Where numbers are written
// with a decimal comma the fields are separated by ";", else by ",".
// Written atomically.
class CsvExport
{
public:
    static QChar separatorFor(const QString& decimalSeparator);
    static bool write(const RecordTableModel& grid, const QString& path, QChar separator, QString* error);
    static QString field(const QString& text, QChar separator);
};

} // namespace vd
