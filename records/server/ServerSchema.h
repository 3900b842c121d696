#pragma once

#include "ServerProblem.h"

#include <QSqlDatabase>
#include <QString>

namespace vd {

// The server's tables. Stations only check the version (a SELECT): making and upgrading the
// tables is the explicit set-up, run once with an account allowed to create tables, as
// numbered steps recorded in schema_version, all pending steps in one transaction under an
// advisory lock, so two set-ups at once neither collide nor apply a step twice.
class ServerSchema
{
public:
    static int latestVersion();

    struct Check
    {
        ServerProblem problem = ServerProblem::None;  // None, NotSetUp, SchemaNewer, Permission, ...
        int version = 0;
        QString error;  // in the current language
    };
    // What a station needs before it records: our version, and the rights to insert.
    static Check check(QSqlDatabase& db, const QString& user);

    struct SetUp
    {
        bool ok = false;
        int before = 0;      // the version found
        int version = 0;     // the version afterwards
        int notNumbers = 0;  // texts of older records that were no number, kept as NULL
        QString error;
    };
    static SetUp setUp(QSqlDatabase& db);

    static QString notSetUpText(int version);
    static QString newerText(int version);
};

} // namespace vd
