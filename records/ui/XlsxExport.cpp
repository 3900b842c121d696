#include "XlsxExport.h"

#include "RecordTableModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <xlsxwriter.h>

namespace vd {
namespace {

// "12.500", "-0.0300", "7", also with a decimal comma: the forms the records
// hold. Returns the number of decimals, or -1 when the text is not one.
int numberDecimals(const QString& text, double* value)
{
    const int n = int(text.size());
    int i = 0;
    if (i < n && text.at(i) == QLatin1Char('-'))
        ++i;
    const int digitsStart = i;
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128)
        ++i;
    if (i == digitsStart)
        return -1;
    int decimals = 0;
    if (i < n && (text.at(i) == QLatin1Char('.') || text.at(i) == QLatin1Char(','))) {
        const int fractionStart = ++i;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128)
            ++i;
        decimals = i - fractionStart;
        if (decimals == 0 || decimals > 10)
            return -1;
    }
    if (i != n)
        return -1;
    QString plain = text;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    *value = plain.toDouble(&ok);
    return ok ? decimals : -1;
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool XlsxExport::write(const RecordTableModel& grid, const QString& path, const QString& sheetName, QString* error)
{
    // The library writes to a file name of its own; it gets a scratch file in
    // the target folder, and the target is replaced from it in one step.
    QTemporaryFile scratch(QDir(QFileInfo(path).absolutePath()).filePath(QStringLiteral(".AutoTest-XXXXXX.xlsx")));
    if (!scratch.open())
        return fail(error, scratch.errorString());
    scratch.close();

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go to disk as they are written
    const QByteArray scratchName = QFile::encodeName(scratch.fileName());
    lxw_workbook* workbook = workbook_new_opt(scratchName.constData(), &options);
    if (!workbook)
        return fail(error, QStringLiteral("cannot create %1").arg(scratch.fileName()));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.toUtf8().constData());
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(header);
    lxw_format* text = workbook_add_format(workbook);
    format_set_align(text, LXW_ALIGN_CENTER);
    lxw_format* numbers[11];
    for (int d = 0; d <= 10; ++d) {
        numbers[d] = workbook_add_format(workbook);
        format_set_align(numbers[d], LXW_ALIGN_CENTER);
        const QByteArray pattern = d == 0 ? QByteArray("0") : QByteArray("0.") + QByteArray(d, '0');
        format_set_num_format(numbers[d], pattern.constData());
    }

    lxw_error result = LXW_NO_ERROR;
    if (!sheet)
        result = LXW_ERROR_PARAMETER_VALIDATION;
    if (result == LXW_NO_ERROR) {
        worksheet_set_column(sheet, 0, 0, 6, nullptr);
        worksheet_set_column(sheet, 1, 1, 20, nullptr);
        worksheet_set_column(sheet, 2, RecordTableModel::ExportedColumns - 1, 12, nullptr);
    }
    for (int c = 0; c < RecordTableModel::ExportedColumns && result == LXW_NO_ERROR; ++c)
        result = worksheet_write_string(sheet, 0, lxw_col_t(c), RecordTableModel::headerText(c).toUtf8().constData(),
                                        header);
    const int rows = grid.rowCount();
    for (int r = 0; r < rows && result == LXW_NO_ERROR; ++r) {
        for (int c = 0; c < RecordTableModel::ExportedColumns && result == LXW_NO_ERROR; ++c) {
            const QString cell = grid.cellText(r, c);
            double value = 0;
            const int decimals = c == 1 ? -1 : numberDecimals(cell, &value);
            if (decimals >= 0)
                result = worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), value, numbers[decimals]);
            else if (!cell.isEmpty())
                result = worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), cell.toUtf8().constData(), text);
        }
    }
    const lxw_error closed = workbook_close(workbook);
    if (result == LXW_NO_ERROR)
        result = closed;
    if (result != LXW_NO_ERROR)
        return fail(error, QString::fromUtf8(lxw_strerror(result)));

    QFile built(scratch.fileName());
    QSaveFile target(path);
    if (!built.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
        return fail(error, built.isOpen() ? target.errorString() : built.errorString());
    while (!built.atEnd()) {
        const QByteArray chunk = built.read(1 << 20);
        if (chunk.isEmpty() || target.write(chunk) != chunk.size())
            return fail(error, target.errorString());
    }
    if (!target.commit())
        return fail(error, target.errorString());
    return true;
}

} // namespace vd
