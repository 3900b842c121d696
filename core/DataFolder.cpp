#include "DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vd::DataFolder {

QString choose(const QString& exeFolder, bool exeFolderWritable, const QString& userFolder, bool* usingUserFolder)
{
    const bool useUserFolder = !userFolder.isEmpty() && (!exeFolderWritable || exeFolder.isEmpty());
    if (usingUserFolder)
        *usingUserFolder = useUserFolder;
    if (!useUserFolder)
        return exeFolder;
    QDir().mkpath(userFolder);
    return userFolder;
}

QString standard(bool* usingUserFolder)
{
    const QString exe = QCoreApplication::applicationDirPath();
    return choose(exe, !exe.isEmpty() && QFileInfo(exe).isWritable(),
                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), usingUserFolder);
}

} // namespace vd::DataFolder
