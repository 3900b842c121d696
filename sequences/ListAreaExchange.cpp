#include "ListAreaExchange.h"

#include "InstrumentState.h"
#include "LinkEngine.h"
#include "Poller.h"
#include "PowerCommands.h"
#include "Waits.h"

#include <QElapsedTimer>

namespace vd {

ListAreaExchange::ListAreaExchange(LinkEngine* engine, PowerCommands* commands, Poller* poller,
                                   InstrumentState* instrument, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_commands(commands)
    , m_poller(poller)
    , m_instrument(instrument)
{
}

bool ListAreaExchange::linkUp() const
{
    return m_engine->commandGateOpen();
}

bool ListAreaExchange::begin()
{
    if (m_busy)
        return false;
    m_busy = true;
    m_partitionSent = false;
    emit busyChanged(true);
    return true;
}

void ListAreaExchange::end()
{
    if (!m_busy)
        return;
    setPolling(true);
    m_busy = false;
    m_partitionSent = false;
    emit busyChanged(false);
}

void ListAreaExchange::setPolling(bool on)
{
    // A lost link is the set-up's to restart; polling comes back with it.
    m_poller->setPollingEnabled(on && linkUp());
}

bool ListAreaExchange::ask(ListQuestion question)
{
    // Readings go on while the operator thinks, unless the memory is being repartitioned.
    if (!m_partitionSent)
        setPolling(true);
    const bool yes = m_asker ? m_asker(question) : false;
    setPolling(false);
    return yes;
}

int ListAreaExchange::queryArea()
{
    m_instrument->ListArea = -1;
    setPolling(false);
    if (!linkUp())
        return -1;
    // The engine holds the query back until no poll reply can still arrive, so a late
    // reading is never taken for the partition.
    m_commands->SendPowerReadListArea(RepartitionTimeMs);
    if (!m_partitionSent)
        setPolling(true);
    return m_instrument->ListArea;
}

int ListAreaExchange::partitionAndQuery(int files)
{
    setPolling(false);
    m_partitionSent = true;
    QElapsedTimer sinceCommand;
    sinceCommand.start();
    m_commands->SendPowerSetListArea(files);
    DelayWithMessages(PartitionSettleMs);
    if (!linkUp())
        return -1;
    int area = queryArea();
    // An instrument that answers the old partition while it is still erasing gets the rest of
    // its repartition time and one more question.
    const qint64 left = RepartitionTimeMs - sinceCommand.elapsed();
    if (area != files && area >= 0 && left > 0 && linkUp()) {
        DelayWithMessages(int(left));
        if (linkUp())
            area = queryArea();
    }
    return area;
}

ListExchangeResult ListAreaExchange::verdict(int area, int files)
{
    if (area <= 0)
        return ListExchangeResult::LinkFailure;
    if (area != files)
        return ListExchangeResult::PartitionFailed;
    return ListExchangeResult::Done;
}

ListExchangeResult ListAreaExchange::setAreaMode(int files)
{
    if (m_busy)
        return ListExchangeResult::Busy;
    if (!linkUp())
        return ListExchangeResult::NotConnected;
    begin();
    ListExchangeResult result = ListExchangeResult::Declined;
    if (ask(ListQuestion::ConfirmPartition)) {
        if (!linkUp()) {
            result = ListExchangeResult::LinkLost;
        } else {
            const int area = partitionAndQuery(files);
            result = linkUp() ? verdict(area, files) : ListExchangeResult::LinkLost;
        }
    }
    end();
    return result;
}

} // namespace vd
