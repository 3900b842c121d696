#include "InstrumentClaim.h"

#include "Instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace vd {

InstrumentClaim::InstrumentClaim() = default;

InstrumentClaim::~InstrumentClaim()
{
    release();
}

QString InstrumentClaim::folder()
{
    const QString configured = qEnvironmentVariable("VOLTDECK_CLAIM_DIR");
    return configured.isEmpty() ? QDir(QDir::tempPath()).filePath(QStringLiteral("voltdeck-instruments")) : configured;
}

QString InstrumentClaim::keyOf(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive))
        return trimmed.toLower();
    const QString real = QFileInfo(trimmed).canonicalFilePath();
    return real.isEmpty() ? trimmed : real;
}

bool InstrumentClaim::claim(const QString& address, QString* message)
{
    release();
    const QString dir = folder();
    if (!QFileInfo(dir).isDir()) {
        QDir().mkpath(dir);
#ifdef Q_OS_UNIX
        // Every user's programs claim here; the sticky bit keeps each user's claims their own.
        ::chmod(QFile::encodeName(dir).constData(), 01777);
#endif
    }
    const QString key = keyOf(address);
    const QString stem = QDir(dir).filePath(
        QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(24)));
    auto lock = std::make_unique<QLockFile>(stem + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);  // only a dead holder frees it
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        m_holderFile = stem + QStringLiteral(".holder");
        // Who holds it, for the next program's message: the instance name is not in the lock.
        QSaveFile holder(m_holderFile);
        if (holder.open(QIODevice::WriteOnly)) {
            holder.write(QString::number(QCoreApplication::applicationPid()).toUtf8() + '\n'
                         + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n'
                         + Instance::current().toUtf8() + '\n' + key.toUtf8() + '\n');
            holder.commit();
        }
        return true;
    }
    if (lock->error() != QLockFile::LockFailedError)
        return true;  // a machine whose temporary folder cannot take the claim still opens the port
    if (!message)
        return false;
    qint64 pid = 0;
    QString host;
    QString program;
    lock->getLockInfo(&pid, &host, &program);
    QString instance;
    QFile holder(stem + QStringLiteral(".holder"));
    if (holder.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = holder.readAll().split('\n');
        if (lines.size() >= 3 && lines.at(0).toLongLong() == pid) {
            program = QString::fromUtf8(lines.at(1));
            instance = QString::fromUtf8(lines.at(2));
        }
    }
    const QString who = instance.isEmpty() ? tr("%1 (process %2)").arg(program.isEmpty() ? QStringLiteral("voltdeck") : program).arg(pid)
                                           : tr("%1 instance %2 (process %3)").arg(program, instance).arg(pid);
    *message = tr("The instrument %1 is in use by %2. It is connected as soon as that program lets it go.")
                   .arg(QDir::toNativeSeparators(address.trimmed()), who);
    return false;
}

void InstrumentClaim::release()
{
    if (!m_lock)
        return;
    QFile::remove(m_holderFile);
    m_lock->unlock();
    m_lock.reset();
    m_holderFile.clear();
}

} // namespace vd
