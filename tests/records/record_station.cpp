// Not a test: one test station recording to the record server, for the multi-station and
// kill tests. record_station DATABASE STATION RUNS SPOOL [--resume]
// Records RUNS runs of 10 steps (set voltage "<run>.<step>" so every record is told apart),
// then waits until its spool is empty. --resume only sends what the spool holds.
// Prints "recorded" after the runs and "empty" once the spool is empty.
#include "PgServer.h"
#include "ServerConnection.h"
#include "ServerRecordSink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>

using namespace vd;

namespace {

int station(const QStringList& args)
{
    if (args.size() < 5)
        return 2;
    const RecordServerConfig config = test::PgServer::config(args.at(1), args.at(2));
    const int runs = args.at(3).toInt();
    ServerRecordSink sink(config, args.at(4));
    if (!args.contains(QStringLiteral("--resume"))) {
        for (int run = 1; run <= runs; ++run) {
            QVector<TestRecord> records;
            for (int step = 1; step <= 10; ++step) {
                TestRecord r;
                r.SetVoltage = run + step / 100.0;
                r.SetCurrent = 0.5;
                r.TestOption = QStringLiteral("V");
                r.RealValue = r.SetVoltage;
                r.MaxValue = r.SetVoltage + 0.1;
                r.MinValue = r.SetVoltage - 0.1;
                r.Delay = 0.1;
                r.Pass = QStringLiteral("Pass");
                records.append(r);
            }
            QString error;
            if (sink.recordRun(QStringLiteral("line7"), records, &error) != RecordStatus::Ok) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
        }
        std::puts("recorded");
        std::fflush(stdout);
    }
    sink.resumeUploads();
    QElapsedTimer clock;
    clock.start();
    while (sink.waitingRuns() > 0 && clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    if (sink.waitingRuns() > 0)
        return 1;
    std::puts("empty");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int code = station(app.arguments());
    // As the programs end: an upload thread left behind must not meet static destructors.
    if (abandonedServerThreads() > 0)
        std::fputs("record_station: the upload thread did not end in time\n", stderr);
    return exitPastAbandonedServerThreads(code);
}
