#include "DataFolder.h"

#include "Instance.h"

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

QString shared(bool* usingUserFolder)
{
    const QString exe = QCoreApplication::applicationDirPath();
    return choose(exe, !exe.isEmpty() && QFileInfo(exe).isWritable(),
                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), usingUserFolder);
}

QString standard(bool* usingUserFolder)
{
    const QString base = shared(usingUserFolder);
    const QString instance = Instance::current();
    if (instance.isEmpty())
        return base;
    const QString folder = Instance::folderIn(base, instance);
    QDir().mkpath(folder);
    return folder;
}

} // namespace vd::DataFolder
