#pragma once

#include "RecordServerConfig.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

namespace vd {

class ServerConnection;

// A record-server connection kept open between uses, in the thread that made
// it: made (and the schema brought up to date) on first use, and made afresh
// after a failure. Connecting with a password exchange costs far more than a
// run's insert, so a station pays it once, not per run.
class KeptServerConnection
{
public:
    explicit KeptServerConnection(RecordServerConfig config);
    ~KeptServerConnection();

    // Open and ready for runs; false with the problem in the current language.
    bool ready(QString* problem);
    // Whether the open connection was already used (a failure on it may be a stale connection).
    bool reused() const { return m_uses > 1; }
    QSqlDatabase database() const;
    // Forgets the connection after a failure; the next `ready` connects anew.
    void drop();

private:
    RecordServerConfig m_config;
    std::unique_ptr<ServerConnection> m_connection;
    int m_uses = 0;
};

} // namespace vd
