#include "ReadingLogger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocale>
#include <QThread>

#include <algorithm>

namespace vd {

namespace {
// Closing waits this long for the last rows; a disk that hangs longer must not hold the exit.
constexpr int CloseWaitMs = 3000;
constexpr int FirstRetryMs = 1000;
constexpr int LastRetryMs = 30000;
} // namespace

ReadingLogger::ReadingLogger(QObject* parent)
    : QObject(parent)
    , m_thread(new QThread)
    , m_writer(new ReadingLogWriter)
{
    qRegisterMetaType<LoggedReading>();
    qRegisterMetaType<QVector<LoggedReading>>();
    qRegisterMetaType<ReadingLogWriter::Failure>();
    m_thread->setObjectName(QStringLiteral("ReadingLog"));
    m_writer->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_writer, &QObject::deleteLater);
    connect(m_writer, &ReadingLogWriter::taken, this, &ReadingLogger::taken);
    connect(m_writer, &ReadingLogWriter::failed, this,
            [this](quint64 generation, ReadingLogWriter::Failure failure, const QString& path, const QString& detail) {
                if (generation != m_generation || !m_logging || m_troubled)
                    return;
                m_troubled = true;
                emit failed(failureMessage(failure, path, detail));
            });
    connect(m_writer, &ReadingLogWriter::fileReplaced, this, [this](quint64 generation, const QString& path) {
        if (generation == m_generation && m_logging)
            emit fileReplaced(path);
    });
    m_thread->start();
    m_handOver.setInterval(HandOverMs);
    connect(&m_handOver, &QTimer::timeout, this, &ReadingLogger::handOver);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &ReadingLogger::retry);
}

ReadingLogger::~ReadingLogger()
{
    if (m_logging)
        endGeneration();
    QMetaObject::invokeMethod(m_writer, &ReadingLogWriter::closeFile, Qt::QueuedConnection);
    m_thread->quit();
    // A thread stuck in a write to a hung disk is left to the end of the
    // process: destroying a running thread would abort it.
    if (m_thread->wait(QDeadlineTimer(CloseWaitMs)))
        delete m_thread;
}

void ReadingLogger::start(const QString& folder, bool decimalComma)
{
    if (m_logging)
        endGeneration();
    ++m_generation;
    m_folder = QDir::cleanPath(folder);
    QMetaObject::invokeMethod(
        m_writer, [w = m_writer, g = m_generation, f = m_folder, decimalComma] { w->configure(g, f, decimalComma); },
        Qt::QueuedConnection);
    m_handOver.start();
    if (!m_logging) {
        m_logging = true;
        emit loggingChanged(true);
    }
}

void ReadingLogger::stop()
{
    if (!m_logging)
        return;
    endGeneration();
    QMetaObject::invokeMethod(m_writer, &ReadingLogWriter::closeFile, Qt::QueuedConnection);
    m_logging = false;
    emit loggingChanged(false);
}

// What is queued goes to the current folder, with one last try if it was
// failing; the trouble of this generation is over either way.
void ReadingLogger::endGeneration()
{
    if (m_failedTries > 0 && m_inFlight == 0)
        QMetaObject::invokeMethod(m_writer, &ReadingLogWriter::tryAgain, Qt::QueuedConnection);
    send();
    m_handOver.stop();
    m_retry.stop();
    m_failedTries = 0;
    m_troubled = false;
    m_lost = 0;
}

void ReadingLogger::record(int channel, double value)
{
    record(LoggedReading{QDateTime::currentMSecsSinceEpoch(), channel, value});
}

void ReadingLogger::recordOutput(int output, int channel, double value)
{
    record(LoggedReading{QDateTime::currentMSecsSinceEpoch(), channel, value, output});
}

void ReadingLogger::record(const LoggedReading& reading)
{
    if (!m_logging)
        return;
    m_queue.append(reading);
    dropBeyondBound();
}

void ReadingLogger::dropBeyondBound()
{
    const qint64 excess = queuedRows() - m_maxPending;
    if (excess <= 0)
        return;
    m_head += excess;
    m_putBack = std::max<qsizetype>(0, m_putBack - excess);
    m_lost += excess;
    // Dropping one row at a time from the front of a million would move them all each time.
    if (m_head > m_queue.size() / 2) {
        m_queue.remove(0, m_head);
        m_head = 0;
    }
    if (!m_troubled) {
        m_troubled = true;
        emit failed(backlogMessage(m_folder));
    }
}

QVector<LoggedReading> ReadingLogger::takeQueue()
{
    QVector<LoggedReading> rows = m_head == 0 ? std::move(m_queue) : m_queue.mid(m_head);
    m_queue = QVector<LoggedReading>();
    m_head = 0;
    m_putBack = 0;
    return rows;
}

// One batch at a time: a batch that comes back unwritten is older than all
// that is queued, so it goes back in front and the rows keep their order.
bool ReadingLogger::handOver()
{
    if (m_inFlight > 0)
        return false;
    send();
    return true;
}

void ReadingLogger::send()
{
    if (queuedRows() == 0)
        return;
    QVector<LoggedReading> rows = takeQueue();
    m_inFlight += rows.size();
    QMetaObject::invokeMethod(m_writer, [w = m_writer, rows = std::move(rows)] { w->write(rows); },
                              Qt::QueuedConnection);
}

void ReadingLogger::putBack(const QVector<LoggedReading>& rows)
{
    const auto begin = m_queue.cbegin() + m_head;
    const auto at = begin + m_putBack;
    QVector<LoggedReading> merged;
    merged.reserve(queuedRows() + rows.size());
    std::copy(begin, at, std::back_inserter(merged));
    std::copy(rows.cbegin(), rows.cend(), std::back_inserter(merged));
    std::copy(at, m_queue.cend(), std::back_inserter(merged));
    m_putBack += rows.size();
    m_queue = std::move(merged);
    m_head = 0;
    dropBeyondBound();
}

void ReadingLogger::taken(quint64 generation, int rows, const QVector<LoggedReading>& unwritten)
{
    m_inFlight -= rows;
    if (!m_logging)
        return;
    // Rows of an earlier generation were read while logging was on: after a
    // change of folder they go into the new one.
    if (!unwritten.isEmpty())
        putBack(unwritten);
    if (generation != m_generation)
        return;
    if (!unwritten.isEmpty()) {
        m_handOver.stop();
        ++m_failedTries;
        m_retry.start(retryDelayMs(m_failedTries));
        return;
    }
    if (m_troubled && m_inFlight == 0) {
        const qint64 lost = m_lost;
        m_troubled = false;
        m_lost = 0;
        m_failedTries = 0;
        m_handOver.start();
        emit resumed(resumedMessage(m_folder, lost), lost);
    }
}

void ReadingLogger::retry()
{
    if (!m_logging)
        return;
    QMetaObject::invokeMethod(m_writer, &ReadingLogWriter::tryAgain, Qt::QueuedConnection);
    if (!handOver())
        m_retry.start(retryDelayMs(m_failedTries));
}

int ReadingLogger::retryDelayMs(int failedTries)
{
    if (failedTries <= 1)
        return FirstRetryMs;
    if (failedTries > 6)
        return LastRetryMs;
    return std::min(LastRetryMs, FirstRetryMs << (failedTries - 1));
}

bool ReadingLogger::flush(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    handOver();
    while (pendingRows() > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
        if (!isRetrying())
            handOver();
    }
    return pendingRows() == 0;
}

QString ReadingLogger::failureMessage(ReadingLogWriter::Failure failure, const QString& path, const QString& detail)
{
    const QString where = QDir::toNativeSeparators(path);
    switch (failure) {
    case ReadingLogWriter::Failure::FolderUnwritable:
        return tr("Readings cannot be logged: %1 cannot be written (%2). Logging tries again by itself and keeps "
                  "the readings until then.")
            .arg(where, detail);
    case ReadingLogWriter::Failure::DiskFull:
        return tr("Readings cannot be logged: the disk holding %1 is full. Logging tries again by itself and keeps "
                  "the readings until then.")
            .arg(where);
    case ReadingLogWriter::Failure::WriteFailed:
        break;
    }
    return tr("Readings cannot be logged: writing %1 failed (%2). Logging tries again by itself and keeps the "
              "readings until then.")
        .arg(where, detail);
}

QString ReadingLogger::backlogMessage(const QString& folder)
{
    return tr("The disk holding %1 does not keep up with the readings: the oldest waiting readings are dropped "
              "until it does.")
        .arg(QDir::toNativeSeparators(folder));
}

QString ReadingLogger::resumedMessage(const QString& folder, qint64 lostRows)
{
    const QString where = QDir::toNativeSeparators(folder);
    if (lostRows == 0)
        return tr("Logging readings into %1 has resumed; no reading was lost.").arg(where);
    return tr("Logging readings into %1 has resumed. Readings lost (the oldest waiting): %2.")
        .arg(where, QLocale().toString(lostRows));
}

QString ReadingLogger::replacedMessage(const QString& path)
{
    return tr("The log file was deleted, moved or replaced while logging; the readings now go into a new file %1.")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace vd
