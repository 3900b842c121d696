// Opening a big plot file in the plot window under a small memory budget: the
// peak resident memory and the time, against reading the same file wholly
// into memory (what opening a file cost before it went through the bounded
// store). A process of its own, so the peak is that of opening alone.
#include "BenchFigures.h"
#include "HistoryFile.h"
#include "PlotFileMaker.h"
#include "PlotWindow.h"
#include "PltFile.h"
#include "ReadingStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace vd;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const qint64 perChannel = argc > 1 ? QByteArray(argv[1]).toLongLong() : 10000000;
    const qint64 budget = qint64(16) << 20;
    QTemporaryDir dir;
    const QString plt = dir.filePath(QStringLiteral("big.plt"));
    test::MadePlotFile made;
    if (!test::makePlotFile(plt, perChannel, &made)) {
        std::printf("cannot write %s\n", qPrintable(plt));
        return 1;
    }
    const double fileMB = double(made.bytes) / 1048576.0;
    const QString label = QStringLiteral("3x%1M").arg(double(perChannel) / 1e6, 0, 'g', 3);

    // The program's way: a live store with its history file and the budget, the window opening the file.
    double boundedMB = 0, boundedGrowthMB = 0, boundedS = 0, spilledMB = 0;
    {
        ReadingStore live;
        QString error;
        auto file = HistoryFile::create(dir.filePath(QStringLiteral("PlotHistory")), &error);
        if (!file) {
            std::printf("history: %s\n", qPrintable(error));
            return 1;
        }
        live.attachHistory(std::move(file), budget);
        PlotWindow window(&live);
        bench::resetPeakRss();
        const qint64 before = bench::rssBytes();
        QElapsedTimer timer;
        timer.start();
        if (!window.loadPlotFile(plt, &error)) {
            std::printf("open: %s\n", qPrintable(error));
            return 1;
        }
        boundedS = double(timer.nsecsElapsed()) / 1e9;
        boundedMB = double(bench::peakRssBytes()) / 1048576.0;
        boundedGrowthMB = double(bench::peakRssBytes() - before) / 1048576.0;
        qint64 spilled = 0;
        for (int c = 0; c < 3; ++c)
            spilled += window.plot()->series(c)->spilledChunks();
        spilledMB = double(spilled * HistoryFile::RecordBytes) / 1048576.0;
    }

    // The reference: the same file read into series held in memory.
    double wholeMB = 0, wholeGrowthMB = 0, wholeS = 0;
    {
        bench::resetPeakRss();
        const qint64 before = bench::rssBytes();
        QElapsedTimer timer;
        timer.start();
        PltFile::Channels all;
        QString error;
        if (!PltFile::load(plt, &all, &error)) {
            std::printf("load: %s\n", qPrintable(error));
            return 1;
        }
        wholeS = double(timer.nsecsElapsed()) / 1e9;
        wholeMB = double(bench::peakRssBytes()) / 1048576.0;
        wholeGrowthMB = double(bench::peakRssBytes() - before) / 1048576.0;
    }

    bench::print(qPrintable(QStringLiteral("history_open_plt_%1_peak_rss").arg(label)), boundedMB, "MB",
                 QStringLiteral("ratio %1 vs %2 MB reading it into memory; grew %3 MB against %4 MB; budget %5 MB; "
                                "%6 MB went to the history file; target < budget + 100 MB")
                     .arg(boundedMB / wholeMB, 0, 'f', 3)
                     .arg(wholeMB, 0, 'f', 0)
                     .arg(boundedGrowthMB, 0, 'f', 1)
                     .arg(wholeGrowthMB, 0, 'f', 0)
                     .arg(budget >> 20)
                     .arg(spilledMB, 0, 'f', 0));
    bench::print(qPrintable(QStringLiteral("history_open_plt_%1_time").arg(label)), boundedS, "s",
                 QStringLiteral("ratio %1 vs %2 s reading it into memory; %3 MB file, %4 MB/s")
                     .arg(boundedS / wholeS, 0, 'f', 2)
                     .arg(wholeS, 0, 'f', 1)
                     .arg(fileMB, 0, 'f', 0)
                     .arg(fileMB / boundedS, 0, 'f', 0));
    return 0;
}
