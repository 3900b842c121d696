#include "ReportCrossTab.h"

#include "RecordSchema.h"

namespace vd {

QString ReportCrossTab::dateTimeColumn()
{
    return QStringLiteral("DateTime");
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
    ReportCrossTab tab;
    QString previous;
    int row = 0;
    int number = 0;
    for (const StoredRecord& record : records) {
        const QString t = record.text(1);
        if (t != previous) {
            tab.add(row, dateTime, t);
            previous = t;
            ++row;
            number = 1;
        }
        tab.add(row, dateTime, QString::number(number));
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
