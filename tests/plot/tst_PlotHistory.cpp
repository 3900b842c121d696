#include "HistoryFile.h"
#include "PltFile.h"
#include "ReadingStore.h"
#include "SeriesPlottable.h"
#include "../logging/SmallDisk.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <random>

using namespace vd;

namespace {
constexpr qint64 MB = qint64(1) << 20;

// Readings every ~50 ms with jitter, now and then a pause of seconds or hours.
struct Readings
{
    std::vector<double> time[3];
    std::vector<double> value[3];

    Readings(qint64 perChannel, quint64 seed)
    {
        std::mt19937_64 rng(seed);
        std::uniform_real_distribution<double> jitter(0.0, 0.02);
        std::normal_distribution<double> noise(0.0, 0.05);
        for (int c = 0; c < 3; ++c) {
            time[c].reserve(size_t(perChannel));
            value[c].reserve(size_t(perChannel));
            double t = c * 0.01;
            double level = 10.0 * (c + 1);
            for (qint64 i = 0; i < perChannel; ++i) {
                if (rng() % 50000 == 0)
                    t += rng() % 2 ? 5.0 : 7200.0;
                t += 0.04 + jitter(rng);
                level += noise(rng);
                if (rng() % 200000 == 0)
                    level += 50.0;  // a spike a wide view must still show
                time[c].push_back(t);
                value[c].push_back(level);
            }
        }
    }
    qint64 size() const { return qint64(time[0].size()); }
    void fill(ReadingStore& store, qint64 from, qint64 to) const
    {
        for (qint64 i = from; i < to; ++i)
            for (int c = 0; c < 3; ++c)
                store.append(c, time[c][size_t(i)], value[c][size_t(i)]);
    }
    // The whole-series statistics against a plain scan.
    bool statisticsMatch(const ReadingStore& store) const
    {
        for (int c = 0; c < 3; ++c) {
            const ReadingSeries& s = store.series(c);
            const auto [lo, hi] = std::minmax_element(value[c].begin(), value[c].end());
            if (s.size() != size() || s.minimum() != *lo || s.maximum() != *hi || s.lastValue() != value[c].back())
                return false;
        }
        return true;
    }
    void fill(ReadingStore& store, qint64 budget, bool* withinBudget = nullptr) const
    {
        for (qint64 i = 0; i < size(); ++i) {
            for (int c = 0; c < 3; ++c)
                store.append(c, time[c][size_t(i)], value[c][size_t(i)]);
            if (withinBudget && i % 4096 == 0 && store.memoryBytes() > budget)
                *withinBudget = false;
        }
    }
};

// Two identical plot areas: one draws the spilled series, the other the same data in memory.
struct TwinPlots
{
    QCustomPlot plot;
    SeriesPlottable* spilled;
    SeriesPlottable* memory;
    TwinPlots()
    {
        plot.resize(900, 400);
        plot.setViewport(plot.rect());
        spilled = new SeriesPlottable(plot.xAxis, plot.yAxis);
        memory = new SeriesPlottable(plot.xAxis, plot.yAxis);
        plot.yAxis->setRange(0, 100);
    }
    void show(double from, double to)
    {
        plot.xAxis->setRange(from, to);
        plot.replot();
    }
};

bool hasNonFinite(const QVector<QVector<QPointF>>& segments)
{
    for (const auto& s : segments)
        for (const QPointF& p : s)
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                return true;
    return false;
}

std::unique_ptr<HistoryFile> newHistory(const QTemporaryDir& dir)
{
    QString error;
    auto file = HistoryFile::create(dir.path(), &error);
    if (!file)
        qWarning().noquote() << error;
    return file;
}
} // namespace

class TestPlotHistory : public QObject
{
    Q_OBJECT
private slots:
    void spilledHistoryAnswersLikeMemory_data();
    void spilledHistoryAnswersLikeMemory();
    void plotFileOfPartlySpilledHistoryRoundTrips();
    void staleHistoryFilesAreDropped_data();
    void staleHistoryFilesAreDropped();
    void lostHistoryFileDoesNotBreakDrawing_data();
    void lostHistoryFileDoesNotBreakDrawing();
    void aFullDiskKeepsReadingsInMemory();
    void spillingResumesOnceTheDiskHasRoom();
    void readingsPastTheOverflowAreDroppedAndCounted();
};

// The history file's disk fills up: one report, and from then on every reading stays in memory,
// none lost, the statistics still exact.
void TestPlotHistory::aFullDiskKeepsReadingsInMemory()
{
    test::SmallDisk disk(700);
    if (!disk.isMounted())
        QSKIP("needs root to mount a small tmpfs");
    QString error;
    auto file = HistoryFile::create(disk.path(), &error);
    QVERIFY2(file, qPrintable(error));
    ReadingStore store;
    QSignalSpy failed(&store, &ReadingStore::historyFailed);
    store.attachHistory(std::move(file), 2 * MB);
    const Readings r(300000, 11);
    r.fill(store, 2 * MB);
    QTRY_COMPARE(failed.count(), 1);
    QVERIFY(store.spilledChunks() >= 1);  // some went to the file before it filled
    for (int c = 0; c < 3; ++c) {
        const ReadingSeries& s = store.series(c);
        QCOMPARE(s.size(), r.size());
        double lo = r.value[c][0], hi = lo;
        for (qint64 i = 0; i < r.size(); i += 997) {
            QCOMPARE(s.time(i), r.time[c][size_t(i)]);
            QCOMPARE(s.value(i), r.value[c][size_t(i)]);
        }
        for (double v : r.value[c]) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        QCOMPARE(s.minimum(), lo);
        QCOMPARE(s.maximum(), hi);
        QCOMPARE(s.lastValue(), r.value[c].back());
    }
}

// The disk fills, readings wait in memory; once there is room again (and the
// back-off has passed) they go to the file: nothing lost, reported once.
void TestPlotHistory::spillingResumesOnceTheDiskHasRoom()
{
    test::SmallDisk disk(24 * 1024);
    if (!disk.isMounted())
        QSKIP("needs root to mount a small tmpfs");
    QString error;
    auto file = HistoryFile::create(disk.path(QStringLiteral("history")), &error);
    QVERIFY2(file, qPrintable(error));
    QVERIFY(disk.fillLeaving(600 * 1024));  // room for two chunks
    ReadingStore store;
    QSignalSpy failed(&store, &ReadingStore::historyFailed);
    store.attachHistory(std::move(file), 2 * MB);
    const Readings r(260000, 5);
    const qint64 firstPart = 200000;
    r.fill(store, 0, firstPart);
    QCOMPARE(failed.count(), 1);
    QVERIFY(store.historyFailing());
    const qint64 spilledBeforeRoom = store.spilledChunks();
    QVERIFY(spilledBeforeRoom >= 1);
    QVERIFY(store.memoryBytes() > 2 * MB);
    QVERIFY(store.memoryBytes() <= 2 * MB + store.overflowBytes());

    QVERIFY(QFile::remove(disk.path(QStringLiteral("filler"))));
    QTest::qSleep(int(ReadingStore::FirstRetryMs) + 100);
    r.fill(store, firstPart, r.size());
    QVERIFY(!store.historyFailing());
    QVERIFY(store.spilledChunks() > spilledBeforeRoom + 20);
    QVERIFY2(store.memoryBytes() <= 2 * MB, qPrintable(QString::number(store.memoryBytes())));
    QCOMPARE(store.droppedPoints(), 0);
    QCOMPARE(failed.count(), 1);
    QVERIFY(r.statisticsMatch(store));
    for (int c = 0; c < 3; ++c) {
        const ReadingSeries& s = store.series(c);
        for (qint64 i = 0; i < r.size(); ++i) {
            if (s.time(i) != r.time[c][size_t(i)] || s.value(i) != r.value[c][size_t(i)])
                QFAIL(qPrintable(QStringLiteral("channel %1 point %2 differs").arg(c).arg(i)));
        }
    }
}

// A disk that stays full: memory grows by the allowance past the budget and no
// further; the oldest chunks go, counted and reported once; the rest is drawn
// and saved.
void TestPlotHistory::readingsPastTheOverflowAreDroppedAndCounted()
{
    test::SmallDisk disk(1024);
    if (!disk.isMounted())
        QSKIP("needs root to mount a small tmpfs");
    QString error;
    auto file = HistoryFile::create(disk.path(QStringLiteral("history")), &error);
    QVERIFY2(file, qPrintable(error));
    QVERIFY(disk.fillLeaving(0));
    ReadingStore store;
    QSignalSpy failed(&store, &ReadingStore::historyFailed);
    store.attachHistory(std::move(file), 2 * MB);
    const qint64 bound = 2 * MB + store.overflowBytes();
    const Readings r(600000, 8);
    bool withinBound = true;
    r.fill(store, bound, &withinBound);
    QVERIFY(withinBound);
    QVERIFY(store.memoryBytes() <= bound);
    QVERIFY(store.memoryBytes() > bound - 2 * HistoryFile::RecordBytes);
    QCOMPARE(failed.count(), 2);
    QVERIFY2(failed.at(1).at(0).toString().contains(QLatin1String("dropped")),
             qPrintable(failed.at(1).at(0).toString()));

    qint64 lost = 0;
    QTemporaryDir dir;
    PltFile::Snapshots snapshots;
    for (int c = 0; c < 3; ++c) {
        const ReadingSeries& s = store.series(c);
        const qint64 lostHere = s.spilledChunks() * ReadingSeries::ChunkSize;
        lost += lostHere;
        QVERIFY(std::isnan(s.value(lostHere - 1)));
        for (qint64 i = lostHere; i < r.size(); i += 101)
            QCOMPARE(s.value(i), r.value[c][size_t(i)]);
        snapshots[size_t(c)] = s.snapshot();
    }
    QVERIFY(lost > 0);
    QCOMPARE(store.droppedPoints(), lost);
    QVERIFY(r.statisticsMatch(store));

    TwinPlots plots;
    plots.spilled->setSeries(&store.series(0));
    plots.show(r.time[0].front(), r.time[0].back());
    QVERIFY(!plots.spilled->screenSegments().isEmpty());
    QVERIFY(!hasNonFinite(plots.spilled->screenSegments()));

    const QString path = dir.filePath(QStringLiteral("kept.plt"));
    QVERIFY2(PltFile::save(path, snapshots, &error), qPrintable(error));
    PltFile::Channels back;
    QVERIFY2(PltFile::load(path, &back, &error), qPrintable(error));
    for (int c = 0; c < 3; ++c) {
        const qint64 kept = r.size() - store.series(c).spilledChunks() * ReadingSeries::ChunkSize;
        QCOMPARE(back[size_t(c)].size(), kept);
        QCOMPARE(back[size_t(c)].value(0), r.value[c][size_t(r.size() - kept)]);
        QCOMPARE(back[size_t(c)].lastTime(), r.time[c].back());
    }
}

void TestPlotHistory::spilledHistoryAnswersLikeMemory_data()
{
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<qint64>("perChannel");
    QTest::newRow("2 MB, 3 x 500k") << 2 * MB << qint64(500000);
    QTest::newRow("3 MB, 3 x 1.2M") << 3 * MB << qint64(1200000);
}

void TestPlotHistory::spilledHistoryAnswersLikeMemory()
{
    QFETCH(qint64, budget);
    QFETCH(qint64, perChannel);
    QTemporaryDir dir;
    const Readings data(perChannel, quint64(perChannel));
    ReadingStore spilled;
    spilled.attachHistory(newHistory(dir), budget);
    ReadingStore memory;
    bool withinBudget = true;
    data.fill(spilled, budget, &withinBudget);
    data.fill(memory, 0);
    QVERIFY2(withinBudget && spilled.memoryBytes() <= budget,
             qPrintable(QStringLiteral("%1 bytes held").arg(spilled.memoryBytes())));
    QVERIFY(spilled.spilledChunks() > 3 * (perChannel / ReadingSeries::ChunkSize - 3));

    std::mt19937_64 rng(7);
    for (int c = 0; c < 3; ++c) {
        const ReadingSeries& s = spilled.series(c);
        const std::vector<double>& v = data.value[c];
        const std::vector<double>& t = data.time[c];
        QCOMPARE(s.size(), perChannel);
        // Statistics over the whole history, against a plain scan.
        QCOMPARE(s.minimum(), *std::min_element(v.begin(), v.end()));
        QCOMPARE(s.maximum(), *std::max_element(v.begin(), v.end()));
        long double sum = 0;
        for (double x : v)
            sum += x;
        QVERIFY(std::fabs(s.mean() - double(sum / v.size())) <= 1e-12 * std::fabs(s.mean()));
        QCOMPARE(s.lastValue(), v.back());
        // Windows of every size, most of them in spilled chunks.
        std::uniform_int_distribution<qint64> pick(0, perChannel);
        for (int q = 0; q < 300; ++q) {
            qint64 a = pick(rng);
            qint64 b = q % 3 == 0 ? a + qint64(rng() % 3000) : pick(rng);
            if (a > b)
                std::swap(a, b);
            b = std::min(b, perChannel);
            ReadingSeries::MinMax mm{};
            QCOMPARE(s.rangeMinMax(a, b, &mm), a < b);
            if (a < b) {
                QCOMPARE(mm.min, *std::min_element(v.begin() + a, v.begin() + b));
                QCOMPARE(mm.max, *std::max_element(v.begin() + a, v.begin() + b));
            }
            const double when = t[size_t(std::min(a, perChannel - 1))] + (q % 2 ? 0.0 : 0.01);
            QCOMPARE(s.lowerBound(when), qint64(std::lower_bound(t.begin(), t.end(), when) - t.begin()));
            QCOMPARE(s.upperBound(when, 0, perChannel),
                     qint64(std::upper_bound(t.begin(), t.end(), when) - t.begin()));
        }
    }

    // What is drawn: full view, a wide zoom, an hour and a minute.
    TwinPlots plots;
    for (int c = 0; c < 3; ++c) {
        plots.spilled->setSeries(&spilled.series(c));
        plots.memory->setSeries(&memory.series(c));
        const double first = data.time[c].front();
        const double last = data.time[c].back();
        const double middle = data.time[c][size_t(perChannel / 3)];
        const QList<QPair<double, double>> views{{first, last},
                                                 {first - 100, last + 100},
                                                 {middle - (last - first) / 10, middle},
                                                 {middle - 3600, middle},
                                                 {middle - 60, middle}};
        for (const auto& view : views) {
            plots.show(view.first, view.second);
            const auto drawn = plots.spilled->screenSegments();
            QVERIFY(!drawn.isEmpty());
            QVERIFY(!hasNonFinite(drawn));
            QCOMPARE(drawn, plots.memory->screenSegments());
        }
    }
    // Every pause of hours breaks the line in the full view, pauses of seconds may.
    for (int c = 0; c < 3; ++c) {
        plots.spilled->setSeries(&spilled.series(c));
        plots.show(data.time[c].front(), data.time[c].back());
        int longPauses = 0;
        int pauses = 0;
        for (size_t i = 1; i < data.time[c].size(); ++i) {
            const double gap = data.time[c][i] - data.time[c][i - 1];
            longPauses += gap > 3600;
            pauses += gap > SeriesPlottable::GapBreakSeconds;
        }
        QVERIFY(longPauses > 0);
        const int lines = int(plots.spilled->screenSegments().size());
        QVERIFY2(lines >= longPauses + 1 && lines <= pauses + 1,
                 qPrintable(QStringLiteral("%1 lines, %2 long pauses of %3").arg(lines).arg(longPauses).arg(pauses)));
    }
    // A full view reads nothing from the file.
    plots.spilled->setSeries(&spilled.series(0));
    plots.show(data.time[0].front(), data.time[0].back());
    const qint64 misses = spilled.historyFile()->cacheMisses();
    plots.spilled->screenSegments();
    plots.plot.replot();
    QCOMPARE(spilled.historyFile()->cacheMisses(), misses);
}

void TestPlotHistory::plotFileOfPartlySpilledHistoryRoundTrips()
{
    QTemporaryDir dir;
    const Readings data(150000, 3);
    ReadingStore store;
    store.attachHistory(newHistory(dir), 2 * MB);
    data.fill(store, 2 * MB);
    QVERIFY(store.spilledChunks() > 0);
    PltFile::Snapshots snapshots;
    for (int c = 0; c < 3; ++c)
        snapshots[size_t(c)] = store.series(c).snapshot();
    // Readings keep coming while the file is written; the snapshot must not see them.
    for (int i = 0; i < 100000; ++i)
        store.append(i % 3, 1e9 + i, 1.0);
    const QString path = dir.filePath(QStringLiteral("run.plt"));
    QString error;
    QVERIFY2(PltFile::save(path, snapshots, &error), qPrintable(error));
    PltFile::Channels back;
    QVERIFY2(PltFile::load(path, &back, &error), qPrintable(error));
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(back[size_t(c)].size(), data.size());
        for (qint64 i = 0; i < data.size(); ++i) {
            if (back[size_t(c)].time(i) != data.time[c][size_t(i)] || back[size_t(c)].value(i) != data.value[c][size_t(i)])
                QFAIL(qPrintable(QStringLiteral("channel %1 point %2 differs").arg(c).arg(i)));
        }
    }
}

void TestPlotHistory::staleHistoryFilesAreDropped_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("kept");
    QTest::newRow("no lock") << QStringLiteral("none") << false;
    QTest::newRow("lock of a dead process") << QStringLiteral("dead") << false;
    QTest::newRow("lock of a live process") << QStringLiteral("live") << true;
}

void TestPlotHistory::staleHistoryFilesAreDropped()
{
    QFETCH(QString, owner);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history-1-2") + HistoryFile::fileSuffix());
    const QString other = dir.filePath(QStringLiteral("notes.txt"));
    for (const QString& p : {path, other}) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QLockFile live(path + QStringLiteral(".lock"));
    if (owner == QLatin1String("live")) {
        QVERIFY(live.tryLock(0));
    } else if (owner == QLatin1String("dead")) {
        QProcess gone;
        gone.start(QStringLiteral("true"), {});
        QVERIFY(gone.waitForStarted());
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished());
        QFile lock(path + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QStringLiteral("%1\nvoltdeck\n%2\n").arg(pid).arg(QSysInfo::machineHostName()).toUtf8());
    }
    QCOMPARE(HistoryFile::dropStale(dir.path()), kept ? 0 : 1);
    QCOMPARE(QFile::exists(path), kept);
    QVERIFY(QFile::exists(other));
    QCOMPARE(QFile::exists(path + QStringLiteral(".lock")), kept);

    // A dead program's lock whose history file was never made.
    const QString orphan = dir.filePath(QStringLiteral("history-3-4") + HistoryFile::fileSuffix() + QStringLiteral(".lock"));
    {
        QFile lock(orphan);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QStringLiteral("999999999\nvoltdeck\n%1\n").arg(QSysInfo::machineHostName()).toUtf8());
    }
    QCOMPARE(HistoryFile::dropStale(dir.path()), 0);
    QVERIFY(!QFile::exists(orphan));
    QCOMPARE(QFile::exists(path), kept);

    // A store's own file goes with it.
    QString file;
    {
        ReadingStore store;
        store.attachHistory(newHistory(dir), 16 * MB);
        file = store.historyFile()->path();
        QVERIFY(QFile::exists(file));
        QCOMPARE(HistoryFile::dropStale(dir.path()), 0);  // held by this live process
    }
    QVERIFY(!QFile::exists(file));
}

void TestPlotHistory::lostHistoryFileDoesNotBreakDrawing_data()
{
    QTest::addColumn<bool>("truncate");
    QTest::newRow("removed") << false;
    QTest::newRow("cut short") << true;
}

void TestPlotHistory::lostHistoryFileDoesNotBreakDrawing()
{
    QFETCH(bool, truncate);
    QTemporaryDir dir;
    const Readings data(400000, 11);
    ReadingStore spilled;
    spilled.attachHistory(newHistory(dir), 2 * MB);
    data.fill(spilled, 2 * MB);
    ReadingStore memory;
    data.fill(memory, 0);
    TwinPlots plots;
    plots.spilled->setSeries(&spilled.series(1));
    plots.memory->setSeries(&memory.series(1));
    const double first = data.time[1].front();
    const double last = data.time[1].back();
    plots.show(first, last);
    const auto fullView = plots.spilled->screenSegments();

    const QString path = spilled.historyFile()->path();
    if (truncate)
        QVERIFY(QFile::resize(path, 1000));
    else
        QVERIFY(QFile::remove(path));
    // Views whose chunks were never read, so not in the cache.
    for (int i = 1; i <= 8; ++i) {
        const double end = first + (last - first) * i / 10;
        plots.show(end - 120, end);
        const auto drawn = plots.spilled->screenSegments();
        QVERIFY(!hasNonFinite(drawn));
        if (!truncate)
            QCOMPARE(drawn, plots.memory->screenSegments());  // an open file outlives its name
    }
    plots.show(first, last);
    QCOMPARE(plots.spilled->screenSegments(), fullView);
    QCOMPARE(spilled.series(1).lastValue(), data.value[1].back());

    PltFile::Snapshots snapshots;
    for (int c = 0; c < 3; ++c)
        snapshots[size_t(c)] = spilled.series(c).snapshot();
    QString error;
    const QString plt = dir.filePath(QStringLiteral("run.plt"));
    QCOMPARE(PltFile::save(plt, snapshots, &error), !truncate);
    if (truncate) {
        QVERIFY(error.contains(QLatin1String("history")));
        QVERIFY(!QFile::exists(plt));
    }
}

QTEST_MAIN(TestPlotHistory)
#include "tst_PlotHistory.moc"
