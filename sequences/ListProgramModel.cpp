#include "ListProgramModel.h"

#include "DecimalSeparators.h"
#include "Helpers.h"
#include "ListLayout.h"
#include "Milliseconds.h"

#include <algorithm>
#include <cmath>

namespace vd {

namespace {
constexpr int kRows = ListLayout::TotalSteps;

bool validRow(int row)
{
    return row >= 1 && row <= kRows;
}

bool textColumn(int column)
{
    return column >= ListProgramModel::FileColumn && column <= ListProgramModel::DelayColumn;
}
} // namespace

ListProgramModel::ListProgramModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_cells(kRows)
{
    setAreaIndex(0);
}

int ListProgramModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kRows;
}

int ListProgramModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ListProgramModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row() + 1;
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return column == StepColumn ? QString::number(row) : cellText(row, column);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case BandRole:
        return ((row - 1) / ListLayout::stepsPerFile(m_areaIndex)) % 2;
    case OutOfRangeRole:
        return outOfRange(row, column);
    default:
        return {};
    }
}

QVariant ListProgramModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return section + 1;
        return {};
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case StepColumn:
        return tr("Step");
    case FileColumn:
        return tr("File No.");
    case VoltageColumn:
        return tr("Volt.(V)");
    case CurrentColumn:
        return tr("Curr.(A)");
    case DelayColumn:
        return tr("Delay(S)");
    default:
        return {};
    }
}

Qt::ItemFlags ListProgramModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() >= VoltageColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ListProgramModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() < VoltageColumn)
        return false;
    setCellText(index.row() + 1, index.column(), normalisedCell(value.toString()));
    return true;
}

void ListProgramModel::setAreaIndex(int areaIndex)
{
    // An index outside the four modes leaves the grouping as it was.
    if (areaIndex < 0 || areaIndex >= ListLayout::AreaModeCount)
        return;
    m_areaIndex = areaIndex;
    const int files = ListLayout::fileCount(areaIndex);
    for (int row = 1; row <= kRows; ++row)
        m_cells[row - 1][0] = QString::number(ListLayout::fileOfRow(row, files));
    emitRowsChanged(1, kRows, 0, ColumnCount - 1);
}

QString ListProgramModel::cellText(int row, int column) const
{
    if (!validRow(row) || !textColumn(column))
        return QString();
    return m_cells[row - 1][size_t(column - 1)];
}

void ListProgramModel::setCellText(int row, int column, const QString& text)
{
    if (!validRow(row) || !textColumn(column))
        return;
    QString& cell = m_cells[row - 1][size_t(column - 1)];
    if (cell == text)
        return;
    cell = text;
    emitRowsChanged(row, row, column, column);
}

void ListProgramModel::setColumnTexts(int column, const QStringList& texts)
{
    if (!textColumn(column))
        return;
    for (int row = 1; row <= kRows; ++row)
        m_cells[row - 1][size_t(column - 1)] = texts.value(row - 1);
    emitRowsChanged(1, kRows, column, column);
}

QStringList ListProgramModel::columnTexts(int column) const
{
    QStringList texts;
    texts.reserve(kRows);
    for (int row = 1; row <= kRows; ++row)
        texts.append(cellText(row, column));
    return texts;
}

ListStep ListProgramModel::step(int row) const
{
    ListStep s;
    if (!validRow(row))
        return s;
    s.volts = cellNumber(cellText(row, VoltageColumn));
    s.amperes = cellNumber(cellText(row, CurrentColumn));
    s.seconds = cellNumber(cellText(row, DelayColumn));
    return s;
}

void ListProgramModel::setMaxima(double cvMax, double ccMax)
{
    m_cvMax = cvMax;
    m_ccMax = ccMax;
    m_haveMaxima = true;
    emitRowsChanged(1, kRows, VoltageColumn, CurrentColumn);
}

bool ListProgramModel::outOfRange(int row, int column) const
{
    if (column < VoltageColumn || column > DelayColumn)
        return false;
    const QString text = cellText(row, column);
    if (text.isEmpty())
        return false;
    const double v = cellNumber(text);
    if (v < 0.0)
        return true;
    if (column == DelayColumn)
        return v > MaxDelaySeconds;
    if (!m_haveMaxima)
        return false;
    return v > (column == VoltageColumn ? m_cvMax : m_ccMax);
}

ListRowCheck ListProgramModel::check(int first, int last) const
{
    const int step = last >= first ? 1 : -1;
    for (int row = first;; row += step) {
        if (validRow(row)) {
            const ListStep s = this->step(row);
            if (s.volts < 0.0)
                return {row, ListRowFault::NegativeValue, s.volts};
            if (s.amperes < 0.0)
                return {row, ListRowFault::NegativeValue, s.amperes};
            if (m_haveMaxima && s.volts > m_cvMax)
                return {row, ListRowFault::VoltageAboveMaximum, s.volts};
            if (m_haveMaxima && s.amperes > m_ccMax)
                return {row, ListRowFault::CurrentAboveMaximum, s.amperes};
            if (s.seconds < 0.0 || s.seconds > MaxDelaySeconds)
                return {row, ListRowFault::DelayOutOfRange, s.seconds};
        }
        if (row == last)
            break;
    }
    return {};
}

void ListProgramModel::batchFill(int from, int to, const Fill& fill)
{
    if (!validRow(from) || !validRow(to))
        return;
    const int span = to - from;
    const int step = to >= from ? 1 : -1;
    auto interpolate = [&](double a, double b, int row) {
        return span != 0 ? a + (b - a) * double(row - from) / double(span) : a;
    };
    for (int row = from;; row += step) {
        auto& cells = m_cells[row - 1];
        if (fill.voltage)
            cells[VoltageColumn - 1] = formatCell(interpolate(fill.voltageFrom, fill.voltageTo, row));
        if (fill.current)
            cells[CurrentColumn - 1] = formatCell(interpolate(fill.currentFrom, fill.currentTo, row));
        if (fill.delay)
            cells[DelayColumn - 1] = formatCell(fill.seconds);
        if (row == to)
            break;
    }
    emitRowsChanged(std::min(from, to), std::max(from, to), VoltageColumn, DelayColumn);
}

void ListProgramModel::batchClear(int from, int to)
{
    if (!validRow(from) || !validRow(to))
        return;
    for (int row = std::min(from, to); row <= std::max(from, to); ++row) {
        for (int column = VoltageColumn; column <= DelayColumn; ++column)
            m_cells[row - 1][size_t(column - 1)].clear();
    }
    emitRowsChanged(std::min(from, to), std::max(from, to), VoltageColumn, DelayColumn);
}

void ListProgramModel::retranslate()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

QString ListProgramModel::formatCell(double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    QString text = FormatWithDot("%.3f", value + 0.0);  // + 0.0: never "-0.000" for a negative zero
    if (text == QLatin1String("-0.000"))
        text = QStringLiteral("0.000");
    const QString separator = DecimalSeparators::system();
    if (separator != QLatin1String("."))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

QString ListProgramModel::normalisedCell(const QString& typed)
{
    return formatCell(cellNumber(typed));
}

double ListProgramModel::cellNumber(const QString& text)
{
    return StrToFloatFromSettings(text, DecimalSeparators::system());
}

int ListProgramModel::milliseconds(double seconds)
{
    return WholeMilliseconds(seconds);
}

void ListProgramModel::emitRowsChanged(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    emit dataChanged(index(firstRow - 1, firstColumn), index(lastRow - 1, lastColumn));
}

} // namespace vd
