#pragma once

#include "ReadingSeries.h"

#include <QElapsedTimer>
#include <QObject>
#include <array>
#include <memory>

namespace vd {

class HistoryFile;

// The readings since start, one series per channel (0 measured voltage,
// 1 measured current, 2 DVM; then voltage and current of outputs 2 to 4 of a
// multi-channel supply, see channelOf), held once and drawn by every plot.
//
// With a history file attached, what the store holds in memory (chunks,
// summaries, the file's read cache) stays within a budget: the oldest chunks
// move to the file as new ones fill.
//
// When the file cannot be written (a full disk), readings stay in memory and
// the write is tried again as readings come, after 1 s, then twice as long
// each time up to a minute. Memory may grow past the budget by overflowBytes()
// meanwhile; beyond that the oldest chunk in memory of the channel holding
// most is dropped (counted in droppedPoints()). The failure and the first
// drop are each reported once.
class ReadingStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxOutputs = 4;
    static constexpr int ChannelCount = 3 + 2 * (MaxOutputs - 1);
    // The channel of an output's voltage (quantity 0) or current (1): output 1's are 0 and 1,
    // output n's 2n - 1 and 2n; -1 for outputs beyond MaxOutputs.
    static constexpr int channelOf(int output, int quantity)
    {
        return output < 1 || output > MaxOutputs || quantity < 0 || quantity > 1 ? -1
               : output == 1                                                   ? quantity
                                                                               : 2 * output - 1 + quantity;
    }
    // The output a channel belongs to (the DVM's, 2, counts as output 1's).
    static constexpr int outputOf(int channel) { return channel < 3 ? 1 : (channel + 1) / 2; }
    static constexpr qint64 DefaultBudgetBytes = qint64(256) << 20;
    static constexpr qint64 MinOverflowBytes = qint64(16) << 20;
    static constexpr qint64 FirstRetryMs = 1000;
    static constexpr qint64 LongestRetryMs = 60000;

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
    QString historyFolder() const;
    qint64 budgetBytes() const { return m_budget; }
    // A quarter of the budget, at least MinOverflowBytes.
    qint64 overflowBytes() const { return m_overflow; }
    // Chunks no longer in memory (in the history file or dropped).
    qint64 spilledChunks() const;
    // The last write to the history file failed and has not succeeded since.
    bool historyFailing() const { return m_failing; }
    qint64 droppedPoints() const { return m_droppedPoints; }

signals:
    void appended(int channel);
    // The history file could not be written (readings stay in memory), or
    // readings had to be dropped; each said once.
    void historyFailed(const QString& message);

private:
    void keepWithinBudget();
    ReadingSeries* channelToSpill();

    std::array<ReadingSeries, ChannelCount> m_series;
    std::shared_ptr<HistoryFile> m_history;
    qint64 m_budget = 0;
    qint64 m_overflow = 0;
    bool m_failing = false;
    bool m_failureReported = false;
    bool m_dropReported = false;
    qint64 m_retryAtMs = 0;
    qint64 m_retryDelayMs = FirstRetryMs;
    qint64 m_droppedPoints = 0;
    QElapsedTimer m_clock;
};

} // namespace vd
