#include "ProgramRun.h"

#include "LinkEngine.h"
#include "ListLayout.h"
#include "SetPointPath.h"

#include <algorithm>
#include <limits>

namespace vd {

ProgramRun::ProgramRun(LinkEngine* engine, SetPointPath* setPoints, const ListProgramModel* grid,
                       QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_setPoints(setPoints)
    , m_grid(grid)
    , m_timerProgramRun(this)
{
    // Each row is held for exactly its delay: precise, one shot per row.
    m_timerProgramRun.setTimerType(Qt::PreciseTimer);
    m_timerProgramRun.setSingleShot(true);
    connect(&m_timerProgramRun, &QTimer::timeout, this, &ProgramRun::TimerProgramRunTimer);
    connect(m_engine, &LinkEngine::commandGateClosed, this, &ProgramRun::onCommandGateClosed);
}

int ProgramRun::holdMs(double seconds)
{
    const int ms = ListProgramModel::milliseconds(seconds);
    return ms < std::numeric_limits<int>::max() ? ms + 1 : ms;
}

ProgramRun::Refusal ProgramRun::run(const Request& request)
{
    m_badRow = {};
    if (m_running || (m_otherActive && m_otherActive()))
        return Refusal::Busy;
    if (!m_engine->commandGateOpen())
        return Refusal::NotConnected;
    const int files = ListLayout::fileCount(request.areaIndex);
    const int fileIndex = std::clamp(request.fileIndex, 0, files - 1);
    const int first = ListLayout::firstRow(fileIndex, files);
    const int last = first + std::clamp(request.stepCount, 1, ListLayout::stepsPerFile(request.areaIndex)) - 1;
    m_badRow = m_grid->check(first, last);
    if (!m_badRow.ok())
        return Refusal::BadRow;

    m_mode = request.mode;
    m_firstRow = first;
    m_lastRow = last;
    m_running = true;
    emit started();
    if (m_mode == Mode::Step && request.gridCurrentRow >= first && request.gridCurrentRow <= last) {
        m_currentRow = request.gridCurrentRow;
    } else {
        m_currentRow = first;
        emit rowShown(first);
    }
    m_timerProgramRun.start(FirstRowDelayMs);
    return Refusal::None;
}

void ProgramRun::TimerProgramRunTimer()
{
    if (!m_running)
        return;
    if (m_currentRow > m_lastRow) {
        if (m_mode != Mode::Loop) {
            stop(StopReason::Finished);
            return;
        }
        m_currentRow = m_firstRow;
    }
    const int row = m_currentRow;
    emit rowShown(row);
    const ListStep step = m_grid->step(row);
    if (!m_setPoints->commandVoltageCurrent(step.volts, step.amperes)) {
        stop(StopReason::LinkLost);
        return;
    }
    emit rowApplied(row, step.volts, step.amperes,
                    double(row - m_firstRow + 1) / double(m_lastRow - m_firstRow + 1));
    ++m_currentRow;
    if (m_mode == Mode::Step) {
        stop(StopReason::StepDone);
        emit nextStepRow(row >= m_lastRow ? m_firstRow : row + 1);
        return;
    }
    m_timerProgramRun.start(holdMs(step.seconds));
}

void ProgramRun::stop(StopReason reason)
{
    if (!m_running)
        return;
    m_timerProgramRun.stop();
    m_running = false;
    emit stopped(reason);
}

void ProgramRun::onCommandGateClosed()
{
    if (m_running)
        stop(StopReason::LinkLost);
}

} // namespace vd
