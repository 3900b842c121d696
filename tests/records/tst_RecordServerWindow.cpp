// The query window over a real record server with many records: the first page comes at once
// while the window keeps running, further pages as the grid scrolls, a station column, the
// report grouped by run, a cancel that ends a wait at once, and Delete Record and the exports
// acting on the whole listing.
#include "PgServer.h"
#include "QueryReportWindow.h"
#include "RecordTableModel.h"
#include "RecordsFixture.h"
#include "ReportCrossTab.h"
#include "ServerRecordQueries.h"
#include "WindowRig.h"
#include "../support/MachineStalls.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace vd;
using namespace vd::test;

namespace {
const QString kDatabase = QStringLiteral("vd_window");
constexpr int kRuns = 40;
constexpr int kSteps = 500;  // 20,000 records, three stations

template <typename T>
T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QLatin1String(name));
}

// Ticks of a 10 ms timer: the longest pause shows whether the window's loop ever stood still.
struct Ticker
{
    Ticker()
    {
        clock.start();
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        timer.start(10);
        since = MachineStalls::Clock::now();
    }
    qint64 longestGap() { return longest - machineStalls().stalledMs(since, MachineStalls::Clock::now()); }
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    MachineStalls::Clock::time_point since;
};
} // namespace

class TestRecordServerWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString why = PgServer::unavailable();
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        PgServer::useRightPassword();
        QVERIFY(PgServer::freshSetUp(kDatabase));
        // Runs 0 and 1 at the same second from two stations; the others a minute apart. All of
        // them today whatever the hour, as the window opens on today's records.
        const QString firstRun = QDateTime(QDate::currentDate(), QTime(0, 30)).toUTC().toString(Qt::ISODate);
        QVERIFY(PgServer::exec(
            kDatabase,
            QStringLiteral("INSERT INTO test_records (run_id, ordinal, station, record_set, recorded_at, date_time_str,"
                           " set_voltage, set_current, test_option, real_value, max_value, min_value, delay, pass)"
                           " SELECT md5(r::text)::uuid, s, 'station-' || (r % 3 + 1), 'line7', t,"
                           " to_char(t, 'YYYY-MM-DD HH24:MI:SS'), 1 + s % 30, 0.5, 'V', (1 + s % 30) * 1.0003,"
                           " (1 + s % 30) * 1.01, (1 + s % 30) * 0.99, 1.0, s % 50 <> 0"
                           " FROM generate_series(0, %1 - 1) r, generate_series(1, %2) s,"
                           " LATERAL (SELECT timestamptz '%3' + greatest(r - 1, 0) * interval '1 minute' AS t) x")
                .arg(kRuns)
                .arg(kSteps)
                .arg(firstRun)));
        QVERIFY(PgServer::exec(kDatabase, QStringLiteral("ANALYZE test_records")));
    }

    void firstPageAtOnceTheRestOnDemand()
    {
        records_test::Folder folder;
        QueryReportWindow w(folder.db);
        w.show();
        Ticker ticker;
        w.setRecordQueries(std::make_unique<ServerRecordQueries>(PgServer::config(kDatabase)));
        QTRY_VERIFY_WITH_TIMEOUT(w.grid().rowCount() > 0 && !w.busy(), 10000);
        auto* stations = child<QComboBox>(&w, "bsComboBoxStation");
        QVERIFY(stations->isVisible());
        QCOMPARE(stations->count(), 4);  // all, and the three stations
        auto* grid = child<QTableView>(&w, "AdvStringGrid1");
        QVERIFY(!grid->isColumnHidden(RecordTableModel::StationColumn));
        QCOMPARE(grid->horizontalHeader()->visualIndex(RecordTableModel::StationColumn), 2);
        QVERIFY(w.grid().cellText(0, RecordTableModel::StationColumn).startsWith(QStringLiteral("station-")));

        // Asked again: the first page, not the 20,000 records, and at once.
        QElapsedTimer clock;
        const auto asked = MachineStalls::Clock::now();
        clock.start();
        QTest::mouseClick(child<QPushButton>(&w, "ButtonQuery"), Qt::LeftButton);
        QVERIFY(w.busy());
        QVERIFY(child<QLabel>(&w, "LabelQueryBusy")->isVisible());
        QVERIFY(QTest::qWaitFor([&] { return w.grid().rowCount() > 0; }, 5000));
        const qint64 firstPage = clock.elapsed() - machineStalls().stalledMs(asked, MachineStalls::Clock::now());
        qInfo("first page of %d records in %lld ms", w.grid().rowCount(), firstPage);
        QVERIFY2(firstPage < 300, qPrintable(QString::number(firstPage)));
        QCOMPARE(w.grid().rowCount(), RecordQueries::PageSize);
        QVERIFY(w.grid().hasMore());

        // Scrolling to the end brings the next page.
        grid->scrollToBottom();
        QTRY_COMPARE_WITH_TIMEOUT(w.grid().rowCount(), 2 * RecordQueries::PageSize, 5000);
        QVERIFY2(ticker.longestGap() < 100, qPrintable(QString::number(ticker.longestGap())));
    }

    // The exports and the report take the whole listing; the report's groups are runs, so two
    // stations' runs recorded in the same second stay apart.
    void exportsTakeTheWholeListingAndTheReportGroupsByRun()
    {
        records_test::Folder folder;
        QueryReportWindow w(folder.db);
        QList<QUrl> opened;
        w.setFileOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        w.show();
        w.setRecordQueries(std::make_unique<ServerRecordQueries>(PgServer::config(kDatabase)));
        QTRY_VERIFY_WITH_TIMEOUT(w.grid().rowCount() > 0 && !w.busy(), 10000);
        QTest::mouseClick(child<QPushButton>(&w, "ButtonSaveToCSV"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 20000);
        QCOMPARE(w.grid().rowCount(), kRuns * kSteps);
        QFile csv(w.exportPath(QStringLiteral("AutoTest.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(csv.readAll().count('\n'), kRuns * kSteps + 1);
        const ReportCrossTab report = ReportCrossTab::fromRecords(w.grid().records());
        int groups = 0;
        for (const QStringList& row : report.table())
            groups += row.at(0).contains(QLatin1Char(':')) ? 1 : 0;
        QCOMPARE(groups, kRuns);
        QCOMPARE(report.columns().at(1), ReportCrossTab::stationColumn());
    }

    void cancelEndsAWaitOnALockedTableAtOnce()
    {
        records_test::Folder folder;
        QueryReportWindow w(folder.db);
        w.show();
        w.setRecordQueries(std::make_unique<ServerRecordQueries>(PgServer::config(kDatabase)));
        QTRY_VERIFY_WITH_TIMEOUT(w.grid().rowCount() > 0 && !w.busy(), 10000);
        {
            TableLock lock(kDatabase, 3000);
            QVERIFY(lock.held());
            Ticker ticker;
            QTest::mouseClick(child<QPushButton>(&w, "ButtonQuery"), Qt::LeftButton);
            QTest::qWait(300);
            QVERIFY(w.busy());
            auto* cancel = child<QPushButton>(&w, "ButtonQueryCancel");
            QVERIFY(cancel->isVisible());
            QTest::mouseClick(cancel, Qt::LeftButton);
            QVERIFY(!w.busy());
            QVERIFY(!cancel->isVisible());
            QVERIFY(child<QPushButton>(&w, "ButtonQuery")->isEnabled());
            QCOMPARE(w.grid().rowCount(), 0);
            QTest::qWait(200);
            QCOMPARE(w.grid().rowCount(), 0);  // the cancelled answer never lands
            QVERIFY2(ticker.longestGap() < 100, qPrintable(QString::number(ticker.longestGap())));
        }  // the lock's holder lets go (this thread waits for it)
        QTest::mouseClick(child<QPushButton>(&w, "ButtonQuery"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(w.grid().rowCount(), RecordQueries::PageSize, 10000);
    }

    void deleteRecordTakesEveryListedRecord()
    {
        records_test::Folder folder;
        QueryReportWindow w(folder.db);
        w.show();
        w.setRecordQueries(std::make_unique<ServerRecordQueries>(PgServer::config(kDatabase)));
        QTRY_VERIFY_WITH_TIMEOUT(w.grid().rowCount() > 0 && !w.busy(), 10000);
        auto* stations = child<QComboBox>(&w, "bsComboBoxStation");
        stations->setCurrentIndex(stations->findText(QStringLiteral("station-3")));
        QTest::mouseClick(child<QPushButton>(&w, "ButtonQuery"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w.grid().rowCount() > 0 && !w.busy(), 10000);
        QVERIFY(w.grid().hasMore());
        const qint64 others = PgServer::number(kDatabase, QStringLiteral("SELECT count(*) FROM test_records WHERE station <> 'station-3'"));
        records_test::ModalWatcher boxes(QMessageBox::Yes);
        QTest::mouseClick(child<QPushButton>(&w, "ButtonDelete"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            PgServer::number(kDatabase, QStringLiteral("SELECT count(*) FROM test_records WHERE station = 'station-3'")) == 0,
            20000);
        QCOMPARE(PgServer::number(kDatabase, QStringLiteral("SELECT count(*) FROM test_records WHERE station <> 'station-3'")),
                 others);
        QTRY_VERIFY_WITH_TIMEOUT(!w.busy() && w.grid().rowCount() == 0, 10000);
    }
};

QTEST_MAIN(TestRecordServerWindow)
#include "tst_RecordServerWindow.moc"
