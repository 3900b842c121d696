#pragma once

#include "ReadingSeries.h"

#include <QCoreApplication>
#include <QString>
#include <array>
#include <atomic>
#include <functional>

namespace vd {

// Plot data files (*.plt): UTF-8 text, tab-separated, "\n" line ends ("\r\n"
// accepted on reading), numbers always with "." whatever the locale.
//
//   VOLTDECK-PLOT<TAB>1
//   <channel><TAB><seconds><TAB><value>      one line per point, per channel in time order
//   END<TAB><number of points>
//
// Numbers are written in their shortest round-trip form, so a saved plot loads
// back bit for bit. The end line lets a truncated file be told from a short one.
// Files are read a block at a time, never whole, so lines longer than
// LongestLine bytes are refused.
class PltFile
{
    Q_DECLARE_TR_FUNCTIONS(vd::PltFile)
public:
    // Voltage, current, DVM, then voltage and current of outputs 2 to 4 (as the reading store).
    static constexpr int ChannelCount = 9;
    static constexpr int Version = 1;
    static constexpr qint64 LongestLine = 4096;
    using Channels = std::array<ReadingSeries, ChannelCount>;
    using Snapshots = std::array<ReadingSeries::Snapshot, ChannelCount>;

    // Shared with a worker thread: the caller reads done/total and may set cancel.
    struct Progress
    {
        std::atomic<qint64> done{0};
        std::atomic<qint64> total{0};
        std::atomic<bool> cancel{false};
        // Called on the working thread each time done moves on.
        std::function<void()> moved;
    };
    // Takes each point as it is read; false stops the reading, and read()
    // then returns false with *error left to the caller.
    using PointSink = std::function<bool(int channel, double seconds, double value)>;

    static QByteArray magic() { return QByteArrayLiteral("VOLTDECK-PLOT"); }

    // All give a message naming the file (and line) when they fail.
    static bool save(const QString& path, const Snapshots& data, QString* error, Progress* progress = nullptr);
    // The file's points in file order, as they are read: a failure may come
    // after points went to the sink.
    static bool read(const QString& path, const PointSink& sink, QString* error, Progress* progress = nullptr);
    // The whole file into memory; *out is left untouched on failure.
    static bool load(const QString& path, Channels* out, QString* error, Progress* progress = nullptr);
    static bool parse(const char* data, qint64 size, const QString& displayName, Channels* out, QString* error,
                      Progress* progress = nullptr);
};

} // namespace vd
