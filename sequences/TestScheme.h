#pragma once

#include <QString>
#include <QVector>
#include <array>

namespace vd {

// One step of an auto-test scheme: the texts of grid columns 1 to 8, exactly as the grid, the
// settings file and ".Gng" scheme files hold them. Every number is read from its text when it
// is needed, with either decimal separator, so a scheme written under another locale keeps its
// values; empty or unreadable cells read as 0.
struct TestStep
{
    enum Column {
        SetVoltage = 1,
        SetCurrent = 2,
        MeasuredItem = 3,
        ActualValue = 4,
        MaxValue = 5,
        MinValue = 6,
        Delay = 7,
        Verdict = 8,
    };
    static constexpr int ColumnCount = 8;

    std::array<QString, ColumnCount> cells;

    QString& cell(int column) { return cells[std::size_t(column - 1)]; }
    const QString& cell(int column) const { return cells[std::size_t(column - 1)]; }

    double voltage() const { return number(cell(SetVoltage)); }
    double current() const { return number(cell(SetCurrent)); }
    double maxValue() const { return number(cell(MaxValue)); }
    double minValue() const { return number(cell(MinValue)); }
    double delaySeconds() const { return number(cell(Delay)); }
    // Only a cell holding exactly "C" measures the current; anything else (lower-case c, "V",
    // nothing) measures the voltage.
    bool measuresCurrent() const { return cell(MeasuredItem) == QLatin1String("C"); }
    // What the record says was measured: "C" or "V", never an empty or odd text.
    QString recordedItem() const;

    // The step's wait in milliseconds: the whole milliseconds of the delay, plus 1 (a 1.000 s
    // step waits 1001 ms; an empty or zero delay 1 ms).
    int stepWaitMs() const;
    // The wait before judging: short waits get the instrument's settle allowance.
    int effectiveWaitMs(int settleMs) const;

    // A cell's number: "," or "." as separator, trailing text dropped, 0 when unreadable.
    static double number(const QString& text);
    // A number as the grid shows it: fixed decimals, the system's decimal separator.
    static QString numberText(double value, int decimals);
    // Whether the delay can be waited for (not negative, fits a timer).
    static bool delayFits(double seconds);
};

// A scheme: steps 1..N (N from 1 to 200) and the record database it is recorded into.
struct TestScheme
{
    static constexpr int MaxSteps = 200;

    QVector<TestStep> steps;
    QString databaseName;
};

} // namespace vd
