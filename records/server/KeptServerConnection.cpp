#include "KeptServerConnection.h"

#include "ServerConnection.h"
#include "ServerSchema.h"

namespace vd {

KeptServerConnection::KeptServerConnection(RecordServerConfig config)
    : m_config(std::move(config))
{
}

KeptServerConnection::~KeptServerConnection() = default;

bool KeptServerConnection::ready(QString* problem, ServerProblem* kind)
{
    if (m_connection && m_connection->isOpen() && m_connection->database().isOpen()) {
        ++m_uses;
        return true;
    }
    m_connection = std::make_unique<ServerConnection>(m_config);
    m_uses = 1;
    ServerProblem failure = m_connection->failure();
    if (m_connection->isOpen()) {
        QSqlDatabase db = m_connection->database();
        const ServerSchema::Check check = ServerSchema::check(db, m_config.user);
        failure = check.problem;
        *problem = check.error;
    } else {
        *problem = m_connection->errorText();
    }
    if (failure == ServerProblem::None)
        return true;
    if (kind)
        *kind = failure;
    m_connection.reset();
    return false;
}

void KeptServerConnection::drop()
{
    m_connection.reset();
    m_uses = 0;
}

} // namespace vd
