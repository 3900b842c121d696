#pragma once
// The throwaway PostgreSQL server `./run test` starts (VOLTDECK_PG_*): a fresh database per
// test, and the server stopped and started again for the tests that need an outage.
#include "RecordServerConfig.h"
#include "ServerConnection.h"
#include "ServerSchema.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <chrono>
#include <future>
#include <thread>
#include <unistd.h>

namespace vd::test {

struct PgServer
{
    // Why the server tests cannot run here; empty when they can.
    static QString unavailable()
    {
        if (qEnvironmentVariableIsEmpty("VOLTDECK_PG_HOST"))
            return QStringLiteral("no PostgreSQL test server: run the suite through ./run test");
        if (!ServerConnection::driverAvailable())
            return QStringLiteral("Qt's PostgreSQL driver is not installed (libqt6sql6-psql)");
        return {};
    }

    static RecordServerConfig config(const QString& database, const QString& station = QStringLiteral("bench-1"))
    {
        RecordServerConfig c;
        c.enabled = true;
        c.host = qEnvironmentVariable("VOLTDECK_PG_HOST");
        c.port = qEnvironmentVariableIntValue("VOLTDECK_PG_PORT");
        c.user = qEnvironmentVariable("VOLTDECK_PG_USER");
        c.database = database;
        c.sslMode = QStringLiteral("disable");
        c.station = station;
        return c;
    }

    // libpq takes the password from the environment, as a station would from ~/.pgpass.
    static void useRightPassword() { qputenv("PGPASSWORD", qgetenv("VOLTDECK_PG_PASSWORD")); }

    static bool exec(const QString& database, const QString& sql, QString* error = nullptr)
    {
        ServerConnection c(config(database));
        if (!c.isOpen()) {
            if (error)
                *error = c.errorText();
            return false;
        }
        QSqlQuery q(c.database());
        if (q.exec(sql))
            return true;
        if (error)
            *error = q.lastError().text();
        return false;
    }

    static bool freshDatabase(const QString& name)
    {
        return exec(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name))
            && exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(name));
    }

    // A fresh database set up as an administrator would: the owner account makes the tables.
    static bool freshSetUp(const QString& name)
    {
        if (!freshDatabase(name))
            return false;
        ServerConnection c(config(name));
        QSqlDatabase db = c.database();
        const ServerSchema::SetUp s = ServerSchema::setUp(db);
        if (!s.ok)
            qWarning("set-up: %s", qPrintable(s.error));
        return s.ok;
    }

    static qint64 number(const QString& database, const QString& sql)
    {
        ServerConnection c(config(database));
        if (!c.isOpen())
            return -1;
        QSqlQuery q(c.database());
        return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
    }

    // pg_ctl as the account that owns the server (root may not run it).
    static bool control(const QStringList& arguments)
    {
        QStringList args = {QStringLiteral("-D"), qEnvironmentVariable("VOLTDECK_PG_DATA")};
        args += arguments;
        QProcess p;
        if (::geteuid() == 0)
            p.start(QStringLiteral("runuser"),
                    QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
                                qEnvironmentVariable("VOLTDECK_PG_CTL")}
                        + args);
        else
            p.start(qEnvironmentVariable("VOLTDECK_PG_CTL"), args);
        return p.waitForFinished(60000) && p.exitCode() == 0;
    }
    static bool stop() { return control({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")}); }
    static bool start()
    {
        // The options the server was first started with are kept in postmaster.opts.
        return control({QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-l"),
                        qEnvironmentVariable("VOLTDECK_PG_DATA") + QStringLiteral("/../server.log"), QStringLiteral("start")});
    }
};

// Another client holding the records table locked, as a long maintenance job would: every
// insert waits behind it. Taken when the constructor returns, released after `ms`.
class TableLock
{
public:
    TableLock(const QString& database, int ms)
    {
        m_thread = std::thread([this, database, ms] {
            ServerConnection c(PgServer::config(database), 3, 0);
            QSqlDatabase db = c.database();
            bool ok = c.isOpen() && db.transaction();
            {
                QSqlQuery q(db);
                ok = ok && q.exec(QStringLiteral("LOCK TABLE test_records IN ACCESS EXCLUSIVE MODE"));
            }
            m_taken.set_value(ok);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            if (ok)
                db.commit();
        });
        m_held = m_taken.get_future().get();
    }
    ~TableLock() { m_thread.join(); }
    bool held() const { return m_held; }

private:
    std::promise<bool> m_taken;
    std::thread m_thread;
    bool m_held = false;
};

} // namespace vd::test
