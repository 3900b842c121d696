#include "SimTcpCarrier.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

namespace vd {

namespace {
QString peerOf(const QTcpSocket* socket)
{
    const QHostAddress peer = socket->peerAddress();
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    const QString host = isV4 ? QHostAddress(v4).toString() : QStringLiteral("[%1]").arg(peer.toString());
    return QStringLiteral("%1:%2").arg(host).arg(socket->peerPort());
}
} // namespace

SimTcpCarrier::SimTcpCarrier(Clock clock, QObject* parent) : QObject(parent), m_clock(std::move(clock)) {}

SimTcpCarrier::~SimTcpCarrier()
{
    close();
}

void SimTcpCarrier::setListenAddress(const QHostAddress& host, quint16 port)
{
    m_host = host;
    m_port = port;
}

bool SimTcpCarrier::open(QString* error)
{
    if (m_server)
        return true;
    m_server = new QTcpServer(this);
    // Pending connections beyond the one client are taken and refused by us, with a word.
    m_server->setMaxPendingConnections(4);
    if (!m_server->listen(m_host, m_port)) {
        if (error)
            *error = QStringLiteral("cannot listen on %1:%2: %3")
                         .arg(m_host.toString())
                         .arg(m_port)
                         .arg(m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    m_port = m_server->serverPort();
    connect(m_server, &QTcpServer::newConnection, this, &SimTcpCarrier::onNewConnection);
    const QString host = m_host.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(m_host.toString())
                             : m_host.toString();
    {
        QMutexLocker lock(&m_mutex);
        m_address = QStringLiteral("tcp://%1:%2").arg(host).arg(m_port);
    }
    m_listening = true;
    return true;
}

void SimTcpCarrier::close()
{
    // Stop listening before the client is dropped: a program that sees its connection go and
    // reconnects at once must be refused, not taken by a listener about to close.
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    if (m_client) {
        QTcpSocket* client = m_client;
        m_client = nullptr;
        client->disconnect(this);
        client->abort();
        // deleteLater: this may run inside the client's own readyRead (a handler hanging up).
        client->deleteLater();
        m_hasClient = false;
        emit clientChanged(false, QString());
    }
    m_listening = false;
}

bool SimTcpCarrier::isOpen() const
{
    return m_listening.load();
}

QString SimTcpCarrier::address() const
{
    QMutexLocker lock(&m_mutex);
    return m_address;
}

quint16 SimTcpCarrier::port() const
{
    return m_port;
}

void SimTcpCarrier::onNewConnection()
{
    while (m_server && m_server->hasPendingConnections()) {
        if (m_client && m_laterClientsWait)
            return; // taken when the current client leaves
        QTcpSocket* socket = m_server->nextPendingConnection();
        if (m_client) {
            emit clientRefused(peerOf(socket));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_client = socket;
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, &SimTcpCarrier::onReadable);
        connect(socket, &QTcpSocket::disconnected, this, &SimTcpCarrier::onClientGone);
        m_hasClient = true;
        emit clientChanged(true, peerOf(socket));
        if (socket->bytesAvailable() > 0) // it wrote while it waited
            QMetaObject::invokeMethod(this, &SimTcpCarrier::onReadable, Qt::QueuedConnection);
    }
}

void SimTcpCarrier::onReadable()
{
    if (!m_client)
        return;
    const QByteArray bytes = m_client->readAll();
    if (!bytes.isEmpty())
        emit received(bytes, m_clock());
}

void SimTcpCarrier::onClientGone()
{
    if (!m_client)
        return;
    QTcpSocket* client = m_client;
    m_client = nullptr;
    client->disconnect(this);
    client->deleteLater();
    m_hasClient = false;
    emit clientChanged(false, QString());
    if (m_laterClientsWait)
        QMetaObject::invokeMethod(this, &SimTcpCarrier::onNewConnection, Qt::QueuedConnection);
}

void SimTcpCarrier::write(const QByteArray& bytes)
{
    if (!m_client || m_client->state() != QAbstractSocket::ConnectedState)
        return;
    m_client->write(bytes);
    emit bytesSent(bytes, m_clock());
}

void SimTcpCarrier::clearUnwritten() {}

void SimTcpCarrier::dropUnread()
{
    if (m_client)
        m_client->readAll();
}

} // namespace vd
