#include "RecordConnection.h"

#include "RecordSchema.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace vd {
namespace {
QAtomicInt g_connectionCounter;

// Another program (or a second window) may hold the file for a moment; wait
// that long for it, then report the database's "locked" error.
constexpr int kBusyTimeoutMs = 2000;
} // namespace

RecordConnection::RecordConnection(const QString& path, Mode mode)
    : m_name(QStringLiteral("vd_records_%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
    const QFileInfo info(path);
    if (!info.isFile() || !hasSQLiteHeader(path))
        return;
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs);
    if (mode == Mode::Read || isMarkedReadOnly(path))
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(info.absoluteFilePath());
    db.setConnectOptions(options);
    if (!db.open())
        return;
    m_open = checkTable();
    if (!m_open)
        db.close();
}

RecordConnection::~RecordConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase RecordConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool RecordConnection::hasSQLiteHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray magic("SQLite format 3\0", 16);
    return file.read(magic.size()) == magic;
}

bool RecordConnection::isMarkedReadOnly(const QString& path)
{
    const QFileInfo info(path);
    return !(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

bool RecordConnection::checkTable()
{
    QSqlQuery query(database());
    // The table name is ours, never operator text.
    if (!query.exec(QStringLiteral("PRAGMA table_info(") + RecordSchema::tableName() + QLatin1Char(')'))) {
        m_error = query.lastError().databaseText();
        return false;
    }
    QStringList names;
    while (query.next())
        names.append(query.value(1).toString());
    if (query.lastError().isValid()) {
        m_error = query.lastError().databaseText();
        return false;
    }
    return names == RecordSchema::columnNames();
}

} // namespace vd
