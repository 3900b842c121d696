#pragma once

#include "RecordServerConfig.h"

#include <QString>

namespace vd {

// "Test connection": connects as a station would, checks the schema version and the station's
// rights (never changes anything), and says what happened in the current language (connected
// and the schema version, or the reason, with the server's own text).
// Blocks for at most the connect time-out: call it off the window's thread.
QString probeRecordServer(const RecordServerConfig& config);

// The explicit set-up: makes or upgrades the server's tables with an account allowed to create
// tables. Blocks while older records are converted: call it off the window's thread.
struct ServerSetUpResult
{
    bool ok = false;
    int version = 0;
    QString message;  // what happened, in the current language
};
ServerSetUpResult setUpRecordServer(const RecordServerConfig& config);
// The same, as the Record Server dialog's button shows it.
QString setUpRecordServerText(const RecordServerConfig& config);

} // namespace vd
