// Plot history benchmarks: a store that keeps at most its memory budget and
// moves older readings to its history file, drawn whole or zoomed, against
// plain QCustomPlot graphs holding every point where those fit in memory.
#include "BenchFigures.h"
#include "HistoryFile.h"
#include "ReadingPlot.h"
#include "ReadingStore.h"
#include "SeriesPlottable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace vd;

namespace {
constexpr int Width = 973;
constexpr int Height = 590;
constexpr double Hour = 3600.0;

using bench::medianMs;
using bench::print;
using bench::rssBytes;

double value(int channel, qint64 i)
{
    const double t = double(i);
    return 10.0 * (channel + 1) + 5.0 * std::sin(t * 1e-6 * (channel + 1)) + 0.01 * double((i * 7919) % 101);
}


// Our plot: one SeriesPlottable per channel over the store, as ReadingPlot draws them.
struct OurPlot
{
    QCustomPlot plot;
    explicit OurPlot(const ReadingStore& store)
    {
        plot.resize(Width, Height);
        plot.setViewport(plot.rect());
        for (int c = 0; c < 3; ++c) {
            auto* s = new SeriesPlottable(plot.xAxis, plot.yAxis);
            s->setPen(QPen(ReadingPlot::channelColor(c), 0));
            s->setSeries(&store.series(c));
        }
        plot.yAxis->setRange(-5, 70);
    }
};

// The reference: QCustomPlot graphs with adaptive sampling, the usual way.
struct PlainPlot
{
    QCustomPlot plot;
    PlainPlot(qint64 points, double step)
    {
        plot.resize(Width, Height);
        plot.setViewport(plot.rect());
        for (int c = 0; c < 3; ++c) {
            QCPGraph* g = plot.addGraph();
            g->setAdaptiveSampling(true);
            g->setPen(QPen(ReadingPlot::channelColor(c), 0));
            QVector<QCPGraphData> data(points);
            for (qint64 i = 0; i < points; ++i)
                data[int(i)] = QCPGraphData(double(i) * step, value(c, i));
            g->data()->set(data, true);
        }
        plot.yAxis->setRange(-5, 70);
    }
};

std::unique_ptr<HistoryFile> newHistory(const QTemporaryDir& dir)
{
    QString error;
    auto file = HistoryFile::create(dir.path(), &error);
    if (!file) {
        std::printf("history: %s\n", qPrintable(error));
        std::exit(1);
    }
    return file;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const qint64 budget = ReadingStore::DefaultBudgetBytes;
    double plainFull = 0, plainHour = 0, plainAppend = 0;
    std::vector<std::function<void()>> later;

    // 1. Thirty days at the fast profile, 215M readings over three channels; first, so the
    // resident memory is that of a fresh process. Printed once the references are measured.
    {
        const qint64 perChannel = 215000000 / 3;
        const double step = 30.0 * 24 * Hour / double(perChannel);
        QTemporaryDir dir;
        const qint64 rssBefore = rssBytes();
        ReadingStore store;
        store.attachHistory(newHistory(dir), budget);
        QElapsedTimer fillTimer;
        fillTimer.start();
        for (qint64 i = 0; i < perChannel; ++i)
            for (int c = 0; c < 3; ++c)
                store.append(c, double(i) * step, value(c, i));
        const double fillS = double(fillTimer.nsecsElapsed()) / 1e9;
        OurPlot ours(store);
        const double last = store.series(0).lastTime();
        ours.plot.xAxis->setRange(0, last);
        const qint64 missesBefore = store.historyFile()->cacheMisses();
        ours.plot.replot();
        const double fullMs = medianMs(11, [&] { ours.plot.replot(); });
        const qint64 fullMisses = store.historyFile()->cacheMisses() - missesBefore;

        ours.plot.xAxis->setRange(last / 2 - Hour, last / 2);
        QElapsedTimer cold;
        cold.start();
        ours.plot.replot();
        const double coldMs = double(cold.nsecsElapsed()) / 1e6;
        const double hourMs = medianMs(11, [&] { ours.plot.replot(); });
        // Each redraw of a different hour reads only that hour's chunks.
        int hour = 0;
        const double otherHourMs = medianMs(11, [&] {
            const double end = last * (0.05 + 0.09 * hour++);
            ours.plot.xAxis->setRange(end - Hour, end);
            ours.plot.replot();
        });
        const qint64 rss = rssBytes();
        const double storeMB = double(store.memoryBytes()) / 1048576.0;
        const double plainRssMB = 3.0 * double(perChannel) * sizeof(QCPGraphData) / 1048576.0;

        later.push_back([=, &plainFull, &plainHour] {
        print("history_full_view_30d", fullMs, "ms median",
              QStringLiteral("ratio %1 vs plain QCustomPlot's full view of 3 x 10M, %2 ms (it cannot hold 30 days "
                             "within the memory); %3 file reads; target < 16 ms")
                  .arg(fullMs / plainFull, 0, 'f', 3)
                  .arg(plainFull, 0, 'f', 1)
                  .arg(fullMisses));
        print("history_zoom_1h_30d", hourMs, "ms median",
              QStringLiteral("ratio %1 vs plain QCustomPlot's hour of 3 x 10M, %2 ms; first draw %3 ms, "
                             "a new hour each time %4 ms")
                  .arg(hourMs / plainHour, 0, 'f', 3)
                  .arg(plainHour, 0, 'f', 2)
                  .arg(coldMs, 0, 'f', 2)
                  .arg(otherHourMs, 0, 'f', 2));
        print("history_rss_30d", double(rss) / 1048576.0, "MB",
              QStringLiteral("ratio %1 vs the %2 MB plain QCustomPlot's points alone would take; store %3 MB of "
                             "%4 MB budget; grew %5 MB; filled in %6 s; target < 300 MB")
                  .arg(double(rss) / 1048576.0 / plainRssMB, 0, 'f', 3)
                  .arg(plainRssMB, 0, 'f', 0)
                  .arg(storeMB, 0, 'f', 1)
                  .arg(double(budget) / 1048576.0, 0, 'f', 0)
                  .arg(double(rss - rssBefore) / 1048576.0, 0, 'f', 1)
                  .arg(fillS, 0, 'f', 1));
        });
    }


    // References first, on 3 x 10M points at 0.1 s (about 11.6 days): full view, an hour, append + full redraw.
    const qint64 n10 = 10000000;
    {
        PlainPlot plain(n10, 0.1);
        const double last = double(n10 - 1) * 0.1;
        plain.plot.xAxis->setRange(0, last);
        plain.plot.replot();
        plainFull = medianMs(5, [&] { plain.plot.replot(); });
        plain.plot.xAxis->setRange(last / 2 - Hour, last / 2);
        plainHour = medianMs(11, [&] { plain.plot.replot(); });
        qint64 next = n10;
        plainAppend = medianMs(5, [&] {
            for (int c = 0; c < 3; ++c)
                plain.plot.graph(c)->addData(double(next) * 0.1, value(c, next));
            plain.plot.xAxis->setRange(0, double(next) * 0.1);
            ++next;
            plain.plot.replot();
        });
    }

    for (const auto& report : later)
        report();

    // 2. 3 x 10M readings under the default budget: append one per channel, redraw the full view.
    {
        QTemporaryDir dir;
        ReadingStore store;
        store.attachHistory(newHistory(dir), budget);
        QElapsedTimer fillTimer;
        fillTimer.start();
        for (qint64 i = 0; i < n10; ++i)
            for (int c = 0; c < 3; ++c)
                store.append(c, double(i) * 0.1, value(c, i));
        const double appendNs = double(fillTimer.nsecsElapsed()) / double(3 * n10);
        OurPlot ours(store);
        qint64 next = n10;
        ours.plot.xAxis->setRange(0, double(next) * 0.1);
        ours.plot.replot();
        const double ms = medianMs(21, [&] {
            for (int c = 0; c < 3; ++c)
                store.append(c, double(next) * 0.1, value(c, next));
            ours.plot.xAxis->setRange(0, double(next) * 0.1);
            ++next;
            ours.plot.replot();
        });
        print("history_append_redraw_3x10M", ms, "ms median",
              QStringLiteral("ratio %1 vs plain QCustomPlot %2 ms; %3 MB in memory, %4 MB on file")
                  .arg(ms / plainAppend, 0, 'f', 3)
                  .arg(plainAppend, 0, 'f', 1)
                  .arg(double(store.memoryBytes()) / 1048576.0, 0, 'f', 1)
                  .arg(double(store.historyFile()->fileBytes()) / 1048576.0, 0, 'f', 0));
        print("history_append_3x10M", appendNs, "ns/reading",
              QStringLiteral("append path including the spill of %1 chunks to the file").arg(store.spilledChunks()));

        // The spill's write, on the GUI thread: one chunk record per 16384 readings of a channel.
        HistoryFile::Chunk* chunk = new HistoryFile::Chunk();
        std::fill(std::begin(chunk->value), std::end(chunk->value), 1.0);
        auto file = newHistory(dir);
        const double writeMs = medianMs(101, [&] { file->write(*chunk); });
        delete chunk;
        print("history_spill_write", writeMs, "ms per chunk",
              QStringLiteral("%1 KB buffered write; %2 ns per reading amortised")
                  .arg(HistoryFile::RecordBytes / 1024)
                  .arg(writeMs * 1e6 / double(ReadingSeries::ChunkSize), 0, 'f', 1));
    }

    return 0;
}
