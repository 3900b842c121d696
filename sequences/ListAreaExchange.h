#pragma once
#include <QObject>
#include <functional>

namespace vd {

class InstrumentState;
class LinkEngine;
class Poller;
class PowerCommands;

// The questions a list-memory exchange asks the operator (Yes is true).
enum class ListQuestion {
    ConfirmPartition,  // repartitioning erases the instrument's list files
    NoPartition,       // the instrument reports no partition: set it now?
    PartitionDiffers,  // the instrument holds another partition: reset it and go on?
};

// How a Set Area Mode or the checking part of a download ended.
enum class ListExchangeResult {
    Done,             // the partition is as selected (download: the transfer has started)
    Declined,         // the operator answered No; nothing more was sent
    NotConnected,     // refused: the instrument is not connected, nothing was sent
    Busy,             // refused: another list exchange, download or run is in progress
    LinkFailure,      // no answer to "LIST:AREA?", or not a partition after a partition command
    PartitionFailed,  // the instrument reports another partition than the one commanded
    LinkLost,         // the link went down during the exchange
    BadRow,           // refused: a row of the file cannot be sent (download only)
};

// The list-memory exchanges with the instrument: the partition query ("LIST:AREA?"), the
// partition command ("LIST:AREA n") and Set Area Mode, which commands and verifies. Polling is
// off while the link is used here; a question to the operator is asked with polling on unless
// a partition command has already gone out (then the memory is in flux until the exchange that
// started it has finished).
class ListAreaExchange : public QObject
{
    Q_OBJECT
public:
    // The instrument takes up to this long to erase and divide its list memory; its answer to
    // "LIST:AREA?" is awaited that long in both timing profiles.
    static constexpr int RepartitionTimeMs = 600;
    // The pause after "LIST:AREA n" before the partition is queried.
    static constexpr int PartitionSettleMs = 500;

    using Asker = std::function<bool(ListQuestion)>;

    ListAreaExchange(LinkEngine* engine, PowerCommands* commands, Poller* poller,
                     InstrumentState* instrument, QObject* parent = nullptr);

    void setAsker(Asker asker) { m_asker = std::move(asker); }

    // Set Area Mode: asks ConfirmPartition, partitions into `files` files and verifies.
    ListExchangeResult setAreaMode(int files);

    // An exchange, or a download from its first query to its last step line, holds the list.
    bool busy() const { return m_busy; }
    LinkEngine* engine() const { return m_engine; }
    PowerCommands* commands() const { return m_commands; }
    Poller* poller() const { return m_poller; }
    const InstrumentState* instrument() const { return m_instrument; }

    // Parts of the exchanges, for the download (call between begin() and end()).
    // Marks the link as in use by a list exchange; false when it already is.
    bool begin();
    // Ends the exchange; polling comes back while the link is up.
    void end();
    // "LIST:AREA?": the number of files (1, 2, 4 or 8), 0 for any other answer, -1 for none.
    int queryArea();
    // "LIST:AREA n", the instrument's settle time, then the query: polling stays off until end().
    int partitionAndQuery(int files);
    bool ask(ListQuestion question);
    bool linkUp() const;
    // The verdict on the answer to the query after a partition command.
    static ListExchangeResult verdict(int area, int files);

signals:
    void busyChanged(bool busy);

private:
    void setPolling(bool on);

    LinkEngine* m_engine;
    PowerCommands* m_commands;
    Poller* m_poller;
    InstrumentState* m_instrument;
    Asker m_asker;
    bool m_busy = false;
    bool m_partitionSent = false;
};

} // namespace vd
