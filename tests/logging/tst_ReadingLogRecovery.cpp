// The reading log left running with nobody at the bench: a disk that fills
// or a folder that cannot be written is told once, the rows wait (the oldest
// beyond the bound are dropped and counted) and go into the file when it can
// be written again; a file taken away is followed within a second; and what
// the writer says about an earlier start never disturbs the current one.
#include "../support/MachineStalls.h"
#include "LogFiles.h"
#include "ReadingLogger.h"
#include "SmallDisk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <unistd.h>

using namespace vd;
using namespace vd::test;

namespace {

const QByteArray Header("time,quantity,value\n");

// Readings ten milliseconds apart on one day, each kept to compare the file with.
struct Recorder
{
    ReadingLogger& logger;
    QVector<LoggedReading> all;
    void record(int count)
    {
        for (int i = 0; i < count; ++i) {
            const int n = int(all.size());
            all.append({utcMs(2026, 12, 13, 10, 0, 0, 0) + n * 10, n % 3, n / 4.0});
            logger.record(all.last());
        }
    }
    // Readings arriving as from polling until `done` (or the time is up).
    bool recordUntil(const std::function<bool()>& done, int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < timeoutMs) {
            record(20);
            QTest::qWait(50);
        }
        return done();
    }
};

QString dayFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("voltdeck-2026-12-13.csv"));
}

} // namespace

class TestReadingLogRecovery : public QObject
{
    Q_OBJECT

private slots:
    void retryWaitsLongerEachTime_data()
    {
        QTest::addColumn<int>("failedTries");
        QTest::addColumn<int>("waitMs");
        QTest::newRow("first failure") << 1 << 1000;
        QTest::newRow("second") << 2 << 2000;
        QTest::newRow("fifth") << 5 << 16000;
        QTest::newRow("sixth: capped") << 6 << 30000;
        QTest::newRow("days of failures: still capped") << 100000 << 30000;
    }
    void retryWaitsLongerEachTime()
    {
        QFETCH(int, failedTries);
        QFETCH(int, waitMs);
        QCOMPARE(ReadingLogger::retryDelayMs(failedTries), waitMs);
    }

    // One message, the log stays on, and after the cause is gone every row
    // recorded meanwhile is in the file, in order, with the ones before.
    void aFailureIsToldOnceAndEveryRowArrivesAfterwards_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("full disk") << QStringLiteral("full disk");
        QTest::newRow("read-only folder") << QStringLiteral("read-only folder");
        QTest::newRow("folder blocked by a file") << QStringLiteral("blocked");
    }
    void aFailureIsToldOnceAndEveryRowArrivesAfterwards()
    {
        QFETCH(QString, cause);
        const ZoneScope zone("UTC");
        QTemporaryDir dir;
        std::optional<SmallDisk> disk;
        QString folder = dir.filePath(QStringLiteral("logs"));
        std::function<bool()> clear;
        if (cause == QLatin1String("full disk")) {
            disk.emplace(64);
            if (!disk->isMounted())
                QSKIP("needs root to mount a small tmpfs");
            QVERIFY(disk->fillLeaving(4000));
            folder = disk->path(QStringLiteral("logs"));
            clear = [&] { return QFile::remove(disk->path(QStringLiteral("filler"))); };
        } else if (cause == QLatin1String("read-only folder")) {
            if (::geteuid() == 0)
                QSKIP("root writes into a read-only folder");
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            clear = [&] { return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); };
        } else {
            QVERIFY(writeFile(dir.filePath(QStringLiteral("plain")), "x"));
            folder = dir.filePath(QStringLiteral("plain/logs"));
            clear = [&] { return QFile::remove(dir.filePath(QStringLiteral("plain"))); };
        }

        ReadingLogger logger;
        QSignalSpy failed(&logger, &ReadingLogger::failed);
        QSignalSpy resumed(&logger, &ReadingLogger::resumed);
        QSignalSpy changed(&logger, &ReadingLogger::loggingChanged);
        logger.start(folder, false);
        Recorder rec{logger, {}};
        QVERIFY(rec.recordUntil([&] { return !failed.isEmpty(); }, 15000));
        // Through the first retries, still failing.
        QElapsedTimer failing;
        failing.start();
        rec.recordUntil([&] { return failing.elapsed() > 1500; }, 5000);
        QCOMPARE(failed.count(), 1);
        QVERIFY(logger.isLogging());
        QVERIFY(logger.isRetrying());
        QCOMPARE(changed.count(), 1);  // the start only
        QVERIFY(resumed.isEmpty());

        QVERIFY(clear());
        QVERIFY(rec.recordUntil([&] { return !resumed.isEmpty(); }, 15000));
        QCOMPARE(resumed.at(0).at(1).toLongLong(), 0);
        QVERIFY2(resumed.at(0).at(0).toString().contains(QStringLiteral("no reading was lost")),
                 qPrintable(resumed.at(0).at(0).toString()));
        QVERIFY(!logger.isRetrying());
        rec.record(30);
        QVERIFY(logger.flush(5000));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(resumed.count(), 1);
        QCOMPARE(readAll(dayFile(folder)), Header + rowsText(rec.all));
    }

    // A bound of 100 rows: the newest 100 wait, the others are counted and
    // told when writing goes on.
    void beyondTheBoundTheOldestRowsGo_data()
    {
        QTest::addColumn<bool>("unwritable");
        QTest::addColumn<QString>("firstMessage");
        QTest::newRow("while the folder cannot be written") << true << QStringLiteral("cannot be written");
        QTest::newRow("faster than the writer takes them") << false << QStringLiteral("does not keep up");
    }
    void beyondTheBoundTheOldestRowsGo()
    {
        QFETCH(bool, unwritable);
        QFETCH(QString, firstMessage);
        const ZoneScope zone("UTC");
        QTemporaryDir dir;
        const QString plain = dir.filePath(QStringLiteral("plain"));
        QString folder = dir.filePath(QStringLiteral("logs"));
        ReadingLogger logger;
        logger.setMaxPendingRows(100);
        QSignalSpy failed(&logger, &ReadingLogger::failed);
        QSignalSpy resumed(&logger, &ReadingLogger::resumed);
        Recorder rec{logger, {}};
        qint64 lost = 0;
        if (unwritable) {
            QVERIFY(writeFile(plain, "x"));
            folder = dir.filePath(QStringLiteral("plain/logs"));
            logger.start(folder, false);
            rec.record(10);
            QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 5000);
            rec.record(240);
            lost = 150;
            QCOMPARE(logger.pendingRows(), 100);
            QVERIFY(QFile::remove(plain));
        } else {
            logger.start(folder, false);
            rec.record(150);  // before the first hand-over
            lost = 50;
            QCOMPARE(logger.pendingRows(), 100);
        }
        QCOMPARE(failed.count(), 1);
        QVERIFY2(failed.at(0).at(0).toString().contains(firstMessage), qPrintable(failed.at(0).at(0).toString()));
        QTRY_VERIFY_WITH_TIMEOUT(!resumed.isEmpty(), 10000);
        QCOMPARE(resumed.at(0).at(1).toLongLong(), lost);
        QVERIFY2(resumed.at(0).at(0).toString().contains(QLocale().toString(lost)),
                 qPrintable(resumed.at(0).at(0).toString()));
        QVERIFY(logger.flush(5000));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(readAll(dayFile(folder)), Header + rowsText(rec.all.mid(int(lost))));
    }

    // Deleted or moved while logging: the later rows are in a new file at
    // the path within a second, and that is told once.
    void theLogFollowsItsFileWithinASecond_data()
    {
        QTest::addColumn<bool>("moveFolder");
        QTest::newRow("file deleted") << false;
        QTest::newRow("folder moved away") << true;
    }
    void theLogFollowsItsFileWithinASecond()
    {
        QFETCH(bool, moveFolder);
        const ZoneScope zone("UTC");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("logs"));
        const QString moved = dir.filePath(QStringLiteral("moved"));
        ReadingLogger logger;
        QSignalSpy replaced(&logger, &ReadingLogger::fileReplaced);
        QSignalSpy failed(&logger, &ReadingLogger::failed);
        logger.start(folder, false);
        Recorder rec{logger, {}};
        rec.record(10);
        QVERIFY(logger.flush(5000));
        if (moveFolder)
            QVERIFY(QDir().rename(folder, moved));
        else
            QVERIFY(QFile::remove(dayFile(folder)));

        machineStalls();
        const auto from = MachineStalls::Clock::now();
        rec.record(10);
        const QByteArray expected = Header + rowsText(rec.all.mid(10));
        QTRY_VERIFY_WITH_TIMEOUT(readAll(dayFile(folder)) == expected, 5000);
        const auto to = MachineStalls::Clock::now();
        const qint64 took = MachineStalls::msBetween(from, to) - machineStalls().stalledMs(from, to);
        QVERIFY2(took < 1000, qPrintable(QStringLiteral("%1 ms").arg(took)));
        QTRY_COMPARE_WITH_TIMEOUT(replaced.count(), 1, 1000);  // sent with the rows, it may come just after
        QCOMPARE(replaced.at(0).at(0).toString(), dayFile(folder));
        if (moveFolder)
            QCOMPARE(readAll(dayFile(moved)), Header + rowsText(rec.all.mid(0, 10)));
        rec.record(10);
        QVERIFY(logger.flush(5000));
        QCOMPARE(readAll(dayFile(folder)), Header + rowsText(rec.all.mid(10)));
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(failed.count(), 0);
    }

    // The operator picks another folder because the first cannot be written:
    // the rows waiting for the first go into the new one, in order.
    void aNewFolderGetsTheWaitingRowsInOrder_data()
    {
        QTest::addColumn<bool>("failureTold");
        QTest::newRow("after the failure was told") << true;
        QTest::newRow("with the failure still on its way") << false;
    }
    void aNewFolderGetsTheWaitingRowsInOrder()
    {
        QFETCH(bool, failureTold);
        const ZoneScope zone("UTC");
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("plain")), "x"));
        const QString good = dir.filePath(QStringLiteral("good"));
        ReadingLogger logger;
        QSignalSpy failed(&logger, &ReadingLogger::failed);
        logger.start(dir.filePath(QStringLiteral("plain/logs")), false);
        Recorder rec{logger, {}};
        rec.record(5);
        if (failureTold)
            QTRY_VERIFY_WITH_TIMEOUT(logger.isRetrying(), 5000);
        else
            QVERIFY(!logger.flush(0));
        rec.record(5);
        logger.start(good, false);  // the rows so far are handed to the first folder's writer
        rec.record(5);
        QVERIFY(logger.flush(5000));
        QVERIFY(!logger.isRetrying());
        QCOMPARE(failed.count(), failureTold ? 1 : 0);
        QCOMPARE(readAll(dayFile(good)), Header + rowsText(rec.all));
    }

    // The writer's failure for the first folder is still on its way when the
    // operator turns logging off and on into a good one: it changes nothing.
    void aStaleFailureNeverStopsANewLog()
    {
        const ZoneScope zone("UTC");
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("plain")), "x"));
        const QString good = dir.filePath(QStringLiteral("good"));
        ReadingLogger logger;
        QSignalSpy failed(&logger, &ReadingLogger::failed);
        QSignalSpy changed(&logger, &ReadingLogger::loggingChanged);
        logger.start(dir.filePath(QStringLiteral("plain/logs")), false);
        Recorder rec{logger, {}};
        rec.record(5);
        QVERIFY(!logger.flush(0));  // handed over; nothing the writer says is delivered yet
        logger.stop();
        logger.start(good, false);
        rec.record(5);

        QVERIFY(logger.flush(5000));  // every reply of the writer, the stale failure too, has arrived
        QTest::qWait(ReadingLogger::HandOverMs);
        QCOMPARE(failed.count(), 0);
        QVERIFY(logger.isLogging());
        QVERIFY(!logger.isRetrying());
        QCOMPARE(changed.count(), 3);
        rec.record(5);
        QVERIFY(logger.flush(5000));
        // The first rows were read while logging was on: they are kept too.
        QCOMPARE(readAll(dayFile(good)), Header + rowsText(rec.all));
    }
};

QTEST_GUILESS_MAIN(TestReadingLogRecovery)
#include "tst_ReadingLogRecovery.moc"
