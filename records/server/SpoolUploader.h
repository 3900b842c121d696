#pragma once

#include "KeptServerConnection.h"
#include "RecordSpool.h"
#include "ServerConnection.h"
#include "ServerProblem.h"

#include <QElapsedTimer>
#include <QObject>
#include <QUuid>
#include <atomic>

class QTimer;

namespace vd {

// Sends the spooled runs to the server, oldest first, each exactly once (the server keeps a
// run sent twice once, and a run leaves the spool only after the server has it). Lives in its
// own thread, one run per turn of its event loop, so a slow or absent server never holds the
// window and a stop is seen between runs. Any failure (server, spool) waits before the next
// attempt, FirstRetryMs growing to LongestRetryMs, so nothing ever spins.
class SpoolUploader : public QObject
{
    Q_OBJECT
public:
    static constexpr int FirstRetryMs = 2000;
    static constexpr int LongestRetryMs = 60000;

    SpoolUploader(const RecordServerConfig& config, const QString& spoolPath);
    ~SpoolUploader() override;

    // Any thread: no new upload starts; interrupt() also cuts the one under way.
    void stop() { m_stopping = true; }
    bool interrupt() { return m_interrupter.interrupt(); }

public slots:
    // A run was added (or the program starts): sends now unless a failure's wait is running.
    void uploadAll();

signals:
    void stateChanged(const vd::DeliveryState& state);
    void runDelivered(const QUuid& runId);

private:
    void uploadNext();
    bool send(const ServerRun& run, QString* error, ServerProblem* kind);
    void succeeded();
    void failed(ServerProblem kind, const QString& detail);
    void noteMovedAside();
    void publish();

    RecordSpool m_spool;
    KeptServerConnection m_connection;
    ServerInterrupter m_interrupter;
    QTimer* m_timer = nullptr;
    int m_retryMs = 0;  // 0: no failure waiting
    QElapsedTimer m_lastFailure;
    DeliveryState m_state;
    std::atomic<bool> m_stopping{false};
};

} // namespace vd
