#pragma once

#include <QString>
#include <QtGlobal>

namespace vd {

// One judged auto-test step, as the auto test hands it to RecordDatabase.
// Plain values: the database turns them into the stored text forms, so every
// caller writes the same forms (numbers with the system decimal separator:
// set values and limits with three decimals, the reading with four).
struct TestRecord
{
    double SetVoltage = 0;   // V, stored "%.3f"
    double SetCurrent = 0;   // A, stored "%.3f"
    QString TestOption;      // the measured item as typed in the grid ("V" or "C"), stored unchanged
    double RealValue = 0;    // the reading, stored "%.4f"
    bool HasReading = true;  // false: no reading came for the step; RealValue is stored empty
    double MaxValue = 0;     // first limit, stored "%.3f"
    double MinValue = 0;     // second limit, stored "%.3f"
    double Delay = 0;        // seconds, stored "%.3f" (single step: the wait used; run: as entered)
    QString Pass;            // the verdict text, "Pass" or "NoPass", stored unchanged
};

// One row of table TestGoNG as read back: every column as the text stored.
struct StoredRecord
{
    qint64 AUTOINC = 0;
    QString DateTimeStr;
    QString SetVoltage;
    QString SetCurrent;
    QString TestOption;
    QString RealValue;
    QString MaxValue;
    QString MinValue;
    QString Delay;
    QString Pass;
    // On the record server: the station that recorded it and the run it belongs to (the
    // report's groups); empty for the record files.
    QString Station;
    QString RunKey;

    // The column at this position of the table (0 AUTOINC .. 9 Pass), as text.
    QString text(int position) const
    {
        switch (position) {
        case 0: return QString::number(AUTOINC);
        case 1: return DateTimeStr;
        case 2: return SetVoltage;
        case 3: return SetCurrent;
        case 4: return TestOption;
        case 5: return RealValue;
        case 6: return MaxValue;
        case 7: return MinValue;
        case 8: return Delay;
        case 9: return Pass;
        default: return {};
        }
    }
    // Sets the text column at this position (1 DateTimeStr .. 9 Pass).
    void setText(int position, const QString& value)
    {
        QString* columns[] = {&DateTimeStr, &SetVoltage, &SetCurrent, &TestOption, &RealValue,
                              &MaxValue,    &MinValue,   &Delay,      &Pass};
        if (position >= 1 && position <= 9)
            *columns[position - 1] = value;
    }
};

} // namespace vd
