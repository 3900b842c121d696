// Four named instances of the window on one PC, each polling its own simulated instrument
// (fast profile, each simulator in a thread of its own): every instance's query rate against
// the rhythm's ideal, and the processor time of all four windows together.
#include "BenchSim.h"
#include "LinkTiming.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace vd;
using vd::bench::SimThread;

namespace {

constexpr int kInstances = 4;
constexpr int kRunMs = 20000;

double idealPollRate(int profile)
{
    const double tick = LinkTiming(TimingEntry::PollTickInterval, profile);
    const double pause = LinkTiming(TimingEntry::PollPauseInterval, profile);
    return 20.0 * 1000.0 / (19.0 * tick + pause);
}

// User and system time of a process so far, in seconds.
double processCpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0.0;
    const QByteArray text = f.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Fields 14 and 15 of the whole line: 12 and 13 after the command's closing parenthesis.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

int queriesSince(const PtySimulator& sim)
{
    return int(sim.receivedLines().size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("voltdeck"));
    if (!QFile::copy(QStringLiteral(VOLTDECK_EXE), exe)) {
        std::fprintf(stderr, "cannot copy the program\n");
        return 1;
    }
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VOLTDECK_CLAIM_DIR"), dir.filePath(QStringLiteral("claims")));

    std::vector<std::unique_ptr<SimThread>> sims;
    std::vector<std::unique_ptr<QProcess>> windows;
    for (int i = 0; i < kInstances; ++i) {
        sims.push_back(std::make_unique<SimThread>(false));
        if (!sims.back()->start())
            return 1;
        const QString name = QStringLiteral("bench%1").arg(i + 1);
        QProcess setPort;
        setPort.setProcessEnvironment(env);
        setPort.start(exe, {QStringLiteral("--instance"), name, QStringLiteral("--set-port"),
                            sims.back()->sim()->devicePath()});
        if (!setPort.waitForFinished(10000) || setPort.exitCode() != 0) {
            std::fprintf(stderr, "--set-port failed\n");
            return 1;
        }
        auto window = std::make_unique<QProcess>();
        window->setProcessEnvironment(env);
        window->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        window->start(exe, {QStringLiteral("--instance"), name});
        if (!window->waitForStarted(10000))
            return 1;
        windows.push_back(std::move(window));
    }
    // Every instance connected and polling, then a few seconds to settle into the rhythm.
    QElapsedTimer waiting;
    waiting.start();
    for (const auto& s : sims)
        while (queriesSince(*s->sim()) < 50 && waiting.elapsed() < 30000)
            QThread::msleep(50);
    QThread::msleep(3000);

    std::vector<double> cpu0;
    for (const auto& w : windows)
        cpu0.push_back(processCpuSeconds(w->processId()));
    for (const auto& s : sims)
        QMetaObject::invokeMethod(s->sim(), [sim = s->sim()] { sim->clearLog(); }, Qt::BlockingQueuedConnection);
    QElapsedTimer wall;
    wall.start();
    QThread::msleep(kRunMs);
    const double seconds = wall.nsecsElapsed() / 1e9;
    std::vector<int> queries;
    for (const auto& s : sims)
        queries.push_back(queriesSince(*s->sim()));
    double cpu = 0.0;
    for (int i = 0; i < kInstances; ++i)
        cpu += processCpuSeconds(windows[size_t(i)]->processId()) - cpu0[size_t(i)];

    const double ideal = idealPollRate(1);
    double lowest = 1e9;
    for (int i = 0; i < kInstances; ++i) {
        const double rate = queries[size_t(i)] / seconds;
        lowest = qMin(lowest, rate / ideal);
        std::printf("instances_poll_rate_%d: %.1f queries/s (ratio %.3f to the fast rhythm's ideal %.1f/s)\n", i + 1,
                    rate, rate / ideal, ideal);
    }
    std::printf("instances_poll_ratio_lowest: %.3f of the ideal (four instances at once)\n", lowest);
    const double cpuPercent = 100.0 * cpu / seconds;
    std::printf("instances_cpu_all_four: %.1f %% of one core (ratio %.3f to one core; %.3f per instance)\n", cpuPercent,
                cpuPercent / 100.0, cpuPercent / 100.0 / kInstances);

    for (auto& w : windows) {
        ::kill(pid_t(w->processId()), SIGTERM);
        w->waitForFinished(15000);
    }
    return 0;
}
