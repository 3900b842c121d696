#include "ListDownload.h"

#include "InstrumentState.h"
#include "LinkEngine.h"
#include "ListLayout.h"
#include "Poller.h"
#include "PowerCommands.h"

#include <algorithm>

namespace vd {

ListDownload::ListDownload(ListAreaExchange* exchange, const ListProgramModel* grid, QObject* parent)
    : QObject(parent)
    , m_exchange(exchange)
    , m_grid(grid)
    , m_timerProgram(this)
{
    // One line per interval from the start: a periodic precise timer does not drift.
    m_timerProgram.setTimerType(Qt::PreciseTimer);
    connect(&m_timerProgram, &QTimer::timeout, this, &ListDownload::TimerProgramTimer);
    connect(m_exchange->engine(), &LinkEngine::commandGateClosed, this, &ListDownload::onCommandGateClosed);
}

ListExchangeResult ListDownload::start(const Request& request)
{
    m_badRow = {};
    if (m_active || m_exchange->busy())
        return ListExchangeResult::Busy;
    if (!m_exchange->linkUp())
        return ListExchangeResult::NotConnected;

    const int files = ListLayout::fileCount(request.areaIndex);
    const int fileIndex = std::clamp(request.fileIndex, 0, files - 1);
    const int first = ListLayout::firstRow(fileIndex, files);
    const int count = std::clamp(request.stepCount, 1, ListLayout::stepsPerFile(request.areaIndex));
    const int last = first + count - 1;
    m_badRow = m_grid->check(first, last);
    if (!m_badRow.ok())
        return ListExchangeResult::BadRow;

    m_exchange->begin();
    auto fail = [this](ListExchangeResult result) {
        m_exchange->end();
        return m_exchange->linkUp() ? result : ListExchangeResult::LinkLost;
    };

    int area = m_exchange->queryArea();
    if (!m_exchange->linkUp())
        return fail(ListExchangeResult::LinkLost);
    if (area == 0) {
        if (!m_exchange->ask(ListQuestion::NoPartition))
            return fail(ListExchangeResult::Declined);
        area = m_exchange->partitionAndQuery(files);
        if (ListAreaExchange::verdict(area, files) != ListExchangeResult::Done)
            return fail(ListAreaExchange::verdict(area, files));
    }
    if (area < 0)
        return fail(ListExchangeResult::LinkFailure);
    if (area != files) {
        if (!m_exchange->ask(ListQuestion::PartitionDiffers))
            return fail(ListExchangeResult::Declined);
        area = m_exchange->partitionAndQuery(files);
        if (ListAreaExchange::verdict(area, files) != ListExchangeResult::Done)
            return fail(ListAreaExchange::verdict(area, files));
    }
    if (!m_exchange->linkUp())
        return fail(ListExchangeResult::LinkLost);

    // Polling stays off until the last step line has gone out.
    PowerCommands* commands = m_exchange->commands();
    m_exchange->poller()->setPollingEnabled(false);
    commands->SendPowerSetListRCL(fileIndex + 1);
    commands->SendPowerSetListMode(PowerCommands::ListModeName(std::clamp(request.runMode, 0, 2)));
    commands->SendPowerSetListStepCount(count);

    m_firstRow = first;
    m_lastRow = last;
    m_currentRow = first;
    m_active = true;
    // The exchange stays open until the last tick: nothing else may use the list meanwhile.
    emit started();
    const int interval = m_intervalOverride > 0
        ? m_intervalOverride
        : m_exchange->instrument()->timing(TimingEntry::ListDownloadInterval);
    m_timerProgram.start(interval);
    return ListExchangeResult::Done;
}

void ListDownload::TimerProgramTimer()
{
    if (!m_active)
        return;
    if (m_currentRow > m_lastRow) {
        finish(StopReason::Finished);
        return;
    }
    const ListStep step = m_grid->step(m_currentRow);
    const int s = m_currentRow - m_firstRow + 1;
    m_exchange->commands()->SendPowerSetListVoltageCurrentWidth(
        s, ListProgramModel::milliseconds(step.seconds), step.volts, step.amperes);
    const int row = m_currentRow;
    ++m_currentRow;
    emit stepSent(row, double(s) / double(m_lastRow - m_firstRow + 1));
}

void ListDownload::finish(StopReason reason)
{
    if (!m_active)
        return;
    m_timerProgram.stop();
    m_active = false;
    // Polling comes back with the link; a lost link is the set-up's to restart.
    m_exchange->end();
    emit stopped(reason);
}

void ListDownload::onCommandGateClosed()
{
    if (m_active)
        finish(StopReason::LinkLost);
}

} // namespace vd
