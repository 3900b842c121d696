#include "RecordServerSettings.h"

#include "SettingsStore.h"

namespace vd {

namespace {
const QLatin1String kSection{"RecordServer"};
const QLatin1String kEnabled{"Enabled"};
const QLatin1String kHost{"Host"};
const QLatin1String kPort{"Port"};
const QLatin1String kDatabase{"Database"};
const QLatin1String kUser{"User"};
const QLatin1String kSslMode{"SslMode"};
const QLatin1String kStation{"Station"};
} // namespace

RecordServerConfig RecordServerSettings::read(const IniFile& ini)
{
    RecordServerConfig c;
    c.enabled = ini.readInt(kSection, kEnabled, 0) != 0;
    c.host = ini.readString(kSection, kHost, QString()).trimmed();
    const int port = ini.readInt(kSection, kPort, 5432);
    c.port = port > 0 && port <= 65535 ? port : 5432;
    c.database = ini.readString(kSection, kDatabase, QString()).trimmed();
    c.user = ini.readString(kSection, kUser, QString()).trimmed();
    const QString ssl = ini.readString(kSection, kSslMode, QStringLiteral("prefer")).trimmed().toLower();
    c.sslMode = RecordServerConfig::sslModes().contains(ssl) ? ssl : QStringLiteral("prefer");
    c.station = ini.readString(kSection, kStation, QString()).trimmed();
    return c;
}

bool RecordServerSettings::write(SettingsStore& store, const RecordServerConfig& c)
{
    return store.writeNumberSections({{kSection, kEnabled, c.enabled ? QStringLiteral("1") : QStringLiteral("0")},
                                      {kSection, kHost, IniFile::limitedValue(c.host)},
                                      {kSection, kPort, QString::number(c.port)},
                                      {kSection, kDatabase, IniFile::limitedValue(c.database)},
                                      {kSection, kUser, IniFile::limitedValue(c.user)},
                                      {kSection, kSslMode, c.sslMode},
                                      {kSection, kStation, IniFile::limitedValue(c.station)}});
}

} // namespace vd
