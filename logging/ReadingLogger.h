#pragma once

#include "ReadingLogFormat.h"
#include "ReadingLogWriter.h"

#include <QObject>
#include <QTimer>
#include <QVector>

class QThread;

namespace vd {

// The reading log as the window sees it: `record` only queues (it never
// touches the disk), and every HandOverMs the queued rows go to the writer's
// thread, one batch at a time, so rows reach the file well within a second and
// in order. Only the operator stops it.
//
// When the log cannot be written (full disk, folder gone or unwritable) it
// says so once, keeps the rows, and tries again after 1 s, 2 s, 4 s ... up to
// every 30 s. At most `maxPendingRows` rows wait (a million by default, about
// 24 MB); beyond that the oldest are dropped and counted, as they are when the
// disk falls that far behind. When rows go into the file again it says once
// that logging resumed and how many rows were lost.
//
// Every start is a new generation: what the writer reports about an earlier
// one (a failure still on its way after a quick off/on) changes nothing.
class ReadingLogger : public QObject
{
    Q_OBJECT
public:
    static constexpr int HandOverMs = 250;
    static constexpr qint64 MaxPendingRows = 1000000;

    explicit ReadingLogger(QObject* parent = nullptr);
    ~ReadingLogger() override;

    // Logging into `folder` with the given decimal convention, from the next reading on.
    void start(const QString& folder, bool decimalComma);
    void stop();
    bool isLogging() const { return m_logging; }
    // The writer failed and the rows wait for the next try.
    bool isRetrying() const { return m_failedTries > 0; }
    QString folder() const { return m_folder; }

    void record(int channel, double value);
    // A voltage or current of one output of a multi-channel supply (1: the first, as above).
    void recordOutput(int output, int channel, double value);
    void record(const LoggedReading& reading);

    // Rows queued or handed over and not yet taken by the writer.
    qint64 pendingRows() const { return queuedRows() + m_inFlight; }
    qint64 maxPendingRows() const { return m_maxPending; }
    void setMaxPendingRows(qint64 rows) { m_maxPending = qMax<qint64>(1, rows); }
    // Hands over what is queued and waits (pumping events) until the writer has
    // taken every row; false after `timeoutMs`.
    bool flush(int timeoutMs);

    // The wait before the next try after `failedTries` failed ones in a row.
    static int retryDelayMs(int failedTries);

    static QString failureMessage(ReadingLogWriter::Failure failure, const QString& path, const QString& detail);
    static QString backlogMessage(const QString& folder);
    static QString resumedMessage(const QString& folder, qint64 lostRows);
    static QString replacedMessage(const QString& path);

signals:
    void loggingChanged(bool logging);
    // The log cannot be written for now; told once until it is written again.
    // The message is in the current language.
    void failed(const QString& message);
    // Rows go into the file again after a failure or a backlog; `lostRows`
    // (the oldest waiting) could not be kept.
    void resumed(const QString& message, qint64 lostRows);
    // The day's file was deleted, moved or replaced; rows now go into `path`.
    void fileReplaced(const QString& path);

private:
    qint64 queuedRows() const { return m_queue.size() - m_head; }
    bool handOver();
    void send();
    QVector<LoggedReading> takeQueue();
    void putBack(const QVector<LoggedReading>& rows);
    void dropBeyondBound();
    void taken(quint64 generation, int rows, const QVector<LoggedReading>& unwritten);
    void retry();
    void endGeneration();

    QThread* m_thread;
    ReadingLogWriter* m_writer;  // lives in m_thread
    QTimer m_handOver;
    QTimer m_retry;
    // Rows before m_head are dropped; rows handed back by the writer since the
    // last hand-over sit in [m_head, m_head + m_putBack), older than the rest.
    QVector<LoggedReading> m_queue;
    qsizetype m_head = 0;
    qsizetype m_putBack = 0;
    qint64 m_inFlight = 0;
    qint64 m_maxPending = MaxPendingRows;
    quint64 m_generation = 0;
    QString m_folder;
    bool m_logging = false;
    bool m_troubled = false;  // told of a failure or backlog, not yet of the end of it
    qint64 m_lost = 0;
    int m_failedTries = 0;
};

} // namespace vd
