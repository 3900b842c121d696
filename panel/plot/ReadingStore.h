#pragma once

#include "ReadingSeries.h"

#include <QElapsedTimer>
#include <QObject>
#include <array>

namespace vd {

// The readings since start, one series per channel (0 measured voltage,
// 1 measured current, 2 DVM), held once and drawn by every plot.
class ReadingStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int ChannelCount = 3;

    explicit ReadingStore(QObject* parent = nullptr);

    // Non-finite values and unknown channels are skipped (no signal).
    void append(int channel, double seconds, double value);
    // Stamped with the seconds since the store was created.
    void appendNow(int channel, double value);
    double elapsedSeconds() const;

    const ReadingSeries& series(int channel) const { return m_series[size_t(channel)]; }
    qint64 memoryBytes() const;

signals:
    void appended(int channel);

private:
    std::array<ReadingSeries, ChannelCount> m_series;
    QElapsedTimer m_clock;
};

} // namespace vd
