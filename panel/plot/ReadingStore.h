#pragma once

#include "ReadingSeries.h"

#include <QElapsedTimer>
#include <QObject>
#include <array>
#include <memory>

namespace vd {

class HistoryFile;

// The readings since start, one series per channel (0 measured voltage,
// 1 measured current, 2 DVM), held once and drawn by every plot.
//
// With a history file attached, what the store holds in memory (chunks,
// summaries, the file's read cache) stays within a budget: the oldest chunks
// move to the file as new ones fill.
class ReadingStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int ChannelCount = 3;
    static constexpr qint64 DefaultBudgetBytes = qint64(256) << 20;

    explicit ReadingStore(QObject* parent = nullptr);
    ~ReadingStore() override;

    // Non-finite values and unknown channels are skipped (no signal).
    void append(int channel, double seconds, double value);
    // Stamped with the seconds since the store was created.
    void appendNow(int channel, double value);
    double elapsedSeconds() const;

    const ReadingSeries& series(int channel) const { return m_series[size_t(channel)]; }
    // Everything the store holds in memory, the history file's cache and
    // spare chunk included at their full size.
    qint64 memoryBytes() const;

    // From now on readings beyond `budgetBytes` go to `file`.
    void attachHistory(std::unique_ptr<HistoryFile> file, qint64 budgetBytes);
    const HistoryFile* historyFile() const { return m_history.get(); }
    qint64 budgetBytes() const { return m_budget; }
    qint64 spilledChunks() const;

signals:
    void appended(int channel);
    // The history file could not be written: readings stay in memory.
    void historyFailed(const QString& message);

private:
    void keepWithinBudget();

    std::array<ReadingSeries, ChannelCount> m_series;
    std::shared_ptr<HistoryFile> m_history;
    qint64 m_budget = 0;
    bool m_historyBroken = false;
    QElapsedTimer m_clock;
};

} // namespace vd
