#include "HistoryFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vd {
namespace {
QString lockPath(const QString& file)
{
    return file + QStringLiteral(".lock");
}

bool writeAll(int fd, const char* p, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= n;
        offset += n;
    }
    return true;
}
} // namespace

QString HistoryFile::folderIn(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("PlotHistory"));
}

int HistoryFile::dropStale(const QString& folder)
{
    const QDir dir(folder);
    int dropped = 0;
    // A lock without its file (a program that died while starting) goes too.
    const QString lockSuffix = fileSuffix() + QStringLiteral(".lock");
    QStringList files = dir.entryList({QLatin1Char('*') + fileSuffix(), QLatin1Char('*') + lockSuffix}, QDir::Files);
    for (QString& name : files) {
        if (name.endsWith(lockSuffix))
            name.chop(5);
    }
    files.removeDuplicates();
    for (const QString& name : files) {
        const QString path = dir.filePath(name);
        QLockFile lock(lockPath(path));
        // No age limit: a run of weeks holds its lock all along. A lock whose
        // process is gone counts as stale whatever its age.
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        if (QFile::exists(path) && QFile::remove(path))
            ++dropped;
        lock.unlock();
    }
    return dropped;
}

std::unique_ptr<HistoryFile> HistoryFile::create(const QString& folder, QString* error)
{
    const QString shown = QDir::toNativeSeparators(folder);
    if (!QDir().mkpath(folder)) {
        *error = tr("Cannot create the plot history folder \"%1\".").arg(shown);
        return nullptr;
    }
    // A process may hold several (the live readings, an opened plot file).
    static std::atomic<int> serial{0};
    const QString path = QDir(folder).filePath(QStringLiteral("history-%1-%2-%3%4")
                                                   .arg(QCoreApplication::applicationPid())
                                                   .arg(QDateTime::currentMSecsSinceEpoch())
                                                   .arg(++serial)
                                                   .arg(fileSuffix()));
    auto lock = std::make_unique<QLockFile>(lockPath(path));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        *error = tr("Cannot lock the plot history file \"%1\".").arg(QDir::toNativeSeparators(path));
        return nullptr;
    }
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = tr("Cannot create the plot history file \"%1\": %2")
                     .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    return std::unique_ptr<HistoryFile>(new HistoryFile(path, fd, std::move(lock)));
}

HistoryFile::HistoryFile(const QString& path, int fd, std::unique_ptr<QLockFile> lock)
    : m_path(path)
    , m_fd(fd)
    , m_lock(std::move(lock))
{
}

HistoryFile::~HistoryFile()
{
    ::close(m_fd);
    QFile::remove(m_path);
    m_lock->unlock();
}

qint64 HistoryFile::write(const Chunk& chunk)
{
    if (!writeAll(m_fd, reinterpret_cast<const char*>(&chunk), RecordBytes, m_end)) {
        m_reason = QString::fromLocal8Bit(std::strerror(errno));
        m_error = tr("Cannot write the plot history file \"%1\": %2. The plot keeps further readings in memory and tries again.")
                      .arg(QDir::toNativeSeparators(m_path), m_reason);
        return -1;
    }
    const qint64 offset = m_end;
    m_end += RecordBytes;
    return offset;
}

bool HistoryFile::read(qint64 offset, Chunk* into) const
{
    char* p = reinterpret_cast<char*>(into);
    qint64 left = RecordBytes;
    while (left > 0) {
        const ssize_t n = ::pread(m_fd, p, size_t(left), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;  // error, or the file was cut short underneath
        p += n;
        left -= n;
        offset += n;
    }
    return true;
}

const HistoryFile::Chunk* HistoryFile::cached(qint64 offset)
{
    if (m_last && m_last->offset == offset)
        return m_last->chunk.get();
    Slot* victim = nullptr;
    for (Slot& s : m_slots) {
        if (s.offset == offset) {
            s.used = ++m_clock;
            m_last = &s;
            return s.chunk.get();
        }
        if (!victim || s.used < victim->used)
            victim = &s;
    }
    if (int(m_slots.size()) < m_capacity) {
        m_slots.emplace_back();
        m_slots.back().chunk = std::make_unique<Chunk>();
        victim = &m_slots.back();
    }
    ++m_misses;
    m_last = nullptr;
    victim->offset = -1;
    if (!read(offset, victim->chunk.get()))
        return nullptr;
    victim->offset = offset;
    victim->used = ++m_clock;
    m_last = victim;
    return victim->chunk.get();
}

void HistoryFile::setCacheCapacity(int chunks)
{
    m_capacity = std::max(1, chunks);
    m_slots.reserve(size_t(m_capacity));
    if (int(m_slots.size()) > m_capacity) {
        m_slots.resize(size_t(m_capacity));
        m_slots.shrink_to_fit();
    }
    m_last = nullptr;
}

} // namespace vd
