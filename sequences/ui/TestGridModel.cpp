#include "TestGridModel.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

namespace vd {

namespace {
bool isTyped(int column)
{
    return column == TestStep::SetVoltage || column == TestStep::SetCurrent || column == TestStep::MaxValue
        || column == TestStep::MinValue || column == TestStep::Delay;
}

// From + (To − From) × (c − F) / (L − F) in extended precision: step F gets From, step L gets To.
double interpolated(double from, double to, int c, int first, int last)
{
    if (first == last)
        return from;
    const long double f = from;
    return double(f + (static_cast<long double>(to) - f) * (c - first) / (last - first));
}
} // namespace

TestGridModel::TestGridModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_steps(1)
{
}

int TestGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_steps.size());
}

int TestGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TestGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_steps.size())
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return column == 0 ? QString::number(index.row() + 1) : m_steps.at(index.row()).cell(column);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        // The step column is a fixed column, drawn like the header.
        return column == 0 ? QVariant(QBrush(QColor(52, 62, 76))) : QVariant();
    case Qt::ForegroundRole:
        if (column == TestStep::Verdict) {
            const QString& v = m_steps.at(index.row()).cell(column);
            if (v == QLatin1String("Pass"))
                return QBrush(QColor(90, 220, 120));
            if (v == QLatin1String("NoPass"))
                return QBrush(QColor(255, 110, 100));
        }
        return {};
    default:
        return {};
    }
}

bool TestGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !isTyped(index.column()))
        return false;
    setCell(index.row(), index.column(), normalizedNumber(value.toString().left(MaxEditLength)));
    return true;
}

Qt::ItemFlags TestGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isTyped(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TestGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0: return tr("Step");
    case 1: return tr("Volt. Set");
    case 2: return tr("Curr. Set");
    case 3: return tr("Meas. Item");
    case 4: return tr("Actual Value");
    case 5: return tr("Max Value");
    case 6: return tr("Min Value");
    case 7: return tr("Delay(S)");
    case 8: return tr("Pass");
    default: return {};
    }
}

void TestGridModel::retranslate()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

QString TestGridModel::normalizedNumber(const QString& typed)
{
    return TestStep::numberText(TestStep::number(typed), 3);
}

void TestGridModel::setStepCount(int count)
{
    count = std::clamp(count, 1, int(TestScheme::MaxSteps));
    const int old = int(m_steps.size());
    if (count > old) {
        beginInsertRows({}, old, count - 1);
        m_steps.resize(count);  // new steps are empty
        endInsertRows();
    } else if (count < old) {
        beginRemoveRows({}, count, old - 1);
        m_steps.resize(count);
        endRemoveRows();
    }
}

void TestGridModel::setCell(int row, int column, const QString& text)
{
    if (row < 0 || row >= m_steps.size() || column < 1 || column > TestStep::ColumnCount)
        return;
    QString& cell = m_steps[row].cell(column);
    if (cell == text)
        return;
    cell = text;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
}

bool TestGridModel::appendStep()
{
    if (m_steps.size() >= TestScheme::MaxSteps)
        return false;
    setStepCount(int(m_steps.size()) + 1);
    return true;
}

bool TestGridModel::insertStep(int row)
{
    if (m_steps.size() >= TestScheme::MaxSteps || row < 0 || row >= m_steps.size())
        return false;
    // Old steps row..N move down one with every column; step `row` becomes empty.
    beginInsertRows({}, row, row);
    m_steps.insert(row, TestStep{});
    endInsertRows();
    // Step numbers below changed.
    emit dataChanged(index(row, 0), index(int(m_steps.size()) - 1, 0));
    return true;
}

void TestGridModel::deleteStep(int row)
{
    if (row < 0 || row >= m_steps.size())
        return;
    if (m_steps.size() == 1) {
        m_steps[0] = TestStep{};
        emit dataChanged(index(0, 0), index(0, ColumnCount - 1));
        return;
    }
    beginRemoveRows({}, row, row);
    m_steps.removeAt(row);
    endRemoveRows();
    if (row < m_steps.size())
        emit dataChanged(index(row, 0), index(int(m_steps.size()) - 1, 0));
}

void TestGridModel::batchFill(int from, int to, const BatchFill& f)
{
    const int n = int(m_steps.size());
    if (from < 0 || to < 0 || from >= n || to >= n)
        return;
    const int direction = to >= from ? 1 : -1;
    for (int c = from;; c += direction) {
        TestStep& s = m_steps[c];
        if (f.setVoltage)
            s.cell(TestStep::SetVoltage) = TestStep::numberText(interpolated(f.voltageFrom, f.voltageTo, c, from, to), 3);
        if (f.setCurrent)
            s.cell(TestStep::SetCurrent) = TestStep::numberText(interpolated(f.currentFrom, f.currentTo, c, from, to), 3);
        if (f.setItem)
            s.cell(TestStep::MeasuredItem) = f.item;
        if (f.setMax)
            s.cell(TestStep::MaxValue) = TestStep::numberText(interpolated(f.maxFrom, f.maxTo, c, from, to), 3);
        if (f.setMin)
            s.cell(TestStep::MinValue) = TestStep::numberText(interpolated(f.minFrom, f.minTo, c, from, to), 3);
        if (f.setDelay)
            s.cell(TestStep::Delay) = TestStep::numberText(f.delay, 3);
        if (c == to)
            break;
    }
    emit dataChanged(index(std::min(from, to), 1), index(std::max(from, to), ColumnCount - 1));
}

void TestGridModel::batchClear(int from, int to)
{
    const int n = int(m_steps.size());
    if (from < 0 || to < 0 || from >= n || to >= n)
        return;
    for (int c = std::min(from, to); c <= std::max(from, to); ++c)
        m_steps[c] = TestStep{};
    emit dataChanged(index(std::min(from, to), 1), index(std::max(from, to), ColumnCount - 1));
}

void TestGridModel::clearResults()
{
    for (TestStep& s : m_steps) {
        s.cell(TestStep::ActualValue).clear();
        s.cell(TestStep::Verdict).clear();
    }
    if (!m_steps.isEmpty())
        emit dataChanged(index(0, TestStep::ActualValue), index(int(m_steps.size()) - 1, TestStep::Verdict));
}

} // namespace vd
