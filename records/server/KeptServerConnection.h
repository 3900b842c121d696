#pragma once

#include "RecordServerConfig.h"
#include "ServerProblem.h"

#include <QString>
#include <memory>

namespace vd {

class ServerConnection;

// A record-server connection kept open between uses, in the thread that made it: made (and
// the schema version and the station's rights checked) on first use, and made afresh after a
// failure. Connecting with a password exchange costs far more than a run's insert, so a
// station pays it once, not per run.
class KeptServerConnection
{
public:
    explicit KeptServerConnection(RecordServerConfig config);
    ~KeptServerConnection();

    // Open and ready for runs; false with the problem in the current language and its kind.
    bool ready(QString* problem, ServerProblem* kind = nullptr);
    // Whether the open connection was already used (a failure on it may be a stale connection).
    bool reused() const { return m_uses > 1; }
    ServerConnection* connection() const { return m_connection.get(); }
    // Forgets the connection after a failure; the next `ready` connects anew.
    void drop();

private:
    RecordServerConfig m_config;
    std::unique_ptr<ServerConnection> m_connection;
    int m_uses = 0;
};

} // namespace vd
