// Plot benchmarks: redraw costs against plain QCustomPlot graphs holding the
// same points, memory per point, statistics exactness and .plt throughput.
#include "BenchFigures.h"
#include "LivePlot.h"
#include "PltFile.h"
#include "ReadingStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

using namespace vd;

namespace {
constexpr int Width = 973;
constexpr int Height = 590;

using bench::medianMs;
using bench::print;
using bench::rssBytes;

double value(int channel, qint64 i)
{
    const double t = double(i);
    return 10.0 * (channel + 1) + 5.0 * std::sin(t * 1e-4 * (channel + 1)) + 0.01 * double((i * 7919) % 101);
}

void fill(ReadingStore& store, qint64 points)
{
    for (qint64 i = 0; i < points; ++i)
        for (int c = 0; c < 3; ++c)
            store.append(c, double(i) * 0.1, value(c, i));
}

// The reference: QCustomPlot graphs with adaptive sampling, the usual way.
struct PlainPlot
{
    QCustomPlot plot;
    explicit PlainPlot(qint64 points)
    {
        plot.resize(Width, Height);
        plot.setViewport(plot.rect());
        for (int c = 0; c < 3; ++c) {
            QCPGraph* g = plot.addGraph();
            g->setAdaptiveSampling(true);
            g->setPen(QPen(ReadingPlot::channelColor(c), 0));  // same pen as ours
            QVector<QCPGraphData> data(points);
            for (qint64 i = 0; i < points; ++i)
                data[int(i)] = QCPGraphData(double(i) * 0.1, value(c, i));
            g->data()->set(data, true);
        }
        plot.yAxis->setRange(-5, 70);
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);

    // 1. Append one reading and redraw, 1,000,000 points per channel, 100 s in view.
    {
        const qint64 n = 1000000;
        ReadingStore store;
        fill(store, n);
        LivePlot live(&store);
        live.resize(Width, Height);
        live.setValueAxis(-5, 70);
        live.refreshNow();
        qint64 next = n;
        const double ours = medianMs(200, [&] {
            store.append(int(next % 3), double(next) * 0.1, value(int(next % 3), next));
            ++next;
            live.refreshNow();
        });
        PlainPlot plain(n);
        qint64 nextPlain = n;
        const double reference = medianMs(50, [&] {
            const int c = int(nextPlain % 3);
            plain.plot.graph(c)->addData(double(nextPlain) * 0.1, value(c, nextPlain));
            ++nextPlain;
            plain.plot.xAxis->setRange(double(nextPlain) * 0.1 - 100, double(nextPlain) * 0.1);
            plain.plot.replot();
        });
        print("append_redraw_1M", ours, "ms median",
              QStringLiteral("ratio %1 vs plain QCustomPlot %2 ms; target < 2 ms")
                  .arg(reference / ours, 0, 'f', 2).arg(reference, 0, 'f', 3));
    }

    // 2. Whole history (auto scale) with 10,000,000 points per channel; memory; mean.
    {
        const qint64 n = 10000000;
        const qint64 rssBefore = rssBytes();
        ReadingStore store;
        QElapsedTimer appendTimer;
        appendTimer.start();
        fill(store, n);
        const double appendNs = double(appendTimer.nsecsElapsed()) / double(3 * n);
        LivePlot live(&store);
        LivePlot second(&store);  // both plots draw from the one store
        live.resize(Width, Height);
        second.resize(Width, Height);
        live.autoScale();
        second.autoScale();
        const qint64 rssAfter = rssBytes();
        const double ours = medianMs(21, [&] { live.autoScale(); });

        const double perPoint = double(store.memoryBytes()) / double(3 * n);
        const double rssPerPoint = double(rssAfter - rssBefore) / double(3 * n);

        // Mean against an exact reference: integer parts and fractions summed apart.
        long double whole = 0, fraction = 0;
        for (qint64 i = 0; i < n; ++i) {
            const double v = value(0, i);
            const double w = std::trunc(v);
            whole += w;
            fraction += static_cast<long double>(v) - w;
        }
        const double reference = double((whole + fraction) / n);
        const double mean = store.series(0).mean();
        const double ulp = std::fabs(std::nextafter(reference, 0.0) - reference);
        double naive = 0;
        for (qint64 i = 0; i < n; ++i)
            naive += value(0, i);
        naive /= double(n);

        {
            PlainPlot plain(n);
            const double plainMs = medianMs(3, [&] {
                plain.plot.rescaleAxes();
                plain.plot.replot();
            });
            print("autoscale_redraw_10M", ours, "ms median",
                  QStringLiteral("ratio %1 vs plain QCustomPlot %2 ms; target < 16 ms")
                      .arg(plainMs / ours, 0, 'f', 1).arg(plainMs, 0, 'f', 1));
        }
        print("memory_3x10M", perPoint, "bytes/point",
              QStringLiteral("process RSS growth %1 bytes/point for both plots; target <= 24")
                  .arg(rssPerPoint, 0, 'f', 2));
        print("append_with_statistics", appendNs, "ns/point", QStringLiteral("O(1) per point, 30M points"));
        print("mean_error_10M", std::fabs(mean - reference) / ulp, "ulp",
              QStringLiteral("plain double sum is off by %1 ulp").arg(std::fabs(naive - reference) / ulp, 0, 'f', 0));
    }

    // 3. .plt save and load, 3 x 1,000,000 points.
    {
        const qint64 n = 1000000;
        ReadingStore store;
        fill(store, n);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bench.plt"));
        PltFile::Snapshots snapshots;
        for (int c = 0; c < 3; ++c)
            snapshots[size_t(c)] = store.series(c).snapshot();
        QString error;
        QElapsedTimer timer;
        timer.start();
        const bool saved = PltFile::save(path, snapshots, &error);
        const double saveS = double(timer.nsecsElapsed()) / 1e9;
        const double mb = double(QFileInfo(path).size()) / 1e6;
        PltFile::Channels loaded;
        timer.start();
        const bool ok = saved && PltFile::load(path, &loaded, &error);
        const double loadS = double(timer.nsecsElapsed()) / 1e9;
        if (!ok) {
            std::printf("plt: failed: %s\n", qPrintable(error));
            return 1;
        }
        print("plt_save_3x1M", mb / saveS, "MB/s", QStringLiteral("%1 MB in %2 s").arg(mb, 0, 'f', 1).arg(saveS, 0, 'f', 3));
        print("plt_load_3x1M", mb / loadS, "MB/s", QStringLiteral("%1 MB in %2 s").arg(mb, 0, 'f', 1).arg(loadS, 0, 'f', 3));
    }
    return 0;
}
