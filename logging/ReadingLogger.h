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
// thread, so rows reach the file well within a second. A failure of the
// writer, or a writer that falls a million rows behind, stops logging with one
// message in the current language; nothing else stops.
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
    QString folder() const { return m_folder; }

    void record(int channel, double value);
    void record(const LoggedReading& reading);

    // Rows queued or handed over and not yet taken by the writer.
    qint64 pendingRows() const { return m_queue.size() + m_inFlight; }
    // Hands over what is queued and waits (pumping events) until the writer has
    // taken every row; false after `timeoutMs`.
    bool flush(int timeoutMs);

    static QString failureMessage(ReadingLogWriter::Failure failure, const QString& path, const QString& detail);
    static QString backlogMessage(const QString& folder);

signals:
    void loggingChanged(bool logging);
    // Logging stopped by itself; the message is in the current language.
    void failed(const QString& message);

private:
    void handOver();
    void stopWithMessage(const QString& message);

    QThread* m_thread;
    ReadingLogWriter* m_writer;  // lives in m_thread
    QTimer m_handOver;
    QVector<LoggedReading> m_queue;
    qint64 m_inFlight = 0;
    QString m_folder;
    bool m_logging = false;
};

} // namespace vd
