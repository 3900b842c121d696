#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace vd {

// One process per instance: a lock file in the instance's folder, held for the process's
// life. A lock left by a process that no longer runs (killed, crashed) is taken over.
class InstanceLock
{
public:
    InstanceLock();
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False, with the reason in the current language, when another live process holds it.
    bool acquire(const QString& instanceFolder, const QString& instanceName, QString* message);
    bool held() const;

    static QString fileName();

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace vd
