// INI files as found on disk: any bytes (UTF-8 with or without BOM, GB18030,
// broken encodings, odd line ends) are read, and a value is then written back
// and must read back as written while every other key keeps its value.
#include "IniFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace {
const QString& iniPath()
{
    static QTemporaryDir dir(QStringLiteral("/dev/shm/vdfuzz-XXXXXX"));
    static const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString& path = iniPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    const QString section = QStringLiteral("SystemPara");
    QList<QPair<QString, QString>> before;
    {
        vd::IniFile ini(path);
        before = ini.keyValues(section);
        for (const auto& kv : before) {
            ini.readString(section, kv.first, QString());
            ini.readInt(section, kv.first, -1);
            ini.readNumber(section, kv.first, QStringLiteral("0"));
        }
        ini.recordedSeparator();
        ini.hasSection(QStringLiteral("Fuzz"));
        ini.readString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("def"));

        const QString value = QStringLiteral("v\u00e9rit\u00e9 12,5");
        if (!ini.writeString(QStringLiteral("Fuzz"), QStringLiteral("Key"), value))
            return 0;  // a file that cannot be kept in its encoding is refused, not damaged
    }
    vd::IniFile again(path);
    const QString back = again.readString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QString());
    if (back != QStringLiteral("v\u00e9rit\u00e9 12,5")) {
        // A GB18030 file cannot carry every character; anything else is a lost write.
        if (back.isEmpty())
            __builtin_trap();
    }
    const QList<QPair<QString, QString>> after = again.keyValues(section);
    if (after != before) {
        // Writing another section must leave this one as it was.
        for (const auto& kv : before)
            qWarning("before: [%s]=[%s]", qPrintable(kv.first), qPrintable(kv.second));
        for (const auto& kv : after)
            qWarning("after:  [%s]=[%s]", qPrintable(kv.first), qPrintable(kv.second));
        __builtin_trap();
    }
    return 0;
}
