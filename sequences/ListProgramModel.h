#pragma once
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

namespace vd {

// One step of a list program as the grid holds it, converted.
struct ListStep {
    double volts = 0.0;
    double amperes = 0.0;
    double seconds = 0.0;
};

enum class ListRowFault { None, NegativeValue, VoltageAboveMaximum, CurrentAboveMaximum, DelayOutOfRange };

// The first row of a range that cannot be sent, and why (row 0: none).
struct ListRowCheck {
    int row = 0;
    ListRowFault fault = ListRowFault::None;
    double value = 0.0;
    bool ok() const { return fault == ListRowFault::None; }
};

// The list program grid `AdvStringGridProgram`: 200 rows (grid rows 1 to 200 are model rows
// 0 to 199) of step number, list file number, voltage, current and delay. The cell texts are
// the only store of the list data; empty text counts as 0 wherever a number is needed.
class ListProgramModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { StepColumn, FileColumn, VoltageColumn, CurrentColumn, DelayColumn, ColumnCount };
    enum Role {
        BandRole = Qt::UserRole + 1,  // int: 0 or 1, alternating per list file
        OutOfRangeRole,               // bool: the cell holds a value the instrument cannot take
    };
    static constexpr double MaxDelaySeconds = 86400.0;
    static constexpr int MaxCellLength = 8;

    explicit ListProgramModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An in-place edit of a voltage, current or delay cell: the text is normalised ("%.3f").
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Regroups the rows into the files of area mode k: column 1 and the bands change, the
    // voltage, current and delay cells do not.
    void setAreaIndex(int areaIndex);
    int areaIndex() const { return m_areaIndex; }

    // Grid row 1..200, column 1..4; texts as stored (no normalisation).
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    // The 200 texts of one column at once (missing entries become empty).
    void setColumnTexts(int column, const QStringList& texts);
    QStringList columnTexts(int column) const;

    ListStep step(int row) const;
    // The instrument's maxima: cells above them are marked, and refused by check().
    void setMaxima(double cvMax, double ccMax);
    double cvMax() const { return m_cvMax; }
    double ccMax() const { return m_ccMax; }
    // The first row between first and last (either order) that cannot be sent.
    ListRowCheck check(int first, int last) const;

    struct Fill {
        bool voltage = true;
        double voltageFrom = 0.0;
        double voltageTo = 0.0;
        bool current = true;
        double currentFrom = 0.0;
        double currentTo = 0.0;
        bool delay = true;
        double seconds = 1.0;
    };
    // Linear interpolation from row `from` (first values) to row `to` (last values), either
    // direction; the delay is the same in every row.
    void batchFill(int from, int to, const Fill& fill);
    // Empties the voltage, current and delay cells of the rows from..to (either direction).
    void batchClear(int from, int to);

    // Header captions follow the current language.
    void retranslate();

    // "%.3f" with the system's decimal separator and no digit grouping.
    static QString formatCell(double value);
    // What an edited cell becomes: its number (0 when nothing converts) formatted.
    static QString normalisedCell(const QString& typed);
    // The number in a cell text: trailing units dropped, the system's separator or the other
    // one (a cell typed or stored with either keeps its value); 0 when nothing converts.
    static double cellNumber(const QString& text);
    // Whole milliseconds of a delay in seconds (binary error of three-decimal texts absorbed).
    static int milliseconds(double seconds);

private:
    bool outOfRange(int row, int column) const;
    void emitRowsChanged(int firstRow, int lastRow, int firstColumn, int lastColumn);

    QVector<std::array<QString, 4>> m_cells;  // columns 1..4 of each row
    int m_areaIndex = 0;
    double m_cvMax = 0.0;
    double m_ccMax = 0.0;
    bool m_haveMaxima = false;
};

} // namespace vd
