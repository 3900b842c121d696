// Opening plot files of any size in the plot window: held within the memory
// budget, cancelled at once, and never taking the program down.
#include "HistoryFile.h"
#include "PlotFileWork.h"
#include "PlotStatsTable.h"
#include "PlotWindow.h"
#include "ReadingStore.h"
#include "Translations.h"
#include "PlotFileMaker.h"
#include "../logging/SmallDisk.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define VD_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VD_ADDRESS_SANITIZER 1
#endif
#endif

using namespace vd;

namespace {
constexpr qint64 MB = qint64(1) << 20;

qint64 statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The peak resident memory starts again from the present one.
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

int historyFiles(const QString& folder)
{
    return int(QDir(folder).entryList({QLatin1Char('*') + HistoryFile::fileSuffix()}, QDir::Files).size());
}

// Records and closes every message box, also from inside a box's own loop.
class BoxCloser : public QObject
{
public:
    BoxCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    texts.append(box->text());
                    box->done(QMessageBox::Ok);
                }
            }
        });
        m_timer.start(20);
    }
    QStringList texts;

private:
    QTimer m_timer;
};

// A live store with its history file, as the program makes it.
struct Bench
{
    QTemporaryDir dir;
    ReadingStore live;
    explicit Bench(qint64 budget)
    {
        QString error;
        auto file = HistoryFile::create(historyFolder(), &error);
        if (file)
            live.attachHistory(std::move(file), budget);
        else
            qWarning().noquote() << error;
    }
    QString historyFolder() const { return dir.filePath(QStringLiteral("PlotHistory")); }
    QString path(const QString& name) const { return dir.filePath(name); }
};

// The child process of fileBeyondMemory: a budget far above what the address
// space allows, so opening the file runs out of memory on the loading thread.
int openUnderMemoryLimit(const QString& plt, const QString& folder)
{
    ReadingStore live;
    QString error;
    auto file = HistoryFile::create(folder, &error);
    if (!file) {
        std::printf("no history file: %s\n", qPrintable(error));
        return 2;
    }
    live.attachHistory(std::move(file), qint64(4) << 30);
    PlotWindow window(&live);
    window.show();
    BoxCloser closer;
    const qint64 vmKb = statusKb("VmSize:");
    const rlimit limit{rlim_t(vmKb * 1024 + 128 * MB), rlim_t(vmKb * 1024 + 128 * MB)};
    if (vmKb <= 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) {
        std::printf("setrlimit failed\n");
        return 2;
    }
    const bool opened = window.openPlotFile(plt);
    // The program goes on: a timer started after the failure still fires.
    bool fired = false;
    QTimer::singleShot(100, &window, [&fired] { fired = true; });
    QTest::qWait(400);
    std::printf("opened: %d\nfired: %d\nhistory files: %d\n", int(opened), int(fired), historyFiles(folder));
    for (const QString& text : closer.texts)
        std::printf("box: %s\n", qPrintable(text));
    std::fflush(stdout);
    return 0;
}
} // namespace

class TestPltOpen : public QObject
{
    Q_OBJECT
private slots:
    void openedFileShowsItsPointsWithinTheBudget();
    void memoryDoesNotGrowWithTheFile();
    void fileBeyondMemoryGivesOneMessageAndTheProgramGoesOn();
    void fileBeyondTheDiskGivesOneMessage();
    void cancelStopsTheLoadAndLeavesThePlotAsItWas();
    void fileWorkNeverThrowsOutOfItsThread_data();
    void fileWorkNeverThrowsOutOfItsThread();
    void tooLargeMessageFollowsTheLanguage_data();
    void tooLargeMessageFollowsTheLanguage();
};

// What the window shows for an opened file is what it showed when files were
// read into memory: every point, the statistics, the time axis at the newest.
void TestPltOpen::openedFileShowsItsPointsWithinTheBudget()
{
    Bench bench(2 * MB);
    test::MadePlotFile made;
    const QString plt = bench.path(QStringLiteral("run.plt"));
    QVERIFY(test::makePlotFile(plt, 200000, &made));
    PlotWindow window(&bench.live);
    QString error;
    QVERIFY2(window.loadPlotFile(plt, &error), qPrintable(error));
    QVERIFY(window.showsLoadedData());
    QCOMPARE(historyFiles(bench.historyFolder()), 2);

    const PlotStatsTable* stats = window.plot()->statsTable();
    for (int c = 0; c < 3; ++c) {
        const ReadingSeries* s = window.plot()->series(c);
        QVERIFY(s != &bench.live.series(c));
        QCOMPARE(s->size(), made.perChannel);
        QVERIFY(s->spilledChunks() > 0);
        for (qint64 i = 0; i < made.perChannel; i += 997)
            QCOMPARE(s->value(i), test::madeValue(c, i));
        QCOMPARE(stats->text(c + 1, 1), PlotStatsTable::formatNumber(made.last[c]));
        QCOMPARE(stats->text(c + 1, 2), PlotStatsTable::formatNumber(made.maximum[c]));
        QCOMPARE(stats->text(c + 1, 3), PlotStatsTable::formatNumber(made.minimum[c]));
        QCOMPARE(stats->text(c + 1, 4), PlotStatsTable::formatNumber(made.mean[c]));
    }
    QCOMPARE(window.plot()->xAxis->range().upper, made.lastTime);

    // Live readings go on after the file's points, and a save writes them all.
    bench.live.append(1, 1.0, 7.5);
    QCOMPARE(window.plot()->series(1)->size(), made.perChannel + 1);
    QCOMPARE(window.plot()->series(1)->lastValue(), 7.5);
    const QString saved = bench.path(QStringLiteral("saved.plt"));
    QVERIFY2(window.savePlotFile(saved, &error), qPrintable(error));
    PltFile::Channels back;
    QVERIFY2(PltFile::load(saved, &back, &error), qPrintable(error));
    QCOMPARE(back[1].size(), made.perChannel + 1);
    QCOMPARE(back[0].value(made.perChannel / 2), test::madeValue(0, made.perChannel / 2));
}

// A file five times larger costs no more memory: the store keeps to its
// budget and the file is read a block at a time.
void TestPltOpen::memoryDoesNotGrowWithTheFile()
{
    if (!resetPeak())
        QSKIP("the peak resident memory cannot be reset here");
    const qint64 budget = 4 * MB;
    Bench bench(budget);
    PlotWindow window(&bench.live);
    test::MadePlotFile small, large;
    const QString smallFile = bench.path(QStringLiteral("small.plt"));
    const QString largeFile = bench.path(QStringLiteral("large.plt"));
    QVERIFY(test::makePlotFile(smallFile, 200000, &small));
    QVERIFY(test::makePlotFile(largeFile, 1000000, &large));
    // Held in memory, the larger file's points alone would take this much more.
    const qint64 unboundedMore = 3 * (large.perChannel - small.perChannel) * 16;

    auto peakGrowth = [&](const QString& plt, qint64 points) -> qint64 {
        QString error;
        resetPeak();
        const qint64 before = statusKb("VmRSS:") * 1024;
        if (!window.loadPlotFile(plt, &error)) {
            qWarning().noquote() << error;
            return -1;
        }
        const qint64 growth = statusKb("VmHWM:") * 1024 - before;
        if (window.plot()->series(2)->size() != points)
            return -1;
        return growth;
    };
    // Once first, so what any load leaves behind (thread, heap) is already there.
    QVERIFY(peakGrowth(smallFile, small.perChannel) >= 0);
    const qint64 smallGrowth = peakGrowth(smallFile, small.perChannel);
    const qint64 largeGrowth = peakGrowth(largeFile, large.perChannel);
    QVERIFY(smallGrowth >= 0 && largeGrowth >= 0);
    const QString figures = QStringLiteral("peak growth %1 MB for %2 points, %3 MB for %4 points")
                                .arg(double(smallGrowth) / MB, 0, 'f', 1)
                                .arg(3 * small.perChannel)
                                .arg(double(largeGrowth) / MB, 0, 'f', 1)
                                .arg(3 * large.perChannel);
    qInfo().noquote() << figures;
    QVERIFY2(largeGrowth - smallGrowth < unboundedMore / 4, qPrintable(figures));
    QVERIFY2(largeGrowth < 2 * budget + 100 * MB, qPrintable(figures));
    QVERIFY(window.plot()->series(0)->spilledChunks() > 0);
}

void TestPltOpen::fileBeyondMemoryGivesOneMessageAndTheProgramGoesOn()
{
#ifdef VD_ADDRESS_SANITIZER
    QSKIP("AddressSanitizer needs more address space than a limit leaves");
#endif
    QTemporaryDir dir;
    // Six bytes a point on file, about seventeen in memory: 3 x 4M points.
    const QString plt = dir.filePath(QStringLiteral("huge.plt"));
    {
        QFile f(plt);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray block;
        for (int i = 0; i < 100000; ++i)
            block.append("0\t1\t2\n1\t1\t2\n2\t1\t2\n");
        f.write("VOLTDECK-PLOT\t1\n");
        for (int i = 0; i < 40; ++i)
            f.write(block);
        f.write("END\t12000000\n");
    }
    const QString folder = dir.filePath(QStringLiteral("PlotHistory"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // One malloc arena: each thread's own would reserve 64 MB of address space
    // it never uses, and the limit is meant to stand for memory.
    env.insert(QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.malloc.arena_max=1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open-under-memory-limit"), plt, folder});
    QVERIFY(child.waitForFinished(90000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QString details = out + QString::fromLocal8Bit(child.readAllStandardError());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, qPrintable(details));
    QVERIFY2(out.contains(QLatin1String("opened: 0\n")), qPrintable(details));
    QVERIFY2(out.contains(QLatin1String("fired: 1\n")), qPrintable(details));
    QVERIFY2(out.contains(QLatin1String("history files: 1\n")), qPrintable(details));  // the live one
    QCOMPARE(out.count(QLatin1String("box: ")), 1);
    QVERIFY2(out.contains(QStringLiteral("box: The plot file \"%1\" is too large to be opened with the memory available.")
                              .arg(QDir::toNativeSeparators(plt))),
             qPrintable(details));
}

// The history file's disk is full: the file is refused with the reason, once,
// and the plot shows what it showed.
void TestPltOpen::fileBeyondTheDiskGivesOneMessage()
{
    test::SmallDisk disk(1024);
    if (!disk.isMounted())
        QSKIP("needs root to mount a small tmpfs");
    ReadingStore live;
    QString error;
    auto file = HistoryFile::create(disk.path(), &error);
    QVERIFY2(file, qPrintable(error));
    live.attachHistory(std::move(file), 2 * MB);
    QVERIFY(disk.fillLeaving(64 * 1024));  // room for a history file, not for a chunk
    QTemporaryDir dir;
    test::MadePlotFile made;
    const QString plt = dir.filePath(QStringLiteral("long run.plt"));
    QVERIFY(test::makePlotFile(plt, 200000, &made));
    PlotWindow window(&live);
    BoxCloser closer;
    QVERIFY(!window.openPlotFile(plt));
    QTRY_COMPARE(closer.texts.size(), 1);
    QVERIFY2(closer.texts[0].contains(QDir::toNativeSeparators(plt)), qPrintable(closer.texts[0]));
    QVERIFY2(closer.texts[0].contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(closer.texts[0]));
    QVERIFY(!window.showsLoadedData());
    QCOMPARE(window.plot()->series(0), &live.series(0));
    QCOMPARE(historyFiles(disk.path()), 1);
    QTest::qWait(100);
    QCOMPARE(closer.texts.size(), 1);
}

void TestPltOpen::cancelStopsTheLoadAndLeavesThePlotAsItWas()
{
    Bench bench(2 * MB);
    PlotWindow window(&bench.live);
    window.show();
    test::MadePlotFile before, big;
    const QString first = bench.path(QStringLiteral("first.plt"));
    const QString second = bench.path(QStringLiteral("second.plt"));
    QVERIFY(test::makePlotFile(first, 1000, &before));
    QVERIFY(test::makePlotFile(second, 1000000, &big));
    QString error;
    QVERIFY2(window.loadPlotFile(first, &error), qPrintable(error));
    const ReadingSeries* shown = window.plot()->series(0);

    // The operator presses Cancel once the progress shows the load under way.
    BoxCloser closer;
    QElapsedTimer sinceCancel;
    int progressAtCancel = -1;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        auto* dialog = window.findChild<QProgressDialog*>();
        if (!dialog || dialog->value() <= 0 || progressAtCancel >= 0)
            return;
        progressAtCancel = dialog->value();
        sinceCancel.start();
        dialog->findChild<QPushButton*>()->click();
    });
    watch.start(5);
    const bool opened = window.openPlotFile(second);
    const qint64 stoppedAfterMs = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
    watch.stop();
    QVERIFY(!opened);
    QVERIFY(progressAtCancel > 0 && progressAtCancel < 900);
    QVERIFY2(stoppedAfterMs >= 0 && stoppedAfterMs < 1000, qPrintable(QString::number(stoppedAfterMs)));
    QVERIFY(window.showsLoadedData());
    QCOMPARE(window.plot()->series(0), shown);
    QCOMPARE(shown->size(), before.perChannel);
    QCOMPARE(window.plot()->series(2)->lastValue(), before.last[2]);
    QCOMPARE(historyFiles(bench.historyFolder()), 2);  // the live one and the first file's
    QTest::qWait(60);
    QCOMPARE(closer.texts, QStringList());  // the operator's own cancel needs no box
    QVERIFY(!window.isBusy());
}

void TestPltOpen::fileWorkNeverThrowsOutOfItsThread_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("message");
    QTest::newRow("done") << QStringLiteral("done") << true << QString();
    QTest::newRow("refused") << QStringLiteral("refused") << false << QStringLiteral("refused by the job");
    QTest::newRow("out of memory") << QStringLiteral("bad_alloc") << false << QStringLiteral("no memory for f.plt");
    QTest::newRow("other exception") << QStringLiteral("runtime_error") << false
                                     << QStringLiteral("cannot open f.plt: disk on fire");
    QTest::newRow("not even an exception") << QStringLiteral("int") << false << QStringLiteral("cannot open f.plt: ?");
}

void TestPltOpen::fileWorkNeverThrowsOutOfItsThread()
{
    QFETCH(QString, outcome);
    QFETCH(bool, succeeds);
    QFETCH(QString, message);
    PlotFileWork work;
    QList<int> progress;
    bool progressOnOwnThread = true;
    bool finishedOnOwnThread = false;
    connect(&work, &PlotFileWork::progressed, this, [&](int permille) {
        progressOnOwnThread = progressOnOwnThread && QThread::currentThread() == thread();
        progress.append(permille);
    });
    bool finished = false;
    connect(&work, &PlotFileWork::finished, this, [&] {
        finished = true;
        finishedOnOwnThread = QThread::currentThread() == thread();
    });
    work.start(
        [outcome](PltFile::Progress* p, QString* error) -> bool {
            p->total = 4;
            for (int i = 1; i <= 4; ++i) {
                p->done = i;
                p->moved();
            }
            if (outcome == QLatin1String("bad_alloc"))
                throw std::bad_alloc();
            if (outcome == QLatin1String("runtime_error"))
                throw std::runtime_error("disk on fire");
            if (outcome == QLatin1String("int"))
                throw 42;
            if (outcome == QLatin1String("refused"))
                *error = QStringLiteral("refused by the job");
            return outcome == QLatin1String("done");
        },
        QStringLiteral("no memory for f.plt"), QStringLiteral("cannot open f.plt: %1"));
    QTRY_VERIFY_WITH_TIMEOUT(finished, 5000);
    work.wait();
    QCOMPARE(work.succeeded(), succeeds);
    QCOMPARE(work.error(), message);
    QVERIFY(finishedOnOwnThread);
    QTRY_COMPARE(progress, (QList<int>{250, 500, 750, 999}));
    QVERIFY(progressOnOwnThread);
}

void TestPltOpen::tooLargeMessageFollowsTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Chinese") << 0 << QStringLiteral("图表文件“/data/run.plt”太大，可用内存不足以打开它。");
    QTest::newRow("English") << 1
                             << QStringLiteral("The plot file \"/data/run.plt\" is too large to be opened with the "
                                               "memory available.");
}

void TestPltOpen::tooLargeMessageFollowsTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, expected);
    Translations::apply(quint8(language));
    const QString message = PlotFileWork::tooLargeMessage(QStringLiteral("/data/run.plt"));
    Translations::apply(1);
    QCOMPARE(message, expected);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--open-under-memory-limit") == 0)
        return openUnderMemoryLimit(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestPltOpen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PltOpen.moc"
