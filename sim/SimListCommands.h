#pragma once

#include "SimErrorQueue.h"
#include "SimListMemory.h"
#include "SimNumberForm.h"
#include "SimScpiParser.h"

#include <QByteArray>
#include <QElapsedTimer>

namespace vd {

// The instrument's "LIST:" commands against its list memory. "LIST:AREA n" takes
// repartitionMs to erase and divide the memory; until then "LIST:AREA?" answers the old
// partition and other list commands are refused, as the instrument is busy. The getters see
// a finished repartition. The default finishes within the 500 ms the program waits after
// sending the command, with room for the command's own time on the line; 500 or more shows
// what a slower instrument does.
class SimListCommands
{
public:
    static constexpr int DefaultRepartitionMs = 450;

    // Step values above the ratings are refused.
    SimListCommands(double ratedVoltage, double ratedCurrent);

    // A list query; *answered false (and an error queued) when it has no answer.
    QByteArray query(const SimScpiCommand& cmd, SimNumberForm form, SimErrorQueue& errors, bool* answered);
    // A list set command with at least one parameter.
    void set(const SimScpiCommand& cmd, SimErrorQueue& errors);

    // A repartition finishes when its time has come, whoever looks first.
    void finishRepartition() const;

    void setRepartitionMs(int ms) { m_repartitionMs = qMax(0, ms); }
    int repartitionMs() const { return m_repartitionMs; }
    bool repartitioning() const;
    int area() const;
    const SimListMemory& memory() const;
    // Makes "LIST:AREA?" answer n until the next "LIST:AREA n" command; -1 restores the real answer.
    void setAreaReply(int n) { m_areaReply = n; }

private:
    void setArea(const QByteArray& param, SimErrorQueue& errors);
    void storeStepValue(const SimScpiCommand& cmd, SimErrorQueue& errors);

    double m_ratedVoltage = 0.0;
    double m_ratedCurrent = 0.0;
    QElapsedTimer m_clock;
    mutable SimListMemory m_list;
    mutable int m_pendingArea = 0;    // files of a repartition under way, 0 when none
    mutable qint64 m_areaReadyMs = 0; // on m_clock
    int m_repartitionMs = DefaultRepartitionMs;
    int m_areaReply = -1;
};

} // namespace vd
