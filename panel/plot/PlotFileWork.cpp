#include "PlotFileWork.h"

#include "HistoryFile.h"
#include "ReadingStore.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <limits>
#include <new>
#include <sys/resource.h>

namespace vd {
namespace {
qint64 procField(const QString& file, const QByteArray& field)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// How much more this process can take before allocations fail or the system
// runs short: the address space left under its limit, the commit charge left
// when the system does not overcommit, and the memory it has available.
qint64 spareMemoryBytes()
{
    static const bool strictCommit = [] {
        QFile f(QStringLiteral("/proc/sys/vm/overcommit_memory"));
        return f.open(QIODevice::ReadOnly) && f.readAll().trimmed() == "2";
    }();
    qint64 spare = std::numeric_limits<qint64>::max();
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const qint64 used = procField(QStringLiteral("/proc/self/status"), "VmSize:");
        if (used >= 0)
            spare = std::min(spare, qint64(limit.rlim_cur) - used);
    }
    const QString meminfo = QStringLiteral("/proc/meminfo");
    if (strictCommit) {
        const qint64 commitLimit = procField(meminfo, "CommitLimit:");
        const qint64 committed = procField(meminfo, "Committed_AS:");
        if (commitLimit >= 0 && committed >= 0)
            spare = std::min(spare, commitLimit - committed);
    }
    const qint64 available = procField(meminfo, "MemAvailable:");
    if (available >= 0)
        spare = std::min(spare, available);
    return spare;
}
} // namespace

PlotFileWork::PlotFileWork(QObject* parent)
    : QObject(parent)
{
}

PlotFileWork::~PlotFileWork()
{
    cancel();
    wait();
}

void PlotFileWork::start(Job job, const QString& outOfMemory, const QString& failed)
{
    m_progress.moved = [this] {
        const qint64 total = m_progress.total;
        const int permille = total > 0 ? int(std::min<qint64>(999, m_progress.done * 1000 / total)) : 0;
        if (permille != m_permille) {
            m_permille = permille;
            emit progressed(permille);
        }
    };
    m_thread = std::thread([this, job = std::move(job), outOfMemory, failed] {
        QString error;
        bool ok = false;
        // By the time a handler runs, what the work held is already freed.
        try {
            ok = job(&m_progress, &error);
        } catch (const std::bad_alloc&) {
            error = outOfMemory;
        } catch (const std::exception& e) {
            error = failed.arg(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            error = failed.arg(QStringLiteral("?"));
        }
        m_ok = ok;
        m_error = ok ? QString() : error;
        emit finished();
    });
}

void PlotFileWork::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

QString PlotFileWork::tooLargeMessage(const QString& path)
{
    return tr("The plot file \"%1\" is too large to be opened with the memory available.")
        .arg(QDir::toNativeSeparators(path));
}

std::unique_ptr<ReadingStore> PlotFileWork::loadIntoStore(const QString& path, const QString& historyFolder,
                                                          qint64 budgetBytes, QThread* owner,
                                                          PltFile::Progress* progress, QString* error)
{
    const QString name = QDir::toNativeSeparators(path);
    // Made here, so it belongs to this thread until handed over whole.
    auto store = std::make_unique<ReadingStore>();
    if (!historyFolder.isEmpty()) {
        QString why;
        std::unique_ptr<HistoryFile> file = HistoryFile::create(historyFolder, &why);
        if (!file) {
            *error = tr("Cannot open the plot file \"%1\": %2").arg(name, why);
            return nullptr;
        }
        store->attachHistory(std::move(file), budgetBytes);
    }
    ReadingStore* const s = store.get();
    qint64 points = 0;
    bool memoryShort = false;
    const PltFile::PointSink sink = [s, &points, &memoryShort](int channel, double t, double v) {
        s->append(channel, t, v);
        // Stop while the rest of the program still has room to run, rather
        // than let some other thread meet the allocation that fails.
        if (++points % ReadingSeries::ChunkSize == 0 && spareMemoryBytes() < ReserveBytes) {
            memoryShort = true;
            return false;
        }
        // A file is held whole or not at all: no dropping points to make room.
        return !s->historyFailing();
    };
    if (!PltFile::read(path, sink, error, progress)) {
        if (memoryShort) {
            *error = tooLargeMessage(path);
        } else if (s->historyFailing()) {
            *error = tr("The plot file \"%1\" cannot be opened: its points do not fit in the memory set aside for "
                        "the plot, and the plot history file cannot take them: %2")
                         .arg(name, s->historyFile()->lastReason());
        }
        return nullptr;
    }
    store->moveToThread(owner);
    return store;
}

} // namespace vd
