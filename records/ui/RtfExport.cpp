#include "RtfExport.h"

#include "RecordTableModel.h"

#include <QSaveFile>

namespace vd {
namespace {

// Twips (1/1440 inch). A4 landscape with 2 cm margins leaves 14570 twips.
constexpr int kPageWidth = 16838;
constexpr int kPageHeight = 11906;
constexpr int kMargin = 1134;
constexpr int kTableWidth = kPageWidth - 2 * kMargin;
// The grid's first two columns, 30 and 120 pixels at 96 dpi.
constexpr int kFixedWidths[2] = {30 * 15, 120 * 15};

QByteArray rowDefinition(bool header)
{
    QByteArray def = "\\trowd\\trgaph57\\trqc";
    if (header)
        def += "\\trhdr";
    const int columns = RecordTableModel::ExportedColumns;
    const int rest = (kTableWidth - kFixedWidths[0] - kFixedWidths[1]) / (columns - 2);
    int right = 0;
    for (int c = 0; c < columns; ++c) {
        right += c < 2 ? kFixedWidths[c] : rest;
        def += "\\clvertalc\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
               "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
        if (header)
            def += "\\clcbpat2";
        def += "\\cellx" + QByteArray::number(right);
    }
    return def + '\n';
}

} // namespace

QByteArray RtfExport::escape(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u < 0x20) {
            out += ' ';
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // \uN takes a signed 16-bit number; '?' is what readers without
            // Unicode show (\uc1: one fallback character).
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

bool RtfExport::write(const RecordTableModel& grid, const QString& path, const QString& title, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray out;
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
           "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil\\fcharset134 SimSun;}}\n"
           "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green204\\blue0;}\n";
    out += "\\paperw" + QByteArray::number(kPageWidth) + "\\paperh" + QByteArray::number(kPageHeight)
        + "\\margl" + QByteArray::number(kMargin) + "\\margr" + QByteArray::number(kMargin) + "\\margt"
        + QByteArray::number(kMargin) + "\\margb" + QByteArray::number(kMargin) + "\\landscape\n";
    out += "\\pard\\plain\\qc\\f0\\b\\fs36 " + escape(title) + "\\par\n\\pard\\plain\\f0\\fs20\\par\n";

    const QByteArray headerDef = rowDefinition(true);
    const QByteArray rowDef = rowDefinition(false);
    out += headerDef;
    for (int c = 0; c < RecordTableModel::ExportedColumns; ++c)
        out += "\\pard\\plain\\intbl\\qc\\f0\\fs18\\b " + escape(RecordTableModel::headerText(c)) + "\\cell\n";
    out += "\\row\n";
    const int rows = grid.rowCount();
    for (int r = 0; r < rows; ++r) {
        out += rowDef;
        for (int c = 0; c < RecordTableModel::ExportedColumns; ++c)
            out += "\\pard\\plain\\intbl\\qc\\f0\\fs18 " + escape(grid.cellText(r, c)) + "\\cell\n";
        out += "\\row\n";
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    out += "\\pard\\par\n}\n";
    file.write(out);
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace vd
