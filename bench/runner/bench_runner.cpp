// voltdeck-run from its start to its first set line, against a fast-profile instrument on a
// pty (the simulator in a thread of its own, paced at 9600 baud as psu-sim is), as a ratio to
// the program's own connection set-up alone (identification, states, maxima, set-points),
// measured against the same instrument in the same run. Prints `name: value unit (ratio)`.
#include "BenchSim.h"
#include "InstrumentLink.h"
#include "TestParaFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace vd;
using namespace vd::bench;

namespace {
constexpr int kSamples = 7;

double median(std::vector<double> values)
{
    if (values.empty())
        return -1.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The set-up alone: port open to polling, in this process.
double setupOnceMs(const QString& port)
{
    InstrumentLink link;
    LinkConfig config;
    config.port.CommPort = port;
    config.CV_MAX = 30.0;
    QEventLoop loop;
    QObject::connect(&link, &InstrumentLink::connected, &loop, &QEventLoop::quit);
    QObject::connect(&link, &InstrumentLink::failed, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    link.connectTo(config, 5.0);
    loop.exec();
    return link.isConnected() ? clock.nsecsElapsed() / 1e6 : -1.0;
}

// The first "VOLT x;CURR y" line's receive stamp, or -1 within the time allowed.
qint64 firstSetLineUsecs(PtySimulator* sim, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        for (const PtySimulator::LoggedLine& l : sim->receivedLines()) {
            if (l.line.startsWith("VOLT ") && l.line.contains(";CURR"))
                return l.usecs;
        }
        runEventsFor(2);
    }
    return -1;
}

// Process start to the instrument's receipt of the scheme's first set line.
double runnerOnceMs(const QString& program, const QString& scheme, const QString& port, PtySimulator* sim)
{
    sim->clearLog();
    QProcess runner;
    const qint64 t0 = sim->nowUsecs();
    runner.start(program, {QStringLiteral("--port"), port, scheme});
    const qint64 arrived = firstSetLineUsecs(sim, 10000);
    if (!runner.waitForFinished(10000))
        runner.kill();
    runner.waitForFinished(3000);
    return arrived < 0 ? -1.0 : (arrived - t0) / 1000.0;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SimThread simThread;
    if (!simThread.start())
        return 1;
    PtySimulator* sim = simThread.sim();
    sim->setPaced(true);
    const QString port = sim->devicePath();

    // The runner in a folder of its own, as installed: its records stay there.
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("voltdeck-run"));
    QFile::copy(QStringLiteral(VOLTDECK_RUN_EXE), program);
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sysdb.dll")),
                dir.filePath(QStringLiteral("sysdb.dll")));
    TestParaStru para;
    TestStep step;
    step.cell(TestStep::SetVoltage) = QStringLiteral("5.000");
    step.cell(TestStep::SetCurrent) = QStringLiteral("1.000");
    step.cell(TestStep::MeasuredItem) = QStringLiteral("V");
    step.cell(TestStep::MaxValue) = QStringLiteral("5.100");
    step.cell(TestStep::MinValue) = QStringLiteral("4.900");
    step.cell(TestStep::Delay) = QStringLiteral("0.000");
    para.Grd = {step};
    const QString scheme = dir.filePath(QStringLiteral("bench.Gng"));
    QString error;
    if (!TestParaFile::saveScheme(scheme, para, &error)) {
        std::fprintf(stderr, "scheme: %s\n", qPrintable(error));
        return 1;
    }

    std::vector<double> setup;
    std::vector<double> runner;
    for (int i = 0; i < kSamples; ++i) {
        // Alternated, so both see the same machine.
        const double s = setupOnceMs(port);
        const double r = runnerOnceMs(program, scheme, port, sim);
        if (s < 0 || r < 0) {
            std::fprintf(stderr, "sample %d failed (set-up %.1f ms, runner %.1f ms)\n", i, s, r);
            return 1;
        }
        setup.push_back(s);
        runner.push_back(r);
    }
    const double setupMs = median(setup);
    const double runnerMs = median(runner);
    std::printf("link_setup_alone: %.1f ms (median of %d, fast profile, 9600 baud paced)\n", setupMs, kSamples);
    std::printf("runner_start_to_first_set_line: %.1f ms (ratio %.2f to the set-up alone; %.2f of the 1500 ms target)\n",
                runnerMs, runnerMs / setupMs, runnerMs / 1500.0);
    return 0;
}
