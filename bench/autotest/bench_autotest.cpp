// Recording a 200-step auto-test run, measured inside a real run against the simulator: into an
// empty record file and into one that already holds 100,000 rows, against the same 200 rows sent
// one statement (one transaction) each. Prints `name: value unit (ratio)`.
#include "AutoTestRig.h"
#include "RecordBaseline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace vd;

namespace {
constexpr int kSteps = 200;

// The database behind the run, with the time its one call took.
class TimedSink : public TestRecordSink
{
public:
    explicit TimedSink(const RecordDatabase& db) : m_db(db) {}
    RecordStatus recordRun(const QString& name, const QVector<TestRecord>& records, QString* error) override
    {
        QElapsedTimer clock;
        clock.start();
        const RecordStatus s = m_db.insertRun(name, records, error);
        ms = clock.nsecsElapsed() / 1e6;
        last = records;
        return s;
    }
    double ms = 0;
    QVector<TestRecord> last;

private:
    RecordDatabase m_db;
};

struct RunFigures
{
    double recordMs = 0;    // the sink's one call
    double finishMs = 0;    // last step judged -> run finished (records built and written)
    double durationMs = 0;  // Run -> finished
    bool ok = false;
};

RunFigures runOnce(const QString& folder, const QString& name)
{
    RunFigures f;
    LinkRig link;
    DirectSetPointPath path(link.commands, 30.0, 5.0);
    TimedSink sink(RecordDatabase(folder, records_test::builtTemplate()));
    AutoTestRun run(&link.engine, &link.state, &link.poller, &path, &sink);
    run.setLimits(30.0, 5.0);
    if (!connectAndPoll(link))
        return f;
    TestScheme scheme;
    for (int i = 0; i < kSteps; ++i)
        scheme.steps.append(schemeStep(0.0, 1.0, QStringLiteral("V"), 0.1, 0.0, 0.0));
    scheme.databaseName = name;
    QElapsedTimer clock;
    qint64 lastJudgedNs = 0;
    bool done = false;
    QObject::connect(&run, &AutoTestRun::stepJudged, [&](const AutoTestRun::StepResult& r) {
        if (r.row == kSteps - 1)
            lastJudgedNs = clock.nsecsElapsed();
    });
    QObject::connect(&run, &AutoTestRun::finished, [&](const AutoTestRun::Outcome& o) {
        f.finishMs = (clock.nsecsElapsed() - lastJudgedNs) / 1e6;
        f.durationMs = clock.nsecsElapsed() / 1e6;
        f.ok = o.recorded && o.recordStatus == RecordStatus::Ok;
        done = true;
    });
    clock.start();
    run.run(scheme);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    f.recordMs = sink.ms;
    return f;
}

void fill(const QString& folder, const QString& name)
{
    const RecordDatabase db(folder, records_test::builtTemplate());
    QString error;
    const QDateTime start(QDate::currentDate().addDays(-1), QTime(0, 0, 0));
    for (int r = 0; r < 500; ++r)
        db.insertRun(name, records_test::steps(kSteps, r % 20), &error, start.addSecs(r * 170));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir data;

    const RunFigures empty = runOnce(data.path(), QStringLiteral("empty"));
    std::printf("run_200_record_into_empty: %.1f ms (%.2f of 50 ms)\n", empty.recordMs, empty.recordMs / 50);
    std::printf("run_200_last_judgement_to_idle_empty: %.1f ms (%.2f of 50 ms)\n", empty.finishMs, empty.finishMs / 50);
    const double expected = AutoTestRun::FirstTickMs + kSteps * 201.0;
    std::printf("run_200_duration: %.0f ms (%.3f of 200 + 200 x 201 ms)\n", empty.durationMs, empty.durationMs / expected);

    fill(data.path(), QStringLiteral("big"));
    const RunFigures big = runOnce(data.path(), QStringLiteral("big"));
    std::printf("run_200_record_into_100k: %.1f ms (%.2f of 50 ms)\n", big.recordMs, big.recordMs / 50);
    std::printf("run_200_last_judgement_to_idle_100k: %.1f ms (%.2f of 50 ms)\n", big.finishMs, big.finishMs / 50);

    const RecordDatabase db(data.path(), records_test::builtTemplate());
    QString error;
    db.insertRun(QStringLiteral("single"), {}, &error);
    const double perStatement = bench::insertOneStatementPerTransaction(db.recordFileFor(QStringLiteral("single.mdb")),
                                                           records_test::steps(kSteps));
    std::printf("insert_200_one_statement_per_transaction: %.1f ms (%.1fx the run's one transaction)\n", perStatement,
                perStatement / empty.recordMs);
    return empty.ok && big.ok ? 0 : 1;
}
