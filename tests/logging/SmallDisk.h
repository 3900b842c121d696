#pragma once
// A real small file system for full-disk tests: a tmpfs of a given size
// mounted on a temporary folder (needs root, as in CI; tests skip otherwise).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace vd::test {

class SmallDisk
{
public:
    explicit SmallDisk(int kilobytes)
    {
        if (!m_dir.isValid())
            return;
        m_mounted = QProcess::execute(QStringLiteral("mount"),
                                      {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                       QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("voltdeck-test"),
                                       m_dir.path()})
            == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_dir.path()});
    }
    bool isMounted() const { return m_mounted; }
    QString path(const QString& name = QString()) const { return name.isEmpty() ? m_dir.path() : m_dir.filePath(name); }

    // Fills the disk with one file until only about `leaveBytes` are free.
    bool fillLeaving(qint64 leaveBytes) const
    {
        QFile filler(path(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        // Give back what the log may use.
        return filler.resize(std::max<qint64>(0, filler.size() - leaveBytes));
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace vd::test
