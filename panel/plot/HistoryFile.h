#pragma once

#include "ReadingSeries.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QString>
#include <memory>

namespace vd {

// The append-only file that takes the chunks a ReadingStore no longer keeps in
// memory. Each running program has its own (named after its process, with a
// lock file beside it), removed when the store goes away; files left by a
// program that died are dropped by the next start (dropStale), while those of
// programs still running are kept.
//
// Reads go through pread, never a mapping: mapped pages would count against
// the program's resident memory. The few chunks a zoomed view needs are kept
// in a small cache whose size counts against the store's budget.
class HistoryFile
{
    Q_DECLARE_TR_FUNCTIONS(vd::HistoryFile)
public:
    using Chunk = ReadingSeries::Chunk;
    static constexpr qint64 RecordBytes = qint64(sizeof(Chunk));

    static QString folderIn(const QString& dataFolder);
    static QString fileSuffix() { return QStringLiteral(".vdhistory"); }
    // Removes history files in `folder` whose lock no live process holds; returns how many.
    static int dropStale(const QString& folder);
    // A new file in `folder`, or null with *error set.
    static std::unique_ptr<HistoryFile> create(const QString& folder, QString* error);
    ~HistoryFile();
    HistoryFile(const HistoryFile&) = delete;
    HistoryFile& operator=(const HistoryFile&) = delete;

    QString path() const { return m_path; }
    // Appends one chunk record; its offset, or -1 with lastError() set.
    qint64 write(const Chunk& chunk);
    // Any thread: reads the record at `offset` into *into.
    bool read(qint64 offset, Chunk* into) const;
    QString lastError() const { return m_error; }
    // The system's reason alone, for messages of the file's users.
    QString lastReason() const { return m_reason; }

    // GUI thread: the record at `offset` from the cache, read on a miss; null
    // when the file cannot be read. Valid until the next call.
    const Chunk* cached(qint64 offset);
    void setCacheCapacity(int chunks);
    int cacheCapacity() const { return m_capacity; }
    qint64 cacheBytes() const { return qint64(m_slots.size()) * RecordBytes; }
    qint64 fileBytes() const { return m_end; }

    // A chunk whose points went to the file, kept for the next chunk a series
    // starts: recycled memory costs no page faults and no system calls. The
    // store counts it as always held.
    std::shared_ptr<Chunk> takeSpare() { return std::move(m_spare); }
    void keepSpare(std::shared_ptr<Chunk> chunk) { m_spare = std::move(chunk); }
    qint64 cacheMisses() const { return m_misses; }

private:
    HistoryFile(const QString& path, int fd, std::unique_ptr<QLockFile> lock);

    struct Slot
    {
        qint64 offset = -1;
        quint64 used = 0;
        std::unique_ptr<Chunk> chunk;
    };
    QString m_path;
    int m_fd = -1;
    std::unique_ptr<QLockFile> m_lock;
    qint64 m_end = 0;
    QString m_error;
    QString m_reason;
    std::vector<Slot> m_slots;
    int m_capacity = 4;
    quint64 m_clock = 0;
    qint64 m_misses = 0;
    Slot* m_last = nullptr;
    std::shared_ptr<Chunk> m_spare;
};

} // namespace vd
