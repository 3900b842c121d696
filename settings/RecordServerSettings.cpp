#include "RecordServerSettings.h"

#include "SettingsStore.h"

namespace vd {

namespace {
const QLatin1String kServerSection{"RecordServer"};
const QLatin1String kServerEnabled{"Enabled"};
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
    c.enabled = ini.readInt(kServerSection, kServerEnabled, 0) != 0;
    c.host = ini.readString(kServerSection, kHost, QString()).trimmed();
    const int port = ini.readInt(kServerSection, kPort, 5432);
    c.port = port > 0 && port <= 65535 ? port : 5432;
    c.database = ini.readString(kServerSection, kDatabase, QString()).trimmed();
    c.user = ini.readString(kServerSection, kUser, QString()).trimmed();
    const QString ssl = ini.readString(kServerSection, kSslMode, QStringLiteral("prefer")).trimmed().toLower();
    c.sslMode = RecordServerConfig::sslModes().contains(ssl) ? ssl : QStringLiteral("prefer");
    c.station = ini.readString(kServerSection, kStation, QString()).trimmed();
    return c;
}

bool RecordServerSettings::write(SettingsStore& store, const RecordServerConfig& c)
{
    return store.writeNumberSections({{kServerSection, kServerEnabled, c.enabled ? QStringLiteral("1") : QStringLiteral("0")},
                                      {kServerSection, kHost, IniFile::limitedValue(c.host)},
                                      {kServerSection, kPort, QString::number(c.port)},
                                      {kServerSection, kDatabase, IniFile::limitedValue(c.database)},
                                      {kServerSection, kUser, IniFile::limitedValue(c.user)},
                                      {kServerSection, kSslMode, c.sslMode},
                                      {kServerSection, kStation, IniFile::limitedValue(c.station)}});
}

} // namespace vd
