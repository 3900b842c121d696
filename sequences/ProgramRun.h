#pragma once
#include "ListProgramModel.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace vd {

class LinkEngine;
class SetPointPath;

// Runs one list file of the grid from the PC: each row's voltage and current go out as
// ordinary set-points (the knobs' path) and are held for the row's delay plus 1 ms. Step
// applies one row per Run, Continuous walks the rows once, Loop walks them until Stop. The
// instrument's list memory plays no part. Polling goes on meanwhile.
class ProgramRun : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Step, Continuous, Loop };
    enum class Refusal { None, NotConnected, Busy, BadRow };
    enum class StopReason { Operator, Finished, StepDone, LinkLost };

    // The pause between Run and the first row.
    static constexpr int FirstRowDelayMs = 200;

    struct Request {
        int areaIndex = 0;
        int fileIndex = 0;     // 0-based
        int stepCount = 2;
        Mode mode = Mode::Step;
        int gridCurrentRow = 0;  // the grid's current row (1..200), where Step starts if inside the file
    };

    ProgramRun(LinkEngine* engine, SetPointPath* setPoints, const ListProgramModel* grid,
               QObject* parent = nullptr);

    // Something else that holds the list (a download or a partition exchange) refuses a run.
    void setOtherActivity(std::function<bool()> active) { m_otherActive = std::move(active); }

    Refusal run(const Request& request);
    void stop(StopReason reason = StopReason::Operator);

    bool isRunning() const { return m_running; }
    ListRowCheck badRow() const { return m_badRow; }
    Mode mode() const { return m_mode; }
    int ProgramFirstRow() const { return m_firstRow; }
    int ProgramLastRow() const { return m_lastRow; }
    int ProgramCurrentRow() const { return m_currentRow; }
    // Hold of a row in milliseconds: its delay truncated to milliseconds, plus 1.
    static int holdMs(double seconds);

    void TimerProgramRunTimer();

signals:
    void started();
    // A row is about to be applied: the grid shows it as current and top row.
    void rowShown(int row);
    void rowApplied(int row, double volts, double amperes, double fraction);
    // The grid's current row after a Step, so that the next Run applies the next row.
    void nextStepRow(int row);
    void stopped(vd::ProgramRun::StopReason reason);

private:
    void onCommandGateClosed();

    LinkEngine* m_engine;
    SetPointPath* m_setPoints;
    const ListProgramModel* m_grid;
    std::function<bool()> m_otherActive;
    QTimer m_timerProgramRun;
    ListRowCheck m_badRow;
    Mode m_mode = Mode::Step;
    int m_firstRow = 0;
    int m_lastRow = 0;
    int m_currentRow = 0;
    bool m_running = false;
};

} // namespace vd
