#pragma once

#include "TestRecord.h"

#include <QAbstractTableModel>
#include <QVector>

namespace vd {

// The record grid `AdvStringGrid1`: column 0 the running number in list
// order, 1..9 the stored texts, 10 the key (hidden, used for deleting), 11
// the station (shown for the record server). Read only; cells are produced on
// demand from the records held. A listing given in pages says whether more
// follow; the view's scrolling asks for them (moreWanted).
class RecordTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 12;
    static constexpr int KeyColumn = 10;
    static constexpr int StationColumn = 11;
    static constexpr int ExportedColumns = 10;  // everything but the key

    explicit RecordTableModel(QObject* parent = nullptr);

    // more: the listing goes on beyond these records.
    void setRecords(QVector<StoredRecord> records, bool more = false);
    void appendRecords(QVector<StoredRecord> records, bool more);
    bool hasMore() const { return m_more; }
    void clear();
    const QVector<StoredRecord>& records() const { return m_records; }
    QVector<qint64> keys() const;

    // Header of a column in the current language (column 10: empty).
    static QString headerText(int column);
    QString cellText(int row, int column) const;
    // Headers follow a language change.
    void retranslate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    void moreWanted();

private:
    QVector<StoredRecord> m_records;
    bool m_more = false;
    bool m_fetching = false;
};

} // namespace vd
