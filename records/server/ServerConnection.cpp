#include "ServerConnection.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QSqlError>

namespace vd {

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("vd::RecordServer", text);
}

ServerConnection::Failure classify(const QString& serverText)
{
    const QString t = serverText.toLower();
    if (t.contains(QLatin1String("password")) || t.contains(QLatin1String("authentication")))
        return ServerConnection::Failure::Authentication;
    if (t.contains(QLatin1String("database")) && t.contains(QLatin1String("does not exist")))
        return ServerConnection::Failure::NoDatabase;
    if (t.contains(QLatin1String("could not connect")) || t.contains(QLatin1String("connection refused"))
        || t.contains(QLatin1String("timeout")) || t.contains(QLatin1String("could not translate host"))
        || t.contains(QLatin1String("no route")) || t.contains(QLatin1String("network is unreachable")))
        return ServerConnection::Failure::Unreachable;
    return ServerConnection::Failure::Other;
}
} // namespace

bool ServerConnection::driverAvailable()
{
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"));
}

ServerConnection::ServerConnection(const RecordServerConfig& config, int connectTimeoutSeconds)
{
    static QAtomicInteger<quint64> serial;
    m_name = QStringLiteral("voltdeck-server-%1").arg(++serial);
    const QString where = QStringLiteral("%1:%2/%3").arg(config.host).arg(config.port).arg(config.database);
    if (!driverAvailable()) {
        m_failure = Failure::Other;
        m_error = tr("The program cannot talk to PostgreSQL servers here: its database driver is missing.");
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    db.setHostName(config.host);
    db.setPort(config.port);
    db.setDatabaseName(config.database);
    db.setUserName(config.user);
    const QString sslMode = RecordServerConfig::sslModes().contains(config.sslMode) ? config.sslMode
                                                                                   : QStringLiteral("prefer");
    db.setConnectOptions(QStringLiteral("connect_timeout=%1;sslmode=%2;application_name=voltdeck")
                             .arg(qMax(1, connectTimeoutSeconds))
                             .arg(sslMode));
    if (db.open())
        return;
    const QString serverText = db.lastError().text().trimmed();
    m_failure = classify(serverText);
    switch (m_failure) {
    case Failure::Authentication:
        m_error = tr("The record server %1 refused user %2: %3").arg(where, config.user, serverText);
        break;
    case Failure::NoDatabase:
        m_error = tr("The record server %1 has no such database: %2").arg(where, serverText);
        break;
    case Failure::Unreachable:
        m_error = tr("The record server %1 cannot be reached: %2").arg(where, serverText);
        break;
    default:
        m_error = tr("The record server %1 could not be used: %2").arg(where, serverText);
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

} // namespace vd
