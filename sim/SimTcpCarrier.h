#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace vd {

// The instrument's LAN port: a raw socket that carries the same lines as the serial port.
// One client at a time, as on the instruments: a second connection is closed at once and
// reported (clientRefused). open(), close(), write() and the clearing belong to the object's
// thread; isOpen(), address() and hasClient() are safe from any thread.
class SimTcpCarrier : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>; // steady microseconds, for the signals' stamps

    SimTcpCarrier(Clock clock, QObject* parent = nullptr);
    ~SimTcpCarrier() override;

    // Port 0 takes a free port; a restart after close() asks for the same one again, so a
    // program keeps its address across a simulated power cycle.
    void setListenAddress(const QHostAddress& host, quint16 port);
    bool open(QString* error);
    void close(); // the client is dropped and the port no longer listens
    bool isOpen() const;
    QString address() const; // tcp://HOST:PORT while listening (the last one after close())
    quint16 port() const;
    bool hasClient() const { return m_hasClient.load(); }
    // Off (the default): a second connection is refused at once. On: it waits, connected but
    // unserved, until the client before it leaves, as tools that open a new connection
    // before closing their last one expect.
    void setLaterClientsWait(bool wait) { m_laterClientsWait = wait; }

    void write(const QByteArray& bytes);
    void clearUnwritten(); // a socket keeps nothing of ours unsent once written
    void dropUnread();     // nothing to drop: the program's bytes are read as they come

signals:
    void received(const QByteArray& bytes, qint64 usecs);
    void bytesSent(const QByteArray& bytes, qint64 usecs);
    void clientChanged(bool connected, const QString& peer);
    void clientRefused(const QString& peer);

private:
    void onNewConnection();
    void onReadable();
    void onClientGone();

    Clock m_clock;
    QTcpServer* m_server = nullptr;
    QTcpSocket* m_client = nullptr;
    QHostAddress m_host = QHostAddress(QHostAddress::LocalHost);
    quint16 m_port = 0;
    std::atomic<bool> m_hasClient{false};
    std::atomic<bool> m_listening{false};
    bool m_laterClientsWait = false;
    mutable QMutex m_mutex; // m_address
    QString m_address;
};

} // namespace vd
