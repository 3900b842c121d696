#include "InstanceLock.h"

#include "Instance.h"

#include <QDir>
#include <QLockFile>

namespace vd {

InstanceLock::InstanceLock() = default;
InstanceLock::~InstanceLock() = default;

QString InstanceLock::fileName()
{
    return QStringLiteral("instance.lock");
}

bool InstanceLock::acquire(const QString& instanceFolder, const QString& instanceName, QString* message)
{
    QDir().mkpath(instanceFolder);
    auto lock = std::make_unique<QLockFile>(QDir(instanceFolder).filePath(fileName()));
    // Only a dead holder makes the lock stale, never its age: an instance may run for months.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return true;
    }
    if (message) {
        qint64 pid = 0;
        QString host;
        QString program;
        if (lock->error() == QLockFile::LockFailedError && lock->getLockInfo(&pid, &host, &program))
            *message = Instance::runningText(instanceName, pid);
        else
            *message = Instance::unlockableText(instanceName, instanceFolder);
    }
    return false;
}

bool InstanceLock::held() const
{
    return m_lock && m_lock->isLocked();
}

} // namespace vd
