#pragma once

#include "RecordServerConfig.h"
#include "ServerProblem.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QString>

namespace vd {

// One connection to the record server, for the thread that makes it (a Qt SQL connection
// must stay in its thread). Every wait on the server is bounded: connecting gives up after a
// few seconds, a statement after StatementTimeoutMs (a table another client holds locked),
// and keepalives end a connection whose peer has vanished without a word.
class ServerConnection
{
public:
    using Failure = ServerProblem;
    static constexpr int ConnectTimeoutSeconds = 3;
    static constexpr int StatementTimeoutMs = 10000;

    // statementTimeoutMs 0: no limit (the set-up rewrites whole tables).
    explicit ServerConnection(const RecordServerConfig& config, int connectTimeoutSeconds = ConnectTimeoutSeconds,
                              int statementTimeoutMs = StatementTimeoutMs);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    bool isOpen() const { return m_failure == Failure::None; }
    Failure failure() const { return m_failure; }
    // What went wrong, in the current language, with the server's own words.
    QString errorText() const { return m_error; }
    // A handle to use within a scope; no copy may outlive this object.
    QSqlDatabase database() const;
    // The socket under the connection (-1 when unknown), for ServerInterrupter.
    int socketDescriptor() const;

    // The Qt driver is installed (libqt6sql6-psql).
    static bool driverAvailable();
    // The kind of a failed statement: lost connection, missing rights, missing table...
    static Failure classify(const class QSqlError& error);
    static QString where(const RecordServerConfig& config);

private:
    QString m_name;
    Failure m_failure = Failure::None;
    QString m_error;
};

// Ends a statement under way on another thread's connection at once (closing, a cancel):
// the socket is shut down, so the call blocked in it returns with a lost connection. Only
// the socket is touched, never the connection's memory, and only while it is armed.
class ServerInterrupter
{
public:
    void arm(int socketDescriptor);
    void disarm();
    // Any thread; returns whether a connection was cut.
    bool interrupt();

private:
    QMutex m_mutex;
    int m_socket = -1;
};

// Server threads that did not end in time at closing (stuck in a host lookup): the process
// must then leave without running static destructors (_exit after flushing).
void noteAbandonedServerThread();
int abandonedServerThreads();
// The end of a program's main(): returns exitCode, or, when a server thread was left behind,
// flushes and leaves with it at once.
int exitPastAbandonedServerThreads(int exitCode);

} // namespace vd
