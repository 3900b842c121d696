#pragma once

#include "Instance.h"

#include <QSysInfo>
#include <QString>
#include <QStringList>

namespace vd {

// Section [RecordServer] of the settings file: where a station's test records go when a line
// shares one PostgreSQL server. No password here: libpq finds it itself (PGPASSWORD, ~/.pgpass,
// a service file), so the settings file never holds a secret.
struct RecordServerConfig
{
    bool enabled = false;
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString sslMode = QStringLiteral("prefer");
    QString station;  // empty: the host name, and a named instance's name after it

    static QStringList sslModes()
    {
        return {QStringLiteral("disable"), QStringLiteral("prefer"), QStringLiteral("require"),
                QStringLiteral("verify-full")};
    }
    QString stationName() const
    {
        return station.trimmed().isEmpty() ? QSysInfo::machineHostName() + Instance::suffix(QStringLiteral("-"))
                                           : station.trimmed();
    }
    bool operator==(const RecordServerConfig& o) const
    {
        return enabled == o.enabled && host == o.host && port == o.port && database == o.database && user == o.user
            && sslMode == o.sslMode && station == o.station;
    }
};

} // namespace vd
