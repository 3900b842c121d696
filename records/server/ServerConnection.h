#pragma once

#include "RecordServerConfig.h"

#include <QSqlDatabase>
#include <QString>

namespace vd {

// One connection to the record server, for the thread that makes it (a Qt SQL connection
// must stay in its thread). Connecting gives up after a few seconds, so an unreachable server
// costs a bounded wait, never a hang.
class ServerConnection
{
public:
    enum class Failure { None, Unreachable, Authentication, NoDatabase, Other };

    explicit ServerConnection(const RecordServerConfig& config, int connectTimeoutSeconds = 3);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    bool isOpen() const { return m_failure == Failure::None; }
    Failure failure() const { return m_failure; }
    // What went wrong, in the current language, with the server's own words.
    QString errorText() const { return m_error; }
    QSqlDatabase database() const;

    // The Qt driver is installed (libqt6sql6-psql).
    static bool driverAvailable();

private:
    QString m_name;
    Failure m_failure = Failure::None;
    QString m_error;
};

} // namespace vd
