#include "CsvExport.h"

#include "RecordTableModel.h"

#include <QSaveFile>

namespace vd {

QChar CsvExport::separatorFor(const QString& decimalSeparator)
{
    return decimalSeparator == QLatin1String(",") ? QLatin1Char(';') : QLatin1Char(',');
}

QString CsvExport::field(const QString& text, QChar separator)
{
    const bool quote = text.contains(separator) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r')) || (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool CsvExport::write(const RecordTableModel& grid, const QString& path, QChar separator, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QString text;
    text.reserve(1 << 16);
    const auto line = [&](auto cell) {
        for (int c = 0; c < RecordTableModel::ExportedColumns; ++c) {
            if (c > 0)
                text += separator;
            text += field(cell(c), separator);
        }
        text += QLatin1String("\r\n");
    };
    QByteArray out("\xEF\xBB\xBF");
    line([](int c) { return RecordTableModel::headerText(c); });
    const int rows = grid.rowCount();
    for (int r = 0; r < rows; ++r) {
        line([&grid, r](int c) { return grid.cellText(r, c); });
        if (text.size() > (1 << 16)) {
            out += text.toUtf8();
            file.write(out);
            out.clear();
            text.clear();
        }
    }
    out += text.toUtf8();
    file.write(out);
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace vd
