#include "SimFault.h"

namespace vd {

namespace {
struct FaultName { SimFault fault; const char* name; };
constexpr FaultName kFaultNames[] = {
    {SimFault::Silent, "silent"},        {SimFault::Garbage, "garbage"},
    {SimFault::SplitReplies, "split"},   {SimFault::CrLf, "crlf"},
    {SimFault::SlowReplies, "slow"},     {SimFault::OverlongLines, "overlong"},
    {SimFault::Babble, "babble"},        {SimFault::DropAfterSet, "dropafterset"},
};
} // namespace

bool simFaultFromName(const QString& name, SimFault* fault)
{
    for (const FaultName& entry : kFaultNames) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            if (fault)
                *fault = entry.fault;
            return true;
        }
    }
    return false;
}

QString simFaultName(SimFault fault)
{
    for (const FaultName& entry : kFaultNames) {
        if (entry.fault == fault)
            return QLatin1String(entry.name);
    }
    return QString();
}

bool simGarbageModeFromName(const QString& name, SimGarbageMode* mode)
{
    const QString n = name.trimmed().toLower();
    if (n != QLatin1String("bytes") && n != QLatin1String("digit"))
        return false;
    if (mode)
        *mode = n == QLatin1String("digit") ? SimGarbageMode::Digit : SimGarbageMode::Bytes;
    return true;
}

QString simGarbageModeName(SimGarbageMode mode)
{
    return mode == SimGarbageMode::Digit ? QStringLiteral("digit") : QStringLiteral("bytes");
}

} // namespace vd
