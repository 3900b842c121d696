#pragma once

#include "RecordServerConfig.h"

#include <QString>

namespace vd {

// "Test connection": connects as a station would, prepares the tables, and says what happened in
// the current language (connected and the schema version, or the server's own error text).
// Blocks for at most the connect time-out: call it off the window's thread.
QString probeRecordServer(const RecordServerConfig& config);

} // namespace vd
