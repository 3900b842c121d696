#include "ServerProbe.h"
#include "RecordServerTr.h"

#include "ServerConnection.h"
#include "ServerSchema.h"

#include <QCoreApplication>

namespace vd {

namespace {
using recordserver::tr;
} // namespace

QString probeRecordServer(const RecordServerConfig& config)
{
    ServerConnection connection(config);
    if (!connection.isOpen())
        return connection.errorText();
    QSqlDatabase db = connection.database();
    const ServerSchema::Check check = ServerSchema::check(db, config.user);
    if (check.problem != ServerProblem::None)
        return check.error;
    return tr("Connected to %1, schema version %2; records will be kept as station %3.")
        .arg(config.host)
        .arg(check.version)
        .arg(config.stationName());
}

ServerSetUpResult setUpRecordServer(const RecordServerConfig& config)
{
    ServerSetUpResult result;
    ServerConnection connection(config, ServerConnection::ConnectTimeoutSeconds, 0);
    if (!connection.isOpen()) {
        result.message = connection.errorText();
        return result;
    }
    QSqlDatabase db = connection.database();
    const ServerSchema::SetUp s = ServerSchema::setUp(db);
    result.ok = s.ok;
    result.version = s.version;
    if (!s.ok) {
        result.message = s.error;
        return result;
    }
    result.message = s.before == s.version
        ? tr("The record server %1 is set up: schema version %2.").arg(ServerConnection::where(config)).arg(s.version)
        : tr("The record server %1 is set up: schema version %2 (was %3).")
              .arg(ServerConnection::where(config))
              .arg(s.version)
              .arg(s.before);
    if (s.notNumbers > 0)
        result.message += QLatin1Char(' ')
            + tr("Older records held %1 texts that were not numbers; they are kept empty (NULL).").arg(s.notNumbers);
    return result;
}

QString setUpRecordServerText(const RecordServerConfig& config)
{
    return setUpRecordServer(config).message;
}

} // namespace vd
