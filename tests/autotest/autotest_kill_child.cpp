// Runs a five-step scheme again and again against its own simulator, recording every run into
// the data folder given, until it is killed. Prints "recording" just before a run's records go
// to the database and "recorded" after, so a test can kill it at either moment.
#include "AutoTestRig.h"

#include <QCoreApplication>
#include <cstdio>

using namespace vd;

namespace {
class AnnouncingSink : public TestRecordSink
{
public:
    explicit AnnouncingSink(const RecordDatabase& db) : m_db(db) {}
    RecordStatus recordRun(const QString& name, const QVector<TestRecord>& records, QString* error) override
    {
        std::fputs("recording\n", stdout);
        std::fflush(stdout);
        const RecordStatus status = m_db.insertRun(name, records, error);
        std::fputs(status == RecordStatus::Ok ? "recorded\n" : "failed\n", stdout);
        std::fflush(stdout);
        return status;
    }

private:
    RecordDatabase m_db;
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    LinkRig link;
    DirectSetPointPath path(link.commands, 30.0, 5.0);
    AnnouncingSink sink(RecordDatabase(QString::fromLocal8Bit(argv[1]), records_test::builtTemplate()));
    AutoTestRun run(&link.engine, &link.state, &link.poller, &path, &sink);
    run.setLimits(30.0, 5.0);
    if (!connectAndPoll(link))
        return 3;
    TestScheme scheme;
    for (int i = 0; i < 5; ++i)
        scheme.steps.append(schemeStep(0.0, 1.0, QStringLiteral("V"), 0.1, 0.0, 0.0));
    scheme.databaseName = QStringLiteral("Killed");
    QObject::connect(&run, &AutoTestRun::finished, [&] {
        QTimer::singleShot(0, [&] { run.run(scheme); });
    });
    run.run(scheme);
    return app.exec();
}
