#include "RecordTableModel.h"

namespace vd {

RecordTableModel::RecordTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void RecordTableModel::setRecords(QVector<StoredRecord> records, bool more)
{
    beginResetModel();
    m_records = std::move(records);
    m_more = more;
    m_fetching = false;
    endResetModel();
}

void RecordTableModel::appendRecords(QVector<StoredRecord> records, bool more)
{
    m_fetching = false;
    m_more = more;
    if (records.isEmpty())
        return;
    beginInsertRows({}, int(m_records.size()), int(m_records.size() + records.size()) - 1);
    m_records += records;
    endInsertRows();
}

bool RecordTableModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_more && !m_fetching;
}

void RecordTableModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    m_fetching = true;
    emit moreWanted();
}

void RecordTableModel::clear()
{
    setRecords({});
}

QVector<qint64> RecordTableModel::keys() const
{
    QVector<qint64> keys;
    keys.reserve(m_records.size());
    for (const StoredRecord& r : m_records)
        keys.append(r.AUTOINC);
    return keys;
}

QString RecordTableModel::headerText(int column)
{
    switch (column) {
    case 0: return tr("No.");
    case 1: return tr("DateTime");
    case 2: return tr("Voltage Setting");
    case 3: return tr("Current Setting");
    case 4: return tr("Meas. Item");
    case 5: return tr("Actual Value");
    case 6: return tr("Max");
    case 7: return tr("Min");
    case 8: return tr("Delay(S)");
    case 9: return tr("Pass");
    case StationColumn: return tr("Station");
    default: return {};
    }
}

QString RecordTableModel::cellText(int row, int column) const
{
    if (row < 0 || row >= m_records.size())
        return {};
    if (column == 0)
        return QString::number(row + 1);
    if (column == StationColumn)
        return m_records.at(row).Station;
    // Grid columns 1..10 are table positions 1..9 and then the key (0).
    return m_records.at(row).text(column == KeyColumn ? 0 : column);
}

void RecordTableModel::retranslate()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int RecordTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int RecordTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return headerText(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter | Qt::TextWordWrap);
    return {};
}

Qt::ItemFlags RecordTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace vd
