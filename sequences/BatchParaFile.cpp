#include "BatchParaFile.h"

#include "Helpers.h"
#include "SettingsKeys.h"

namespace vd {

namespace {
namespace K = SettingsKeys;

constexpr QLatin1String kCheckSetV{"CheckSetV"};
constexpr QLatin1String kCheckSetC{"CheckSetC"};
constexpr QLatin1String kCheckDelay{"CheckDelay"};
} // namespace

QList<QPair<QString, QString>> BatchParaFile::keyValues(const BatchParaStru& b)
{
    return {
        {kCheckSetV, flagText(b.CheckSetV)},
        {K::SetVFrom, FloatToStrGeneral(b.SetVFrom)},
        {K::SetVTo, FloatToStrGeneral(b.SetVTo)},
        {kCheckSetC, flagText(b.CheckSetC)},
        {K::SetCFrom, FloatToStrGeneral(b.SetCFrom)},
        {K::SetCTo, FloatToStrGeneral(b.SetCTo)},
        {kCheckDelay, flagText(b.CheckDelay)},
        {K::DelayTime, FloatToStrGeneral(b.DelayTime)},
    };
}

void BatchParaFile::read(const IniFile& ini, const QString& s, BatchParaStru* b)
{
    b->CheckSetV = readFlag(ini, s, kCheckSetV);
    b->SetVFrom = ini.readNumber(s, K::SetVFrom, QStringLiteral("5"));
    b->SetVTo = ini.readNumber(s, K::SetVTo, QStringLiteral("5"));
    b->CheckSetC = readFlag(ini, s, kCheckSetC);
    b->SetCFrom = ini.readNumber(s, K::SetCFrom, QStringLiteral("1"));
    b->SetCTo = ini.readNumber(s, K::SetCTo, QStringLiteral("1"));
    b->CheckDelay = readFlag(ini, s, kCheckDelay);
    b->DelayTime = ini.readNumber(s, K::DelayTime, QStringLiteral("1"));
}

QString BatchParaFile::flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

bool BatchParaFile::readFlag(const IniFile& ini, const QString& section, const QString& key)
{
    return ini.readInt(section, key, 1) != 0;
}

} // namespace vd
