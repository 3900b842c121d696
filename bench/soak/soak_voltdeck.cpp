// Soak run: the main window against the simulator (fast profile) for MINUTES,
// polling, a voltage sweep started again each time it ends, the plot window
// open. Once a minute it prints the resident memory, the open file
// descriptors, threads and objects, and the readings kept; at the end the
// memory growth per reading after the first minute (plot history is the only
// thing allowed to grow).
#include "IniFile.h"
#include "InstrumentState.h"
#include "MainWindow.h"
#include "PlotWindow.h"
#include "PtySimulator.h"
#include "ReadingStore.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "SimInstrument.h"
#include "VoltageSweep.h"
#include "Waits.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace vd;

namespace {
qint64 statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

int countEntries(const QString& path)
{
    return int(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

int countObjects(QObject* root)
{
    return int(root->findChildren<QObject*>().size()) + 1;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int minutes = argc > 1 ? qMax(1, atoi(argv[1])) : 10;

    QTemporaryDir dir;
    PtySimulator sim;  // fast profile
    if (!sim.start()) {
        std::fprintf(stderr, "cannot start the simulator\n");
        return 1;
    }
    sim.withInstrument([](SimInstrument& s) { s.handleLine("OUTP 1"); });

    const QString iniPath = dir.filePath(QStringLiteral("syscfg.ini"));
    {
        IniFile ini(iniPath);
        ini.write({{SettingsKeys::SystemPara, SettingsKeys::CommPort, sim.devicePath()},
                   {SettingsKeys::SystemPara, SettingsKeys::AutoDetectLanguage, QStringLiteral("0")},
                   {SettingsKeys::SystemPara, SettingsKeys::ManualLanguage, QStringLiteral("1")},
                   {SettingsKeys::VoltSweepPara, SettingsKeys::VoltSweepStart, QStringLiteral("1")},
                   {SettingsKeys::VoltSweepPara, SettingsKeys::VoltSweepStop, QStringLiteral("10")},
                   {SettingsKeys::VoltSweepPara, SettingsKeys::VoltSweepStep, QStringLiteral("0.5")},
                   {SettingsKeys::VoltSweepPara, SettingsKeys::VoltSweepDelay, QStringLiteral("0.2")}});
    }
    AppClosing::set(false);
    SettingsStore settings(iniPath);
    MainWindow window(&settings);
    window.resize(1014, 704);
    window.show();
    window.plotWindow()->show();

    // A box would stop the soak; count and close any that appears.
    int boxes = 0;
    QTimer boxCloser;
    QObject::connect(&boxCloser, &QTimer::timeout, [&boxes] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                ++boxes;
                std::printf("error box: %s\n", qPrintable(box->text()));
                box->done(QMessageBox::Ok);
            }
    });
    boxCloser.start(200);

    qint64 readings = 0;
    QObject::connect(window.instrument(), &InstrumentState::measured, [&readings](int, double) { ++readings; });

    VoltageSweep* sweep = window.voltageSweep();
    int sweeps = 0;
    const auto startSweep = [&] {
        if (sweep->state() == VoltageSweep::State::Idle && sweep->run() == VoltageSweep::Refusal::None)
            ++sweeps;
    };
    QObject::connect(sweep, &VoltageSweep::stopped, [&] { QTimer::singleShot(500, &window, startSweep); });
    // The simulator lives in this process and logs every line it receives;
    // dropping the log keeps its memory out of the program's figures.
    QTimer simLogClear;
    QObject::connect(&simLogClear, &QTimer::timeout, [&sim] { sim.clearLog(); });
    simLogClear.start(1000);

    QTimer sweepKick;  // the first start, and again whenever the link was not ready
    QObject::connect(&sweepKick, &QTimer::timeout, startSweep);
    sweepKick.start(2000);

    const ReadingStore* store = window.findChild<ReadingStore*>();
    QElapsedTimer clock;
    clock.start();
    qint64 rssAfterFirst = -1, readingsAfterFirst = 0;
    int minute = 0;
    std::printf("minute  rss_kb  fds  threads  objects  readings  plot_bytes  sweeps  boxes\n");
    const auto report = [&] {
        ++minute;
        const qint64 rss = statusKb("VmRSS:");
        std::printf("%6d  %6lld  %3d  %7d  %7d  %8lld  %10lld  %6d  %5d\n", minute, rss,
                    countEntries(QStringLiteral("/proc/self/fd")), countEntries(QStringLiteral("/proc/self/task")),
                    countObjects(&window), readings, store ? store->memoryBytes() : -1LL, sweeps, boxes);
        std::fflush(stdout);
        if (minute == 1) {
            rssAfterFirst = rss;
            readingsAfterFirst = readings;
        }
        if (minute >= minutes) {
            const qint64 n = readings - readingsAfterFirst;
            if (n > 0 && minute > 1)
                std::printf("growth after minute 1: %lld kB over %lld readings = %.1f bytes per reading\n",
                            rss - rssAfterFirst, n, double(rss - rssAfterFirst) * 1024.0 / double(n));
            QCoreApplication::quit();
        }
    };
    QTimer perMinute;
    QObject::connect(&perMinute, &QTimer::timeout, report);
    perMinute.start(60000);
    const int rc = app.exec();
    AppClosing::set(true);
    sweep->stop();
    return rc;
}
