// Records on a real PostgreSQL server: the schema made once by stations starting together, a
// run kept once however often it is sent, the spool that keeps runs while the server is away
// and sends them on, in order and once, when it is back.
#include "PgServer.h"

#include "RecordDatabase.h"
#include "RecordSpool.h"
#include "ServerRecordSink.h"
#include "ServerRecordSource.h"
#include "ServerRecordStore.h"
#include "ServerSchema.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <csignal>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace vd;
using namespace vd::test;

namespace {

QVector<TestRecord> steps(int count, double firstVolts)
{
    QVector<TestRecord> out;
    for (int i = 0; i < count; ++i) {
        TestRecord r;
        r.SetVoltage = firstVolts + i;
        r.SetCurrent = 0.5;
        r.TestOption = QStringLiteral("V");
        r.RealValue = firstVolts + i + 0.0012;
        r.HasReading = i % 4 != 3;
        r.MaxValue = firstVolts + i + 0.1;
        r.MinValue = firstVolts + i - 0.1;
        r.Delay = 0.3;
        r.Pass = r.HasReading ? QStringLiteral("Pass") : QStringLiteral("NoPass");
        out.append(r);
    }
    return out;
}

// The set voltages on the server in the order the rows went in.
QStringList serverVoltages(const QString& database)
{
    QStringList out;
    ServerConnection c(PgServer::config(database));
    QSqlQuery q(c.database());
    if (q.exec(QStringLiteral("SELECT set_voltage FROM test_records ORDER BY id")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// A loopback port nobody listens on: one the system just handed out and took back.
int closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

} // namespace

class TestRecordServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString why = PgServer::unavailable();
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        PgServer::useRightPassword();
    }
    void init() { PgServer::useRightPassword(); }

    void schemaIsMadeOnceWhenStationsStartTogether()
    {
        QVERIFY(PgServer::freshDatabase(QStringLiteral("vd_schema")));
        std::vector<std::thread> stations;
        std::atomic<int> ready{0};
        QStringList errors;
        std::mutex errorsMutex;
        for (int i = 0; i < 8; ++i) {
            stations.emplace_back([&] {
                ServerConnection c(PgServer::config(QStringLiteral("vd_schema")));
                QSqlDatabase db = c.database();
                QString error;
                int version = 0;
                if (c.isOpen() && ServerSchema::ensure(db, &error, &version) && version == ServerSchema::latestVersion())
                    ++ready;
                else {
                    std::lock_guard<std::mutex> lock(errorsMutex);
                    errors << (c.isOpen() ? error : c.errorText());
                }
            });
        }
        for (std::thread& t : stations)
            t.join();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(ready.load(), 8);
        QCOMPARE(PgServer::number(QStringLiteral("vd_schema"), QStringLiteral("SELECT count(*) FROM schema_version")),
                 qint64(ServerSchema::latestVersion()));
    }

    void aRunSentTwiceIsKeptOnce()
    {
        QVERIFY(PgServer::freshDatabase(QStringLiteral("vd_twice")));
        ServerConnection c(PgServer::config(QStringLiteral("vd_twice")));
        QSqlDatabase db = c.database();
        QString error;
        QVERIFY2(ServerSchema::ensure(db, &error), qPrintable(error));
        ServerRun run;
        run.runId = QUuid::createUuid();
        run.station = QStringLiteral("bench-1");
        run.recordSet = QStringLiteral("line7");
        run.recordedAt = QDateTime::currentDateTime();
        for (const TestRecord& r : steps(5, 1.0))
            run.records << RecordDatabase::storedForm(r, RecordDatabase::dateTimeText(run.recordedAt));
        QVERIFY2(ServerRecordStore::insertRun(db, run, &error), qPrintable(error));
        QVERIFY2(ServerRecordStore::insertRun(db, run, &error), qPrintable(error));
        QCOMPARE(PgServer::number(QStringLiteral("vd_twice"), QStringLiteral("SELECT count(*) FROM test_records")), qint64(5));
        // The texts are those of the local files, the missing reading included.
        QCOMPARE(serverVoltages(QStringLiteral("vd_twice")),
                 (QStringList{"1.000", "2.000", "3.000", "4.000", "5.000"}));
        QCOMPARE(PgServer::number(QStringLiteral("vd_twice"),
                                  QStringLiteral("SELECT count(*) FROM test_records WHERE real_value = '' AND pass = 'NoPass'")),
                 qint64(1));
    }

    void aServerThatCannotTakeRunsKeepsThemInTheSpool_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("said");
        QTest::newRow("wrong password") << "password" << int(ServerConnection::Failure::Authentication) << "refused user";
        QTest::newRow("unknown database") << "database" << int(ServerConnection::Failure::NoDatabase) << "no such database";
        QTest::newRow("unreachable host") << "host" << int(ServerConnection::Failure::Unreachable) << "cannot be reached";
    }

    void aServerThatCannotTakeRunsKeepsThemInTheSpool()
    {
        QFETCH(QString, fault);
        QFETCH(int, failure);
        QFETCH(QString, said);
        const QString database = QStringLiteral("vd_spool_") + fault;
        QVERIFY(PgServer::freshDatabase(database));
        QTemporaryDir dir;
        const QString spool = dir.filePath(RecordSpool::fileName());
        RecordServerConfig broken = PgServer::config(database);
        if (fault == QLatin1String("password"))
            qputenv("PGPASSWORD", "not-the-password");
        else if (fault == QLatin1String("database"))
            broken.database = QStringLiteral("vd_no_such_database");
        else
            broken.port = closedPort();
        {
            ServerConnection c(broken);
            QCOMPARE(int(c.failure()), failure);
            QVERIFY2(c.errorText().contains(said), qPrintable(c.errorText()));
        }
        {
            ServerRecordSink sink(broken, spool);
            QSignalSpy problems(&sink, &ServerRecordSink::serverStateChanged);
            QString error;
            QCOMPARE(sink.recordRun(QStringLiteral("line7"), steps(3, 1.0), &error), RecordStatus::Ok);
            QCOMPARE(sink.recordRun(QStringLiteral("line7"), steps(3, 11.0), &error), RecordStatus::Ok);
            QCOMPARE(sink.waitingRuns(), 2);
            QVERIFY(!problems.isEmpty());
            QVERIFY2(problems.first().at(0).toString().contains(said), qPrintable(problems.first().at(0).toString()));
        }
        // The fault mended (or the program restarted with the right settings): the spool empties.
        PgServer::useRightPassword();
        ServerRecordSink sink(PgServer::config(database), spool);
        sink.resumeUploads();
        QTRY_COMPARE_WITH_TIMEOUT(sink.waitingRuns(), 0, 10000);
        QCOMPARE(serverVoltages(database),
                 (QStringList{"1.000", "2.000", "3.000", "11.000", "12.000", "13.000"}));
    }

    void spooledRunsArriveInOrderOnceAfterAnOutage()
    {
        const QString database = QStringLiteral("vd_outage");
        QVERIFY(PgServer::freshDatabase(database));
        QTemporaryDir dir;
        ServerRecordSink sink(PgServer::config(database), dir.filePath(RecordSpool::fileName()));
        QString error;
        QCOMPARE(sink.recordRun(QStringLiteral("line7"), steps(2, 1.0), &error), RecordStatus::Ok);
        QCOMPARE(sink.waitingRuns(), 0);  // straight to the server
        QVERIFY(PgServer::stop());
        for (double first : {11.0, 21.0, 31.0})
            QCOMPARE(sink.recordRun(QStringLiteral("line7"), steps(2, first), &error), RecordStatus::Ok);
        QCOMPARE(sink.waitingRuns(), 3);
        QVERIFY(PgServer::start());
        // The uploader retries on its own; a run recorded meanwhile queues behind the others.
        QCOMPARE(sink.recordRun(QStringLiteral("line7"), steps(2, 41.0), &error), RecordStatus::Ok);
        QTRY_COMPARE_WITH_TIMEOUT(sink.waitingRuns(), 0, 15000);
        QCOMPARE(serverVoltages(database), (QStringList{"1.000", "2.000", "11.000", "12.000", "21.000", "22.000",
                                                         "31.000", "32.000", "41.000", "42.000"}));
    }

    void queryWindowBrowsesTheLinesRecords()
    {
        const QString database = QStringLiteral("vd_browse");
        QVERIFY(PgServer::freshDatabase(database));
        QTemporaryDir dir;
        QString error;
        {
            ServerRecordSink one(PgServer::config(database, QStringLiteral("station-1")), dir.filePath(QStringLiteral("a.db")));
            ServerRecordSink two(PgServer::config(database, QStringLiteral("station-2")), dir.filePath(QStringLiteral("b.db")));
            QCOMPARE(one.recordRun(QStringLiteral("line7"), steps(3, 1.0), &error), RecordStatus::Ok);
            QCOMPARE(two.recordRun(QStringLiteral("line7"), steps(2, 11.0), &error), RecordStatus::Ok);
            QCOMPARE(two.recordRun(QStringLiteral("soak"), steps(1, 21.0), &error), RecordStatus::Ok);
        }
        const ServerRecordSource source(PgServer::config(database, QStringLiteral("station-1")));
        QCOMPARE(source.recordSets(&error), (QStringList{"line7", "soak"}));
        QCOMPARE(source.stations(QStringLiteral("line7"), &error), (QStringList{"station-1", "station-2"}));
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const QString from = today + QStringLiteral(" 00:00:00");
        const QString to = today + QStringLiteral(" 23:59:59");
        QVector<StoredRecord> all;
        QCOMPARE(source.query(QStringLiteral("line7"), QString(), from, to, &all, &error), RecordStatus::Ok);
        QCOMPARE(all.size(), 5);
        QVector<StoredRecord> mine;
        QCOMPARE(source.query(QStringLiteral("line7"), QStringLiteral("station-1"), from, to, &mine, &error), RecordStatus::Ok);
        QCOMPARE(mine.size(), 3);
        QVector<StoredRecord> yesterday;
        const QString before = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(source.query(QStringLiteral("line7"), QString(), before + QStringLiteral(" 00:00:00"),
                              before + QStringLiteral(" 23:59:59"), &yesterday, &error),
                 RecordStatus::Ok);
        QVERIFY(yesterday.isEmpty());
        // Delete removes exactly the listed records.
        QCOMPARE(source.deleteRecords(QStringLiteral("line7"), {mine.first().AUTOINC, mine.last().AUTOINC}, &error),
                 RecordStatus::Ok);
        QCOMPARE(PgServer::number(database, QStringLiteral("SELECT count(*) FROM test_records WHERE record_set = 'line7'")),
                 qint64(3));
        // A set another station wrote into a moment ago stays; once it has gone quiet it can go.
        QCOMPARE(source.deleteSet(QStringLiteral("line7"), &error), RecordStatus::DatabaseError);
        QVERIFY2(error.contains(QStringLiteral("station-2")), qPrintable(error));
        QCOMPARE(PgServer::number(database, QStringLiteral("SELECT count(*) FROM test_records WHERE record_set = 'line7'")),
                 qint64(3));
        QVERIFY(PgServer::exec(database, QStringLiteral("UPDATE test_records SET recorded_at = now() - interval '2 minutes'")));
        QCOMPARE(source.deleteSet(QStringLiteral("line7"), &error), RecordStatus::Ok);
        QCOMPARE(source.recordSets(&error), QStringList{"soak"});
    }

    void eightStationsRecordingAtOnceKeepEveryRecordOnce()
    {
        const QString database = QStringLiteral("vd_line");
        QVERIFY(PgServer::freshDatabase(database));
        QTemporaryDir dir;
        std::vector<std::unique_ptr<QProcess>> stations;
        for (int i = 1; i <= 8; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral(RECORD_STATION_EXE),
                     {database, QStringLiteral("station-%1").arg(i), QStringLiteral("50"),
                      dir.filePath(QStringLiteral("spool-%1.db").arg(i))});
            QVERIFY(p->waitForStarted(10000));
            stations.push_back(std::move(p));
        }
        for (auto& p : stations) {
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        }
        QCOMPARE(PgServer::number(database, QStringLiteral("SELECT count(*) FROM test_records")), qint64(8 * 50 * 10));
        QCOMPARE(PgServer::number(database, QStringLiteral("SELECT count(DISTINCT (station, set_voltage)) FROM test_records")),
                 qint64(8 * 50 * 10));
        QCOMPARE(PgServer::number(database, QStringLiteral("SELECT count(DISTINCT run_id) FROM test_records")), qint64(8 * 50));
        QCOMPARE(PgServer::number(database, QStringLiteral("SELECT count(DISTINCT station) FROM test_records")), qint64(8));
    }

    void stationKilledDuringAnUploadDoublesNothing()
    {
        const QString database = QStringLiteral("vd_killed");
        QVERIFY(PgServer::freshDatabase(database));
        QTemporaryDir dir;
        const QString spool = dir.filePath(RecordSpool::fileName());
        constexpr int runs = 200;
        QVERIFY(PgServer::stop());
        QProcess station;
        station.start(QStringLiteral(RECORD_STATION_EXE), {database, QStringLiteral("bench-9"), QString::number(runs), spool});
        QVERIFY(station.waitForStarted(10000));
        while (!station.readAllStandardOutput().contains("recorded") && station.state() == QProcess::Running)
            station.waitForReadyRead(1000);
        QCOMPARE(RecordSpool(spool).count(), runs);
        QVERIFY(PgServer::start());
        // Killed once the first runs have arrived: somewhere inside the upload.
        QElapsedTimer clock;
        clock.start();
        while (PgServer::number(database, QStringLiteral("SELECT count(*) FROM test_records")) <= 0 && clock.elapsed() < 30000)
            QTest::qWait(5);
        ::kill(pid_t(station.processId()), SIGKILL);
        QVERIFY(station.waitForFinished(10000));
        const qint64 before = PgServer::number(database, QStringLiteral("SELECT count(*) FROM test_records"));
        qInfo("killed with %lld of %d records on the server and %d runs in the spool", before, runs * 10,
              RecordSpool(spool).count());
        // Started again: what the spool still holds goes up, nothing twice.
        QProcess again;
        again.start(QStringLiteral(RECORD_STATION_EXE), {database, QStringLiteral("bench-9"), QStringLiteral("0"), spool,
                                                        QStringLiteral("--resume")});
        QVERIFY(again.waitForFinished(90000));
        QCOMPARE(again.exitCode(), 0);
        QCOMPARE(RecordSpool(spool).count(), 0);
        QCOMPARE(PgServer::number(database, QStringLiteral("SELECT count(*) FROM test_records")), qint64(runs * 10));
        QCOMPARE(PgServer::number(database, QStringLiteral("SELECT count(DISTINCT set_voltage) FROM test_records")),
                 qint64(runs * 10));
        // In the order they were made.
        QCOMPARE(PgServer::number(database, QStringLiteral("SELECT count(*) FROM (SELECT id, set_voltage::numeric AS v,"
                                                           " lag(set_voltage::numeric) OVER (ORDER BY id) AS p"
                                                           " FROM test_records) t WHERE p > v")),
                 qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestRecordServer)
#include "tst_RecordServer.moc"
