#pragma once

#include "TestRecord.h"

#include <QHash>
#include <QStringList>
#include <QVector>
#include <map>

namespace vd {

// The report's cross-tab: one row level (the row number), one column level
// (a column name), one cell level (a text). Columns keep the order in which
// they first receive a value; rows are ordered by their number.
class ReportCrossTab
{
public:
    void add(int row, const QString& column, const QString& text);

    const QStringList& columns() const { return m_columns; }
    int rowCount() const { return int(m_rows.size()); }
    QVector<int> rowNumbers() const;
    // Rows in order, each with one text per column (empty where none came).
    QVector<QStringList> table() const;

    // The report's fill, walking the listed records in list order (newest
    // first): a group line with the date-time whenever the run changes (the
    // record server's run id; for the record files, the date-time), then each
    // record numbered within its group, with its station (server records) and
    // every column from position 2 on under its column name, except Delay. So
    // a continuous run forms one group and single steps one group each.
    static ReportCrossTab fromRecords(const QVector<StoredRecord>& records);
    static QString dateTimeColumn();  // "DateTime"
    static QString stationColumn();   // "Station"

private:
    QStringList m_columns;
    QHash<QString, int> m_columnIndex;
    std::map<int, QStringList> m_rows;
};

} // namespace vd
