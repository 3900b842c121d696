#include "ReportCrossTab.h"

#include "RecordSchema.h"

namespace vd {

QString ReportCrossTab::dateTimeColumn()
{
    return QStringLiteral("DateTime");
}

QString ReportCrossTab::stationColumn()
{
    return QStringLiteral("Station");
}

void ReportCrossTab::add(int row, const QString& column, const QString& text)
{
    auto found = m_columnIndex.constFind(column);
    int index = 0;
    if (found == m_columnIndex.cend()) {
        index = int(m_columns.size());
        m_columns.append(column);
        m_columnIndex.insert(column, index);
    } else {
        index = found.value();
    }
    QStringList& cells = m_rows[row];
    while (cells.size() <= index)
        cells.append(QString());
    cells[index] = text;
}

QVector<int> ReportCrossTab::rowNumbers() const
{
    QVector<int> numbers;
    numbers.reserve(int(m_rows.size()));
    for (const auto& entry : m_rows)
        numbers.append(entry.first);
    return numbers;
}

QVector<QStringList> ReportCrossTab::table() const
{
    QVector<QStringList> rows;
    rows.reserve(int(m_rows.size()));
    for (const auto& entry : m_rows) {
        QStringList cells = entry.second;
        while (cells.size() < m_columns.size())
            cells.append(QString());
        rows.append(cells);
    }
    return rows;
}

ReportCrossTab ReportCrossTab::fromRecords(const QVector<StoredRecord>& records)
{
    const QStringList names = RecordSchema::columnNames();
    const QString dateTime = dateTimeColumn();
    const QString station = stationColumn();
    ReportCrossTab tab;
    QString previous;
    bool first = true;
    int row = 0;
    int number = 0;
    for (const StoredRecord& record : records) {
        // A run of the record server is one group, whatever its date-time shares with another
        // station's run; the record files group by date-time.
        const QString group = record.RunKey.isEmpty() ? record.text(1) : record.RunKey;
        if (first || group != previous) {
            tab.add(row, dateTime, record.text(1));
            previous = group;
            first = false;
            ++row;
            number = 1;
        }
        tab.add(row, dateTime, QString::number(number));
        if (!record.Station.isEmpty())
            tab.add(row, station, record.Station);
        for (int position = 2; position < names.size(); ++position) {
            const QString& name = names.at(position);
            if (name == QLatin1String("DateTimeStr"))
                tab.add(row, dateTime, record.text(position));
            else if (name != QLatin1String("Delay"))
                tab.add(row, name, record.text(position));
        }
        ++row;
        ++number;
    }
    return tab;
}

} // namespace vd
