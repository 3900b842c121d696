#pragma once

#include <QSqlDatabase>
#include <QString>

namespace vd {

// The server's tables, made and upgraded by the program: numbered steps recorded in
// schema_version, all pending steps in one transaction under an advisory lock, so two
// stations starting at once neither collide nor apply a step twice.
class ServerSchema
{
public:
    static int latestVersion();
    // Brings the schema up to latestVersion(); returns false with *error on failure. *version
    // (when given) is the version the server holds afterwards.
    static bool ensure(QSqlDatabase& db, QString* error, int* version = nullptr);
};

} // namespace vd
