#pragma once

#include <QString>

namespace vd {

class PtySimulator;

// One operator command for a running simulator, as typed on psu-sim's standard input:
//   fault <silent|garbage|split|crlf|slow|overlong|all> <on|off>
//   garbage <bytes|digit>           number-form <plain|sign|exponent|unit|current5>
//   baud <n>        parity <none|odd|even>            paced <on|off>
//   delay <ms>      load <ohms>      dvm <volts>      area <n>     repartition <ms>
//   idn [text]      hangup           restart
// Returns false for an unknown or malformed command; *message says what happened.
bool runSimCommand(PtySimulator& sim, const QString& line, QString* message);

} // namespace vd
