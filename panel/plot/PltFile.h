#pragma once

#include "ReadingSeries.h"

#include <QCoreApplication>
#include <QString>
#include <array>
#include <atomic>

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
class PltFile
{
    Q_DECLARE_TR_FUNCTIONS(vd::PltFile)
public:
    static constexpr int ChannelCount = 3;
    static constexpr int Version = 1;
    using Channels = std::array<ReadingSeries, ChannelCount>;
    using Snapshots = std::array<ReadingSeries::Snapshot, ChannelCount>;

    // Shared with a worker thread: the caller reads done/total and may set cancel.
    struct Progress
    {
        std::atomic<qint64> done{0};
        std::atomic<qint64> total{0};
        std::atomic<bool> cancel{false};
    };

    static QByteArray magic() { return QByteArrayLiteral("VOLTDECK-PLOT"); }

    // Both leave *out untouched and give a message naming the file (and line)
    // when they fail.
    static bool save(const QString& path, const Snapshots& data, QString* error, Progress* progress = nullptr);
    static bool load(const QString& path, Channels* out, QString* error, Progress* progress = nullptr);
    static bool parse(const char* data, qint64 size, const QString& displayName, Channels* out, QString* error,
                      Progress* progress = nullptr);
};

} // namespace vd
