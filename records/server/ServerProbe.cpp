#include "ServerProbe.h"

#include "ServerConnection.h"
#include "ServerSchema.h"

#include <QCoreApplication>

namespace vd {

QString probeRecordServer(const RecordServerConfig& config)
{
    ServerConnection connection(config);
    if (!connection.isOpen())
        return connection.errorText();
    QSqlDatabase db = connection.database();
    QString error;
    int version = 0;
    if (!ServerSchema::ensure(db, &error, &version))
        return error;
    return QCoreApplication::translate("vd::RecordServer", "Connected to %1, schema version %2; records will be kept as station %3.")
        .arg(config.host)
        .arg(version)
        .arg(config.stationName());
}

} // namespace vd
