#pragma once

#include <QString>

namespace vd {

class RecordTableModel;

// The grid as a word-processor document (RTF, which word processors open
// whatever the file is called): landscape A4, a centred bold 18-point title,
// then a framed table of the headers and the grid's columns 0..9 (the key
// column left out), the first two columns at fixed widths, the header row
// repeated on every page. Written atomically.
class RtfExport
{
public:
    static bool write(const RecordTableModel& grid, const QString& path, const QString& title, QString* error);
    // RTF text of plain text: control characters escaped, non-ASCII as \uN?.
    static QByteArray escape(const QString& text);
};

} // namespace vd
