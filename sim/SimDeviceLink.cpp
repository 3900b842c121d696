#include "SimDeviceLink.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace vd {
namespace SimDeviceLink {

bool point(const QString& linkPath, const QString& target, const void* owner)
{
    const QByteArray link = QFile::encodeName(linkPath);
    const QByteArray temp = link + ".tmp" + QByteArray::number(qint64(::getpid()))
        + QByteArray::number(quintptr(owner), 16);
    ::unlink(temp.constData());
    if (::symlink(QFile::encodeName(target).constData(), temp.constData()) != 0)
        return false;
    if (::rename(temp.constData(), link.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

void removeIfPointsAt(const QString& linkPath, const QString& target)
{
    if (linkPath.isEmpty())
        return;
    const QFileInfo info(linkPath);
    if (info.isSymLink() && info.symLinkTarget() == target)
        ::unlink(QFile::encodeName(linkPath).constData());
}

} // namespace SimDeviceLink
} // namespace vd
