#pragma once

#include "PltFile.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace vd {

class ReadingStore;

// One load or save of a plot file on a thread of its own, so the owner's
// thread keeps polling and drawing. Progress and the end reach the owner
// through queued signals. Nothing thrown leaves the work's thread: running
// out of memory becomes the message given to start(), any other exception the
// `failed` message with its text.
class PlotFileWork : public QObject
{
    Q_OBJECT
public:
    using Job = std::function<bool(PltFile::Progress* progress, QString* error)>;
    // What a load leaves to the rest of the program (drawing, polling, their
    // threads) when the budget is more than the memory there is.
    static constexpr qint64 ReserveBytes = qint64(64) << 20;

    explicit PlotFileWork(QObject* parent = nullptr);
    // Cancels work still running and waits for it.
    ~PlotFileWork() override;

    // `failed` has a place (%1, or the lowest one left) for the exception's text.
    void start(Job job, const QString& outOfMemory, const QString& failed);
    void cancel() { m_progress.cancel = true; }
    bool isCancelled() const { return m_progress.cancel; }
    // Joins the thread; after finished() this returns at once.
    void wait();
    bool succeeded() const { return m_ok; }
    QString error() const { return m_error; }

    // On the work's thread: a plot file's points in a store of their own, held
    // within `budgetBytes` by a history file in `historyFolder` (no folder:
    // all in memory). Null with *error set when the file is refused, the work
    // is cancelled, the history file cannot take the points or the memory
    // left to the program falls to ReserveBytes. The store belongs to `owner`
    // when returned.
    static QString tooLargeMessage(const QString& path);
    static std::unique_ptr<ReadingStore> loadIntoStore(const QString& path, const QString& historyFolder,
                                                       qint64 budgetBytes, QThread* owner,
                                                       PltFile::Progress* progress, QString* error);

signals:
    // Thousandths of the work done.
    void progressed(int permille);
    void finished();

private:
    std::thread m_thread;
    PltFile::Progress m_progress;
    int m_permille = -1;  // the work's thread only
    bool m_ok = false;
    QString m_error;
};

} // namespace vd
