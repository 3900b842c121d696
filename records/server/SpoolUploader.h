#pragma once

#include "KeptServerConnection.h"
#include "RecordSpool.h"

#include <QObject>
#include <QTimer>

namespace vd {

// Sends the spooled runs to the server, oldest first, each exactly once (the server keeps a
// run sent twice once, and a run leaves the spool only after the server has it). Lives in its
// own thread: a slow or absent server never holds the window. While the server does not answer
// it tries again every RetryMs.
class SpoolUploader : public QObject
{
    Q_OBJECT
public:
    static constexpr int RetryMs = 2000;

    SpoolUploader(const RecordServerConfig& config, const RecordSpool& spool);
    ~SpoolUploader() override;

public slots:
    // Uploads until the spool is empty or the server fails.
    void uploadAll();

signals:
    void waitingRuns(int count);
    // The server failed while runs wait (its message), or answers again (empty).
    void serverState(const QString& problem);

private:
    RecordSpool m_spool;
    KeptServerConnection m_connection;
    QTimer* m_retry = nullptr;
    QString m_problem;
};

} // namespace vd
