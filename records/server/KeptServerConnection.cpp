#include "KeptServerConnection.h"

#include "ServerConnection.h"
#include "ServerSchema.h"

namespace vd {

KeptServerConnection::KeptServerConnection(RecordServerConfig config)
    : m_config(std::move(config))
{
}

KeptServerConnection::~KeptServerConnection() = default;

bool KeptServerConnection::ready(QString* problem)
{
    if (m_connection && m_connection->isOpen() && m_connection->database().isOpen()) {
        ++m_uses;
        return true;
    }
    m_connection = std::make_unique<ServerConnection>(m_config);
    m_uses = 1;
    if (!m_connection->isOpen()) {
        *problem = m_connection->errorText();
    } else {
        QSqlDatabase db = m_connection->database();
        if (ServerSchema::ensure(db, problem))
            return true;
    }
    m_connection.reset();
    return false;
}

QSqlDatabase KeptServerConnection::database() const
{
    return m_connection ? m_connection->database() : QSqlDatabase();
}

void KeptServerConnection::drop()
{
    m_connection.reset();
    m_uses = 0;
}

} // namespace vd
