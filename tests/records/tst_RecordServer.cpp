// Records on a real PostgreSQL server: the schema made once by stations starting together, a
// run kept once however often it is sent, the spool that keeps runs while the server is away
// and sends them on, in order and once, when it is back.
#include "PgServer.h"

#include "DecimalSeparators.h"
#include "RecordDatabase.h"
#include "RecordSpool.h"
#include "ServerRecordSink.h"
#include "ServerRecordSource.h"
#include "ServerRecordStore.h"
#include "ServerProbe.h"
#include "ServerSchema.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <csignal>
#include <sys/resource.h>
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
    if (q.exec(QStringLiteral("SELECT to_char(set_voltage, 'FM99990.000') FROM test_records ORDER BY id")))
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

// A station's account with exactly the rights an administrator gives stations.
const char kStation[] = "vd_station";
const char kStationPassword[] = "station-secret";

bool makeStationRole(const QString& database)
{
    return PgServer::exec(QStringLiteral("postgres"),
                          QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1') THEN"
                                         " CREATE ROLE %1 LOGIN PASSWORD '%2'; END IF; END $$")
                              .arg(QLatin1String(kStation), QLatin1String(kStationPassword)))
        && PgServer::exec(database, QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(database, QLatin1String(kStation)));
}

bool grantStationRights(const QString& database)
{
    for (const char* sql : {"GRANT USAGE ON SCHEMA public TO %1", "GRANT SELECT ON schema_version TO %1",
                            "GRANT SELECT, INSERT ON test_records TO %1",
                            "GRANT USAGE ON SEQUENCE test_records_id_seq TO %1"}) {
        if (!PgServer::exec(database, QString::fromLatin1(sql).arg(QLatin1String(kStation))))
            return false;
    }
    return true;
}

RecordServerConfig stationConfig(const QString& database)
{
    RecordServerConfig c = PgServer::config(database, QStringLiteral("least-rights"));
    c.user = QLatin1String(kStation);
    return c;
}

// The table as the first released program made it, for the upgrade.
const char* const kVersion1[] = {
    "CREATE TABLE schema_version (version integer PRIMARY KEY, applied_at timestamptz NOT NULL DEFAULT now())",
    "CREATE TABLE test_records (id bigserial PRIMARY KEY, run_id uuid NOT NULL, ordinal integer NOT NULL,"
    " station text NOT NULL, record_set text NOT NULL, recorded_at timestamptz NOT NULL, date_time_str text NOT NULL,"
    " set_voltage text NOT NULL, set_current text NOT NULL, test_option text NOT NULL, real_value text NOT NULL,"
    " max_value text NOT NULL, min_value text NOT NULL, delay text NOT NULL, pass text NOT NULL,"
    " UNIQUE (run_id, ordinal))",
    "CREATE INDEX test_records_recorded_at ON test_records (recorded_at)",
    "CREATE INDEX test_records_station ON test_records (station, recorded_at)",
    "CREATE INDEX test_records_record_set ON test_records (record_set, recorded_at)",
    "INSERT INTO schema_version (version) VALUES (1)",
};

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

    void schemaIsMadeOnceWhenSetUpsRunTogether()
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
                const ServerSchema::SetUp s = c.isOpen() ? ServerSchema::setUp(db) : ServerSchema::SetUp();
                if (s.ok && s.version == ServerSchema::latestVersion())
                    ++ready;
                else {
                    std::lock_guard<std::mutex> lock(errorsMutex);
                    errors << (c.isOpen() ? s.error : c.errorText());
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

    // A station records with nothing but CONNECT, USAGE, SELECT/INSERT and the sequence; it never
    // makes tables, and until the administrator has set the server up it says so.
    void leastRightsStationRecordsOnceTheServerIsSetUp()
    {
        const QString database = QStringLiteral("vd_rights");
        QVERIFY(PgServer::freshDatabase(database));
        QVERIFY(makeStationRole(database));
        qputenv("PGPASSWORD", kStationPassword);
        QTemporaryDir dir;
        const RecordServerConfig station = stationConfig(database);
        QVERIFY2(probeRecordServer(station).contains(QStringLiteral("run voltdeck-run --server-setup")),
                 qPrintable(probeRecordServer(station)));
        const ServerSetUpResult refused = setUpRecordServer(station);
        QVERIFY(!refused.ok);
        QVERIFY2(refused.message.contains(QStringLiteral("permission denied")), qPrintable(refused.message));

        ServerRecordSink sink(station, dir.filePath(RecordSpool::fileName()));
        QSignalSpy stopped(&sink, &ServerRecordSink::deliveryStopped);
        QString error;
        QCOMPARE(sink.recordRun(QStringLiteral("line7"), steps(3, 1.0), &error), RecordStatus::Ok);
        QTRY_COMPARE_WITH_TIMEOUT(sink.state().problem, ServerProblem::NotSetUp, 5000);
        QCOMPARE(sink.state().detail, ServerSchema::notSetUpText(0));
        QCOMPARE(sink.waitingRuns(), 1);
        QCOMPARE(stopped.size(), 1);

        PgServer::useRightPassword();
        QCOMPARE(setUpRecordServer(PgServer::config(database)).version, ServerSchema::latestVersion());
        qputenv("PGPASSWORD", kStationPassword);
        // Set up, but no rights granted yet: said before any run is tried.
        QCOMPARE(sink.recordRun(QStringLiteral("line7"), steps(2, 11.0), &error), RecordStatus::Ok);
        QTRY_COMPARE_WITH_TIMEOUT(sink.state().problem, ServerProblem::Permission, 8000);
        QCOMPARE(sink.waitingRuns(), 2);
        PgServer::useRightPassword();
        QVERIFY(grantStationRights(database));
        qputenv("PGPASSWORD", kStationPassword);
        QCOMPARE(sink.recordRun(QStringLiteral("line7"), steps(1, 21.0), &error), RecordStatus::Ok);
        QTRY_COMPARE_WITH_TIMEOUT(sink.waitingRuns(), 0, 8000);
        QCOMPARE(sink.state().problem, ServerProblem::None);
        QCOMPARE(stopped.size(), 1);
        PgServer::useRightPassword();
        QCOMPARE(serverVoltages(database), (QStringList{"1.000", "2.000", "3.000", "11.000", "12.000", "21.000"}));

        // Without DELETE the query window's delete is refused as not permitted, and nothing goes.
        qputenv("PGPASSWORD", kStationPassword);
        const ServerRecordSource source(station);
        QCOMPARE(source.deleteRecords(QStringLiteral("line7"), {1}, &error), RecordStatus::DatabaseError);
        QVERIFY2(error.contains(QStringLiteral("does not permit")), qPrintable(error));
        PgServer::useRightPassword();
        QCOMPARE(PgServer::number(database, QStringLiteral("SELECT count(*) FROM test_records")), qint64(6));
    }

    void aNewerSchemaIsRefused()
    {
        const QString database = QStringLiteral("vd_newer");
        QVERIFY(PgServer::freshSetUp(database));
        const int newer = ServerSchema::latestVersion() + 1;
        QVERIFY(PgServer::exec(database, QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)").arg(newer)));
        QCOMPARE(probeRecordServer(PgServer::config(database)), ServerSchema::newerText(newer));
        QVERIFY2(ServerSchema::newerText(newer).contains(QStringLiteral("made by a newer program (schema %1, this program knows %2)")
                                                             .arg(newer)
                                                             .arg(ServerSchema::latestVersion())),
                 qPrintable(ServerSchema::newerText(newer)));
        QTemporaryDir dir;
        ServerRecordSink sink(PgServer::config(database), dir.filePath(RecordSpool::fileName()));
        QString error;
        QCOMPARE(sink.recordRun(QStringLiteral("line7"), steps(2, 1.0), &error), RecordStatus::Ok);
        QTRY_COMPARE_WITH_TIMEOUT(sink.state().problem, ServerProblem::SchemaNewer, 5000);
        QCOMPARE(sink.waitingRuns(), 1);
        QCOMPARE(PgServer::number(database, QStringLiteral("SELECT count(*) FROM test_records")), qint64(0));
        // Its own set-up never goes back down either.
        QVERIFY(!setUpRecordServer(PgServer::config(database)).ok);
    }

    // Whatever separator a station writes its texts with, the server holds the same numbers; the
    // query window shows them again with this station's separator.
    void readingsArriveAsNumbers_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("olderSpool");  // texts spooled by an older program
        QTest::newRow("decimal comma station") << "," << false;
        QTest::newRow("decimal point station") << "." << false;
        QTest::newRow("older spool with decimal comma texts") << "," << true;
    }
    void readingsArriveAsNumbers()
    {
        QFETCH(QString, separator);
        QFETCH(bool, olderSpool);
        const QString database = QStringLiteral("vd_numbers");
        QVERIFY(PgServer::freshSetUp(database));
        DecimalSeparators::setSystem(separator);
        QTemporaryDir dir;
        const QString spool = dir.filePath(RecordSpool::fileName());
        const QVector<TestRecord> run = steps(4, 5.0);
        if (olderSpool) {
            RecordSpool(spool).count();  // makes the tables
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            db.setDatabaseName(spool);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("INSERT INTO runs (run_id, station, record_set, recorded_at) VALUES"
                                          " ('6f1c1e8e-52a1-4a43-9d49-0c8e1f0a0b01', 'old', 'line7', '2024-03-07T09:05:03.000Z')")));
            for (int i = 0; i < run.size(); ++i) {
                const StoredRecord r = RecordDatabase::storedForm(run.at(i), QStringLiteral("2024-03-07 17:05:03"));
                q.prepare(QStringLiteral("INSERT INTO records VALUES ('6f1c1e8e-52a1-4a43-9d49-0c8e1f0a0b01', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
                q.addBindValue(i + 1);
                for (int column = 1; column <= 9; ++column)
                    q.addBindValue(r.text(column));
                QVERIFY(q.exec());
            }
            q.finish();
            db.close();
        }
        {
            QSqlDatabase::removeDatabase(QStringLiteral("older"));
            ServerRecordSink sink(PgServer::config(database), spool);
            QString error;
            if (olderSpool)
                sink.resumeUploads();
            else
                QCOMPARE(sink.recordRun(QStringLiteral("line7"), run, &error), RecordStatus::Ok);
            QTRY_COMPARE_WITH_TIMEOUT(sink.waitingRuns(), 0, 5000);
        }
        ServerConnection c(PgServer::config(database));
        QSqlQuery q(c.database());
        QVERIFY(q.exec(QStringLiteral("SELECT set_voltage, real_value, max_value, min_value, delay, pass FROM test_records ORDER BY ordinal")));
        for (const TestRecord& r : run) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toDouble(), r.SetVoltage);
            if (r.HasReading)
                QCOMPARE(q.value(1).toDouble(), olderSpool ? std::round(r.RealValue * 1e4) / 1e4 : r.RealValue);
            else
                QVERIFY(q.value(1).isNull());
            QCOMPARE(q.value(2).toDouble(), r.MaxValue);
            QCOMPARE(q.value(3).toDouble(), r.MinValue);
            QCOMPARE(q.value(4).toDouble(), r.Delay);
            QCOMPARE(q.value(5).toBool(), r.Pass == QLatin1String("Pass"));
        }
        q.finish();
        QCOMPARE(PgServer::number(database, QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE"
                                                           " table_name = 'test_records' AND data_type = 'double precision'")),
                 qint64(6));
        // The query window's texts are the local files' texts.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QVector<StoredRecord> listed;
        QString error;
        QCOMPARE(ServerRecordSource(PgServer::config(database))
                     .query(QStringLiteral("line7"), QString(), QStringLiteral("2000-01-01 00:00:00"),
                            today + QStringLiteral(" 23:59:59"), &listed, &error),
                 RecordStatus::Ok);
        QCOMPARE(listed.size(), run.size());
        const StoredRecord local = RecordDatabase::storedForm(run.first(), listed.first().DateTimeStr);
        for (int column = 1; column <= 9; ++column)
            QCOMPARE(listed.first().text(column), local.text(column));
        DecimalSeparators::setSystem(QStringLiteral("."));
    }

    // Records of the first schema (texts of either convention, a few that are no number) become
    // numbers with the set-up; what is no number is kept as NULL and counted.
    void setUpMigratesTheFirstSchemasRecords()
    {
        const QString database = QStringLiteral("vd_migrate");
        QVERIFY(PgServer::freshDatabase(database));
        for (const char* sql : kVersion1)
            QVERIFY(PgServer::exec(database, QLatin1String(sql)));
        QVERIFY(PgServer::exec(
            database,
            QStringLiteral("INSERT INTO test_records (run_id, ordinal, station, record_set, recorded_at, date_time_str,"
                           " set_voltage, set_current, test_option, real_value, max_value, min_value, delay, pass) VALUES"
                           " ('00000000-0000-0000-0000-000000000001', 1, 'comma', 'line7', now(), '2024-03-07 09:05:03',"
                           "  '5,000', '0,500', 'V', '5,0012', '5,100', '4,900', '0,300', 'Pass'),"
                           " ('00000000-0000-0000-0000-000000000001', 2, 'comma', 'line7', now(), '2024-03-07 09:05:03',"
                           "  '3,000', '0,500', 'V', '', '3,100', '2,900', '0,300', 'NoPass'),"
                           " ('00000000-0000-0000-0000-000000000002', 1, 'point', 'line7', now(), '2024-03-07 09:05:04',"
                           "  '5.000', '0.500', 'C', '0.4998', '0.510', '0.490', '1.000', 'Pass'),"
                           " ('00000000-0000-0000-0000-000000000002', 2, 'point', 'line7', now(), '2024-03-07 09:05:04',"
                           "  'abc', ' 7.5 ', 'V', 'n/a', '1e1', '-0.5', '.25', 'Pass')")));
        QVERIFY(!probeRecordServer(PgServer::config(database)).contains(QStringLiteral("Connected")));
        const ServerSetUpResult result = setUpRecordServer(PgServer::config(database));
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.version, ServerSchema::latestVersion());
        QVERIFY2(result.message.contains(QStringLiteral("schema version %1 (was 1)").arg(ServerSchema::latestVersion())),
                 qPrintable(result.message));
        QVERIFY2(result.message.contains(QStringLiteral("held 2 texts that were not numbers")), qPrintable(result.message));
        ServerConnection c(PgServer::config(database));
        QSqlQuery q(c.database());
        QVERIFY(q.exec(QStringLiteral("SELECT set_voltage, set_current, real_value, max_value, min_value, delay, pass,"
                                      " received_at IS NOT NULL, date_time_str, test_option FROM test_records ORDER BY id")));
        const QList<QVariantList> expected = {
            {5.0, 0.5, 5.0012, 5.1, 4.9, 0.3, true, true, QStringLiteral("2024-03-07 09:05:03"), QStringLiteral("V")},
            {3.0, 0.5, QVariant(), 3.1, 2.9, 0.3, false, true, QStringLiteral("2024-03-07 09:05:03"), QStringLiteral("V")},
            {5.0, 0.5, 0.4998, 0.51, 0.49, 1.0, true, true, QStringLiteral("2024-03-07 09:05:04"), QStringLiteral("C")},
            {QVariant(), 7.5, QVariant(), 10.0, -0.5, 0.25, true, true, QStringLiteral("2024-03-07 09:05:04"), QStringLiteral("V")},
        };
        for (const QVariantList& row : expected) {
            QVERIFY(q.next());
            for (int i = 0; i < row.size(); ++i) {
                if (row.at(i).isNull())
                    QVERIFY2(q.value(i).isNull(), qPrintable(QStringLiteral("column %1").arg(i)));
                else
                    QCOMPARE(q.value(i), row.at(i));
            }
        }
        QVERIFY(!q.next());
        q.finish();
        // Stations record into the upgraded table, and the query window reads old and new alike.
        QCOMPARE(probeRecordServer(PgServer::config(database)).left(9), QStringLiteral("Connected"));
        QCOMPARE(setUpRecordServer(PgServer::config(database)).message,
                 QStringLiteral("The record server %1 is set up: schema version %2.")
                     .arg(ServerConnection::where(PgServer::config(database)))
                     .arg(ServerSchema::latestVersion()));
    }

    // A spool whose runs cannot be removed (a file gone read-only, a trigger): the run is sent,
    // kept once by the server, and tried again only after a growing wait; closing is prompt.
    void aSpoolRowThatCannotBeRemovedNeverSpins()
    {
        const QString database = QStringLiteral("vd_stuck");
        QVERIFY(PgServer::freshSetUp(database));
        QTemporaryDir dir;
        const QString spool = dir.filePath(RecordSpool::fileName());
        RecordSpool(spool).count();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stuck"));
            db.setDatabaseName(spool);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON runs BEGIN SELECT RAISE(ABORT, 'runs are kept'); END")));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("stuck"));
        auto sink = std::make_unique<ServerRecordSink>(PgServer::config(database), spool);
        QSignalSpy stopped(sink.get(), &ServerRecordSink::deliveryStopped);
        QString error;
        QCOMPARE(sink->recordRun(QStringLiteral("line7"), steps(4, 1.0), &error), RecordStatus::Ok);
        QTRY_COMPARE_WITH_TIMEOUT(sink->state().problem, ServerProblem::Spool, 5000);
        QVERIFY2(sink->state().detail.contains(QStringLiteral("runs are kept")), qPrintable(sink->state().detail));
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        QElapsedTimer wall;
        wall.start();
        QTest::qWait(4000);
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
        const double cpu = ms(after.ru_utime) + ms(after.ru_stime) - ms(before.ru_utime) - ms(before.ru_stime);
        qInfo("CPU %.0f ms over %lld ms", cpu, wall.elapsed());
        QVERIFY2(cpu < 0.05 * wall.elapsed(), qPrintable(QString::number(cpu)));
        QCOMPARE(stopped.size(), 1);
        QCOMPARE(sink->waitingRuns(), 1);
        QCOMPARE(PgServer::number(database, QStringLiteral("SELECT count(*) FROM test_records")), qint64(4));
        QElapsedTimer closing;
        closing.start();
        sink.reset();
        QVERIFY2(closing.elapsed() < 2000, qPrintable(QString::number(closing.elapsed())));
    }

    void aDamagedSpoolIsMovedAsideAndReported_data()
    {
        QTest::addColumn<bool>("truncated");
        QTest::newRow("overwritten with text") << false;
        QTest::newRow("cut short") << true;
    }
    void aDamagedSpoolIsMovedAsideAndReported()
    {
        QFETCH(bool, truncated);
        const QString database = QStringLiteral("vd_damaged");
        QVERIFY(PgServer::freshSetUp(database));
        QTemporaryDir dir;
        const QString spool = dir.filePath(RecordSpool::fileName());
        QByteArray damaged;
        if (truncated) {
            // A spool with runs waiting, cut off (a full disk, a copy stopped half-way).
            const RecordSpool full(spool);
            for (int i = 0; i < 60; ++i) {
                ServerRun run;
                run.runId = QUuid::createUuid();
                run.station = QStringLiteral("s");
                run.recordSet = QStringLiteral("line7");
                run.recordedAt = QDateTime::currentDateTime();
                for (const TestRecord& r : steps(20, i))
                    run.records << ServerRecord::from(r, QStringLiteral("2024-03-07 09:05:03"));
                QString error;
                QVERIFY2(full.add(run, &error), qPrintable(error));
            }
            QFile f(spool);
            QVERIFY(f.open(QIODevice::ReadWrite));
            damaged = f.read(f.size() / 3);
            f.resize(damaged.size());
        } else {
            damaged = QByteArray("these are not the runs you are looking for\n").repeated(200);
            QFile f(spool);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(damaged);
        }
        ServerRecordSink sink(PgServer::config(database), spool);
        QSignalSpy stopped(&sink, &ServerRecordSink::deliveryStopped);
        QString error;
        QCOMPARE(sink.recordRun(QStringLiteral("line7"), steps(2, 1.0), &error), RecordStatus::Ok);
        QTRY_COMPARE_WITH_TIMEOUT(sink.waitingRuns(), 0, 5000);
        QCOMPARE(serverVoltages(database), (QStringList{"1.000", "2.000"}));
        const QString aside = sink.state().damagedSpool;
        QVERIFY2(QFileInfo(aside).fileName().startsWith(QStringLiteral("RecordSpool.damaged-")), qPrintable(aside));
        QFile kept(aside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);  // left as found, for a person to recover
        QTRY_COMPARE(stopped.size(), 1);
        QVERIFY2(stopped.first().at(0).toString().contains(QDir::toNativeSeparators(aside)),
                 qPrintable(stopped.first().at(0).toString()));
    }

    void aRunSentTwiceIsKeptOnce()
    {
        QVERIFY(PgServer::freshSetUp(QStringLiteral("vd_twice")));
        ServerConnection c(PgServer::config(QStringLiteral("vd_twice")));
        QSqlDatabase db = c.database();
        QString error;
        ServerRun run;
        run.runId = QUuid::createUuid();
        run.station = QStringLiteral("bench-1");
        run.recordSet = QStringLiteral("line7");
        run.recordedAt = QDateTime::currentDateTime();
        for (const TestRecord& r : steps(5, 1.0))
            run.records << ServerRecord::from(r, RecordDatabase::dateTimeText(run.recordedAt));
        QVERIFY2(ServerRecordStore::insertRun(db, run, &error), qPrintable(error));
        QVERIFY2(ServerRecordStore::insertRun(db, run, &error), qPrintable(error));
        QCOMPARE(PgServer::number(QStringLiteral("vd_twice"), QStringLiteral("SELECT count(*) FROM test_records")), qint64(5));
        QCOMPARE(serverVoltages(QStringLiteral("vd_twice")),
                 (QStringList{"1.000", "2.000", "3.000", "4.000", "5.000"}));
        // The missing reading is no number, and the verdict a truth value.
        QCOMPARE(PgServer::number(QStringLiteral("vd_twice"),
                                  QStringLiteral("SELECT count(*) FROM test_records WHERE real_value IS NULL AND NOT pass")),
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
        QVERIFY(PgServer::freshSetUp(database));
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
            QSignalSpy stopped(&sink, &ServerRecordSink::deliveryStopped);
            QString error;
            QCOMPARE(sink.recordRun(QStringLiteral("line7"), steps(3, 1.0), &error), RecordStatus::Ok);
            QCOMPARE(sink.recordRun(QStringLiteral("line7"), steps(3, 11.0), &error), RecordStatus::Ok);
            QCOMPARE(sink.waitingRuns(), 2);
            QTRY_COMPARE_WITH_TIMEOUT(int(sink.state().problem), failure, 10000);
            QVERIFY2(sink.state().detail.contains(said), qPrintable(sink.state().detail));
            QCOMPARE(sink.waitingRuns(), 2);
            QCOMPARE(stopped.size(), 1);  // told once, not on every retry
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
        QVERIFY(PgServer::freshSetUp(database));
        QTemporaryDir dir;
        ServerRecordSink sink(PgServer::config(database), dir.filePath(RecordSpool::fileName()));
        QString error;
        QCOMPARE(sink.recordRun(QStringLiteral("line7"), steps(2, 1.0), &error), RecordStatus::Ok);
        QTRY_COMPARE_WITH_TIMEOUT(sink.waitingRuns(), 0, 5000);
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
        QVERIFY(PgServer::freshSetUp(database));
        QTemporaryDir dir;
        QString error;
        {
            ServerRecordSink one(PgServer::config(database, QStringLiteral("station-1")), dir.filePath(QStringLiteral("a.db")));
            ServerRecordSink two(PgServer::config(database, QStringLiteral("station-2")), dir.filePath(QStringLiteral("b.db")));
            QCOMPARE(one.recordRun(QStringLiteral("line7"), steps(3, 1.0), &error), RecordStatus::Ok);
            QCOMPARE(two.recordRun(QStringLiteral("line7"), steps(2, 11.0), &error), RecordStatus::Ok);
            QCOMPARE(two.recordRun(QStringLiteral("soak"), steps(1, 21.0), &error), RecordStatus::Ok);
            QTRY_VERIFY_WITH_TIMEOUT(one.waitingRuns() == 0 && two.waitingRuns() == 0, 5000);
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
        // A set that received records a moment ago (by the server's clock, from any station) stays;
        // once it has gone quiet it can go.
        QCOMPARE(source.deleteSet(QStringLiteral("line7"), &error), RecordStatus::DatabaseError);
        QVERIFY2(error.contains(QStringLiteral("station-1, station-2")), qPrintable(error));
        QCOMPARE(PgServer::number(database, QStringLiteral("SELECT count(*) FROM test_records WHERE record_set = 'line7'")),
                 qint64(3));
        QVERIFY(PgServer::exec(database, QStringLiteral("UPDATE test_records SET received_at = now() - interval '2 minutes'")));
        QCOMPARE(source.deleteSet(QStringLiteral("line7"), &error), RecordStatus::Ok);
        QCOMPARE(source.recordSets(&error), QStringList{"soak"});
    }

    void eightStationsRecordingAtOnceKeepEveryRecordOnce()
    {
        const QString database = QStringLiteral("vd_line");
        QVERIFY(PgServer::freshSetUp(database));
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
        QVERIFY(PgServer::freshSetUp(database));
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
