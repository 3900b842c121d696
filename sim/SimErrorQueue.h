#pragma once

#include <QByteArray>
#include <QStringList>

namespace vd {

// The instrument's error queue, as "SYST:ERR?" reads it: oldest first, entries as
// "code,\"text\"", at most 16; when full, the newest entry becomes "Queue overflow".
class SimErrorQueue
{
public:
    void push(int code, const char* text);
    QByteArray pop(); // the oldest entry, or "0,\"No error\"" when empty
    void clear() { m_entries.clear(); }
    QStringList entries() const { return m_entries; }

private:
    QStringList m_entries;
};

} // namespace vd
