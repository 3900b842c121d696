#include "ReadingLogger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

namespace vd {

namespace {
// Closing waits this long for the last rows; a disk that hangs longer must not hold the exit.
constexpr int CloseWaitMs = 3000;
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
    connect(m_writer, &ReadingLogWriter::taken, this, [this](int rows) { m_inFlight -= rows; });
    connect(m_writer, &ReadingLogWriter::failed, this,
            [this](ReadingLogWriter::Failure failure, const QString& path, const QString& detail) {
                if (m_logging)
                    stopWithMessage(failureMessage(failure, path, detail));
            });
    m_thread->start();
    m_handOver.setInterval(HandOverMs);
    connect(&m_handOver, &QTimer::timeout, this, &ReadingLogger::handOver);
}

ReadingLogger::~ReadingLogger()
{
    if (m_logging)
        handOver();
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
        handOver();
    m_folder = QDir::cleanPath(folder);
    QMetaObject::invokeMethod(m_writer, [w = m_writer, f = m_folder, decimalComma] { w->configure(f, decimalComma); },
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
    handOver();
    m_handOver.stop();
    QMetaObject::invokeMethod(m_writer, &ReadingLogWriter::closeFile, Qt::QueuedConnection);
    m_logging = false;
    emit loggingChanged(false);
}

void ReadingLogger::record(int channel, double value)
{
    record(LoggedReading{QDateTime::currentMSecsSinceEpoch(), channel, value});
}

void ReadingLogger::record(const LoggedReading& reading)
{
    if (!m_logging)
        return;
    m_queue.append(reading);
    if (pendingRows() > MaxPendingRows)
        stopWithMessage(backlogMessage(m_folder));
}

void ReadingLogger::handOver()
{
    if (m_queue.isEmpty())
        return;
    m_inFlight += m_queue.size();
    QMetaObject::invokeMethod(m_writer, [w = m_writer, rows = std::move(m_queue)] { w->write(rows); },
                              Qt::QueuedConnection);
    m_queue = QVector<LoggedReading>();
}

bool ReadingLogger::flush(int timeoutMs)
{
    handOver();
    QDeadlineTimer deadline(timeoutMs);
    while (m_inFlight > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return m_inFlight == 0;
}

void ReadingLogger::stopWithMessage(const QString& message)
{
    m_queue.clear();
    m_handOver.stop();
    QMetaObject::invokeMethod(m_writer, &ReadingLogWriter::closeFile, Qt::QueuedConnection);
    m_logging = false;
    emit loggingChanged(false);
    emit failed(message);
}

QString ReadingLogger::failureMessage(ReadingLogWriter::Failure failure, const QString& path, const QString& detail)
{
    const QString where = QDir::toNativeSeparators(path);
    switch (failure) {
    case ReadingLogWriter::Failure::FolderUnwritable:
        return tr("Readings cannot be logged: %1 cannot be written (%2). Logging has stopped.").arg(where, detail);
    case ReadingLogWriter::Failure::DiskFull:
        return tr("Readings cannot be logged: the disk holding %1 is full. Logging has stopped.").arg(where);
    case ReadingLogWriter::Failure::WriteFailed:
        break;
    }
    return tr("Readings cannot be logged: writing %1 failed (%2). Logging has stopped.").arg(where, detail);
}

QString ReadingLogger::backlogMessage(const QString& folder)
{
    return tr("Readings cannot be logged: the disk holding %1 does not keep up with the readings. Logging has stopped.")
        .arg(QDir::toNativeSeparators(folder));
}

} // namespace vd
