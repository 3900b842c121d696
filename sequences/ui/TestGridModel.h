#pragma once

#include "TestScheme.h"

#include <QAbstractTableModel>
#include <QVector>

namespace vd {

// The auto-test step grid (`AdvStringGridTest`): column 0 the step number, columns 1..8 the
// texts of TestStep. Steps 1..N, N from 1 to 200. Columns 1, 2, 5, 6 and 7 are typed into and
// normalised to three decimals; column 3 changes through the chooser and the batch fill;
// columns 4 and 8 only through a test's results.
class TestGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int ColumnCount = 9;
    static constexpr int MaxEditLength = 8;

    // What a batch fill writes; unchecked fields leave their column alone.
    struct BatchFill
    {
        bool setVoltage = false;
        double voltageFrom = 0, voltageTo = 0;
        bool setCurrent = false;
        double currentFrom = 0, currentTo = 0;
        bool setItem = false;
        QString item;
        bool setMax = false;
        double maxFrom = 0, maxTo = 0;
        bool setMin = false;
        double minFrom = 0, minTo = 0;
        bool setDelay = false;
        double delay = 0;
    };

    explicit TestGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int stepCount() const { return int(m_steps.size()); }
    const QVector<TestStep>& steps() const { return m_steps; }
    const TestStep& step(int row) const { return m_steps.at(row); }

    // Sets N (clamped to 1..200): added steps start empty, a lower N drops steps from the end.
    void setStepCount(int count);
    // Writes a cell as it stands, no normalisation (results, the chooser, loaded schemes).
    void setCell(int row, int column, const QString& text);
    // Row commands on step `row`: false when nothing changed (200 steps already).
    bool appendStep();
    bool insertStep(int row);
    // The last remaining step is emptied instead of removed.
    void deleteStep(int row);
    // Steps from..to inclusive (0-based), in either direction: step `from` receives the From
    // values and step `to` the To values.
    void batchFill(int from, int to, const BatchFill& fill);
    void batchClear(int from, int to);
    // Empties the reading and verdict of every step.
    void clearResults();

    // Normalises typed text: the number it starts with (either separator), three decimals.
    static QString normalizedNumber(const QString& typed);
    // Language change: the headers are re-read.
    void retranslate();

private:
    QVector<TestStep> m_steps;
};

} // namespace vd
