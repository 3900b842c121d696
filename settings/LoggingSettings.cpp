#include "LoggingSettings.h"

#include "DataFolder.h"
#include "SettingsStore.h"

#include <QDir>

namespace vd {

namespace {
const QLatin1String kSection{"Logging"};
const QLatin1String kEnabled{"Enabled"};
const QLatin1String kFolder{"Folder"};
} // namespace

QString LoggingSettings::defaultFolder()
{
    return QDir(DataFolder::standard()).filePath(QStringLiteral("logs"));
}

LoggingConfig LoggingSettings::read(const IniFile& ini)
{
    LoggingConfig c;
    c.enabled = ini.readInt(kSection, kEnabled, 0) != 0;
    c.folder = ini.readString(kSection, kFolder, QString()).trimmed();
    if (c.folder.isEmpty())
        c.folder = defaultFolder();
    return c;
}

bool LoggingSettings::write(SettingsStore& store, const LoggingConfig& c)
{
    return store.writeNumberSections({{kSection, kEnabled, c.enabled ? QStringLiteral("1") : QStringLiteral("0")},
                                      {kSection, kFolder, IniFile::limitedValue(c.folder)}});
}

} // namespace vd
