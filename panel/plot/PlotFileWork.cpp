#include "PlotFileWork.h"

#include "HistoryFile.h"
#include "ReadingStore.h"

#include <QDir>
#include <QThread>
#include <algorithm>
#include <new>

namespace vd {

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
    const PltFile::PointSink sink = [s](int channel, double t, double v) {
        s->append(channel, t, v);
        // A file is held whole or not at all: no dropping points to make room.
        return !s->historyFailing();
    };
    if (!PltFile::read(path, sink, error, progress)) {
        if (s->historyFailing()) {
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
