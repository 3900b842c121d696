#include "ServerConnection.h"
#include "RecordServerTr.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>
#include <cstdio>
#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vd {

namespace {
using recordserver::tr;

bool has(const QString& text, const char* part)
{
    return text.contains(QLatin1String(part), Qt::CaseInsensitive);
}

ServerConnection::Failure classifyText(const QString& t)
{
    using F = ServerConnection::Failure;
    if (has(t, "permission denied"))
        return F::Permission;
    if (has(t, "password") || has(t, "authentication") || (has(t, "role") && has(t, "does not exist")))
        return F::Authentication;
    if (has(t, "database") && has(t, "does not exist"))
        return F::NoDatabase;
    if (has(t, "could not connect") || has(t, "connection refused") || has(t, "timeout") || has(t, "timed out")
        || has(t, "could not translate host") || has(t, "no route") || has(t, "network is unreachable")
        || has(t, "server closed the connection") || has(t, "connection to server") || has(t, "no connection")
        || has(t, "terminating connection") || has(t, "the database system is"))
        return F::Unreachable;
    if (has(t, "statement timeout") || has(t, "lock timeout") || has(t, "canceling statement"))
        return F::Busy;
    return F::Other;
}

// libpq is loaded with the Qt driver; its socket call is looked up there rather than linked,
// so the program needs no PostgreSQL development files to build.
using PqSocket = int (*)(const void*);
PqSocket pqSocket()
{
    static const PqSocket function = [] {
        void* library = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
        return library ? reinterpret_cast<PqSocket>(dlsym(library, "PQsocket")) : nullptr;
    }();
    return function;
}
} // namespace

bool ServerConnection::driverAvailable()
{
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"));
}

QString ServerConnection::where(const RecordServerConfig& config)
{
    return QStringLiteral("%1:%2/%3").arg(config.host).arg(config.port).arg(config.database);
}

ServerConnection::Failure ServerConnection::classify(const QSqlError& error)
{
    const QString state = error.nativeErrorCode();
    if (state == QLatin1String("42501"))
        return Failure::Permission;
    // A statement ended by its time limit or a lock wait: the server is there but busy.
    if (state == QLatin1String("57014") || state == QLatin1String("55P03"))
        return Failure::Busy;
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return Failure::Unreachable;
    if (state.startsWith(QLatin1String("28")))
        return Failure::Authentication;
    return classifyText(error.text());
}

ServerConnection::ServerConnection(const RecordServerConfig& config, int connectTimeoutSeconds, int statementTimeoutMs)
{
    static QAtomicInteger<quint64> serial;
    m_name = QStringLiteral("voltdeck-server-%1").arg(++serial);
    const QString place = where(config);
    if (!driverAvailable()) {
        m_failure = Failure::Other;
        m_error = tr("The program cannot talk to PostgreSQL servers here: its database driver is missing.");
        return;
    }
    QString serverText;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(config.host);
        db.setPort(config.port);
        db.setDatabaseName(config.database);
        db.setUserName(config.user);
        const QString sslMode = RecordServerConfig::sslModes().contains(config.sslMode) ? config.sslMode
                                                                                       : QStringLiteral("prefer");
        // Keepalives and the user timeout end a connection to a host that vanished mid-statement;
        // client_min_messages keeps the server's NOTICE lines off standard error.
        db.setConnectOptions(QStringLiteral("connect_timeout=%1;sslmode=%2;application_name=voltdeck;keepalives=1;"
                                            "keepalives_idle=10;keepalives_interval=5;keepalives_count=3;"
                                            "tcp_user_timeout=%3;options='-c statement_timeout=%4 "
                                            "-c client_min_messages=warning'")
                                 .arg(qMax(2, connectTimeoutSeconds))
                                 .arg(sslMode)
                                 .arg(statementTimeoutMs > 0 ? statementTimeoutMs + 5000 : 30000)
                                 .arg(qMax(0, statementTimeoutMs)));
        if (db.open())
            return;
        serverText = db.lastError().text().trimmed();
    }
    m_failure = classifyText(serverText);
    switch (m_failure) {
    case Failure::Authentication:
        m_error = tr("The record server %1 refused user %2: %3").arg(place, config.user, serverText);
        break;
    case Failure::NoDatabase:
        m_error = tr("The record server %1 has no such database: %2").arg(place, serverText);
        break;
    case Failure::Unreachable:
        m_error = tr("The record server %1 cannot be reached: %2").arg(place, serverText);
        break;
    case Failure::Permission:
        m_error = tr("The record server %1 does not let user %2 in: %3").arg(place, config.user, serverText);
        break;
    default:
        m_failure = Failure::Other;
        m_error = tr("The record server %1 could not be used: %2").arg(place, serverText);
        break;
    }
}

ServerConnection::~ServerConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase ServerConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

int ServerConnection::socketDescriptor() const
{
    const PqSocket socketOf = pqSocket();
    if (!socketOf || !isOpen())
        return -1;
    // The driver hands out its PGconn (registered as "pg_conn*", the struct's own name).
    const QVariant handle = database().driver()->handle();
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return -1;
    const void* connection = *static_cast<void* const*>(handle.constData());
    return connection ? socketOf(connection) : -1;
}

namespace {
QAtomicInteger<int> g_abandoned;
}

void noteAbandonedServerThread()
{
    g_abandoned.ref();
}

int abandonedServerThreads()
{
    return g_abandoned.loadRelaxed();
}

int exitPastAbandonedServerThreads(int exitCode)
{
    if (abandonedServerThreads() > 0) {
        std::fflush(nullptr);
        ::_exit(exitCode);
    }
    return exitCode;
}

void ServerInterrupter::arm(int socketDescriptor)
{
    QMutexLocker lock(&m_mutex);
    m_socket = socketDescriptor;
}

void ServerInterrupter::disarm()
{
    QMutexLocker lock(&m_mutex);
    m_socket = -1;
}

bool ServerInterrupter::interrupt()
{
    QMutexLocker lock(&m_mutex);
    return m_socket >= 0 && ::shutdown(m_socket, SHUT_RDWR) == 0;
}

} // namespace vd
