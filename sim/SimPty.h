#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;
class QTimer;

namespace vd {

// One pseudo-terminal: the master end, read and written without blocking, and a slave end
// held open by us. open(), close(), write() and the clearing belong to the object's thread;
// isOpen() and devicePath() are safe from any thread.
class SimPty : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>; // steady microseconds, for the signals' stamps

    explicit SimPty(Clock clock, QObject* parent = nullptr);
    ~SimPty() override;

    bool open(QString* error);
    void close();
    bool isOpen() const;
    QString devicePath() const; // slave path, e.g. /dev/pts/7
    int terminal() const { return m_slave; } // our slave descriptor, -1 when closed

    // A client has the port open in exclusive mode (QSerialPort does; terminal programs do not).
    bool clientHoldsPort() const;
    // Drops what the terminal holds for the program but the program has not read.
    void dropUnread();

    // Bytes for the program; kept while the terminal is full, dropped past a limit.
    void write(const QByteArray& bytes);
    void clearUnwritten();

signals:
    void received(const QByteArray& bytes, qint64 usecs); // what the program wrote, read at usecs
    void bytesSent(const QByteArray& bytes, qint64 usecs); // each block written to the terminal

private:
    void onReadable();
    void flushUnwritten();

    Clock m_clock;
    int m_master = -1;
    int m_slave = -1;
    QString m_devicePath;
    mutable QMutex m_mutex; // m_master, m_slave and m_devicePath as other threads see them

    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QTimer* m_readRetryTimer = nullptr;
    QByteArray m_unwritten;
};

} // namespace vd
