#include "SaveLoop.h"

#include "PltFile.h"
#include "ProgramParaFile.h"
#include "RecordDatabase.h"
#include "SettingsSession.h"
#include "SettingsStore.h"
#include "TestParaFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

namespace vd {

namespace {
// Generation 1 has three times the points of generation 0, so a file cut
// short or mixed from both can never pass for either.
PltFile::Channels plotData(int generation)
{
    PltFile::Channels channels;
    const int points = generation == 0 ? 2000 : 6000;
    for (int c = 0; c < PltFile::ChannelCount; ++c) {
        for (int i = 0; i < points; ++i)
            channels[size_t(c)].append(i * 0.25, 10.0 * c + generation + i * 1e-4);
    }
    return channels;
}

bool saveAll(const QString& dir, SettingsStore& store, const PltFile::Channels& plot, int generation)
{
    QString error;
    // What the window writes at close: the sweep and both editors in one rewrite, so a kill
    // between them must still leave one generation whole.
    const double start = generation == 0 ? 1.5 : 2.75;
    ProgramParaStru program;
    program.SetVFrom = 3.0 + generation;
    program.GrdV = QStringList(200, QString::number(generation + 1));
    TestParaStru test;
    test.SetCFrom = 0.25 + generation;
    test.TestDBName = generation == 0 ? QStringLiteral("Even") : QStringLiteral("Odd");
    SettingsSession::Steps steps;
    steps.editorSections = [&] {
        return store.voltageSweepUpdates(start, start + 10.0, 0.5, 100.0 + generation)
            + ProgramParaFile::updates(program) + TestParaFile::updates(test);
    };
    if (!SettingsSession(&store, std::move(steps)).close())
        return false;
    if (!store.saveSnapshot(QDir(dir).filePath(QLatin1String(SaveLoop::SnapshotName)), &error))
        return false;
    PltFile::Snapshots snapshots;
    for (int c = 0; c < PltFile::ChannelCount; ++c)
        snapshots[size_t(c)] = plot[size_t(c)].snapshot();
    if (!PltFile::save(QDir(dir).filePath(QLatin1String(SaveLoop::PlotName)), snapshots, &error))
        return false;
    // One auto-test run of RunLength steps per round: a killed insert must leave
    // whole runs only.
    const RecordDatabase records(dir, RecordDatabase::standardTemplateFile());
    QVector<TestRecord> run;
    for (int i = 0; i < SaveLoop::RunLength; ++i) {
        TestRecord step;
        step.SetVoltage = 1.0 + i;
        step.SetCurrent = 0.5;
        step.TestOption = QStringLiteral("V");
        step.RealValue = 1.0 + i;
        step.MaxValue = 1.1 + i;
        step.MinValue = 0.9 + i;
        step.Delay = 0.1;
        step.Pass = QStringLiteral("Pass");
        run.append(step);
    }
    return records.insertRun(QLatin1String(SaveLoop::RecordName), run, &error) == RecordStatus::Ok;
}
} // namespace

int SaveLoop::run(const QString& dir)
{
    SettingsStore store(QDir(dir).filePath(QLatin1String(SettingsName)));
    const PltFile::Channels plots[2] = {plotData(0), plotData(1)};
    const char* names[] = {SettingsName, SnapshotName, PlotName};
    QElapsedTimer saving;
    qint64 savingMs = 0;
    for (int generation = 0; generation < 2; ++generation) {
        saving.start();
        if (!saveAll(dir, store, plots[generation], generation))
            return 1;
        savingMs += saving.elapsed();
        for (const char* name : names) {
            const QString ref = QDir(dir).filePath(QStringLiteral("ref-%1-%2").arg(generation).arg(QLatin1String(name)));
            QFile::remove(ref);
            if (!QFile::copy(QDir(dir).filePath(QLatin1String(name)), ref))
                return 1;
        }
    }
    // How long a round of saves takes here, so the test can spread its kills over a round
    // however slow the machine (or a sanitizer) makes it.
    std::printf("ready %lld\n", static_cast<long long>(savingMs / 2));
    std::fflush(stdout);
    for (int generation = 0;; generation ^= 1) {
        if (!saveAll(dir, store, plots[generation], generation))
            return 1;
    }
}

} // namespace vd
