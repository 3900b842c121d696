// The reading log's rows and files: the text of a row under both decimal
// conventions and in any time zone, one file per local day, whole rows
// whatever happened to the file before, a file taken away while logging, and
// failures that say what went wrong and hand the rows back.
#include "LogFiles.h"
#include "ReadingLogFormat.h"
#include "ReadingLogWriter.h"
#include "ReadingLogger.h"
#include "SmallDisk.h"

#include <QDateTime>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vd;
using namespace vd::test;

class TestReadingLog : public QObject
{
    Q_OBJECT

private slots:
    void rowText_data()
    {
        QTest::addColumn<bool>("comma");
        QTest::addColumn<int>("channel");
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<int>("output");
        QTest::newRow("point V") << false << 0 << 12.34567 << QByteArray(",V,12.3457\n") << 1;
        QTest::newRow("point I negative") << false << 1 << -0.5 << QByteArray(",I,-0.5000\n") << 1;
        QTest::newRow("point DVM large") << false << 2 << 123456.0 << QByteArray(",DVM,123456.0000\n") << 1;
        QTest::newRow("comma V") << true << 0 << 12.34567 << QByteArray(";V;12,3457\n") << 1;
        QTest::newRow("comma I tiny") << true << 1 << 0.00004 << QByteArray(";I;0,0000\n") << 1;
        QTest::newRow("comma DVM") << true << 2 << 3.0 << QByteArray(";DVM;3,0000\n") << 1;
        QTest::newRow("second output V") << false << 0 << 5.0 << QByteArray(",V2,5.0000\n") << 2;
        QTest::newRow("third output I") << true << 1 << 0.25 << QByteArray(";I3;0,2500\n") << 3;
        QTest::newRow("eighth output V") << false << 0 << 1.0 << QByteArray(",V8,1.0000\n") << 8;
    }
    void rowText()
    {
        QFETCH(bool, comma);
        QFETCH(int, channel);
        QFETCH(double, value);
        QFETCH(QByteArray, row);
        QFETCH(int, output);
        const ZoneScope zone("UTC");
        ReadingLogFormat format(comma);
        QCOMPARE(format.header(), comma ? QByteArray("time;quantity;value\n") : QByteArray("time,quantity,value\n"));
        QByteArray out;
        QVERIFY(format.appendRow({utcMs(2026, 12, 13, 9, 5, 7, 42), channel, value, output}, &out));
        QCOMPARE(out, QByteArray("2026-12-13T09:05:07.042+00:00") + row);
    }

    // The local time and its offset from UTC, whatever the zone; read back, the same instant.
    void timeCarriesItsOffset_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("utc");
        QTest::addColumn<QByteArray>("time");
        const qint64 winter = utcMs(2026, 12, 13, 9, 5, 7, 42);
        QTest::newRow("UTC: +00:00, never Z") << QByteArray("UTC") << winter << QByteArray("2026-12-13T09:05:07.042+00:00");
        QTest::newRow("east, next local day") << QByteArray("Asia/Shanghai") << utcMs(2026, 12, 13, 16, 30, 0, 5)
                                              << QByteArray("2026-12-14T00:30:00.005+08:00");
        QTest::newRow("half-hour offset") << QByteArray("Asia/Kolkata") << winter
                                          << QByteArray("2026-12-13T14:35:07.042+05:30");
        QTest::newRow("west, half-hour offset") << QByteArray("America/St_Johns") << winter
                                                << QByteArray("2026-12-13T05:35:07.042-03:30");
        QTest::newRow("west, previous local day") << QByteArray("America/New_York") << utcMs(2026, 12, 13, 2, 0, 0, 999)
                                                  << QByteArray("2026-12-12T21:00:00.999-05:00");
        QTest::newRow("summer time") << QByteArray("Europe/Berlin") << utcMs(2026, 7, 1, 12, 0, 0, 0)
                                     << QByteArray("2026-07-01T14:00:00.000+02:00");
        QTest::newRow("before the epoch") << QByteArray("UTC") << qint64(-1) << QByteArray("1969-12-31T23:59:59.999+00:00");
    }
    void timeCarriesItsOffset()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, utc);
        QFETCH(QByteArray, time);
        const ZoneScope scope(zone.constData());
        ReadingLogFormat format;
        QByteArray out;
        QVERIFY(format.appendRow({utc, 0, 1.0}, &out));
        QCOMPARE(out, time + ",V,1.0000\n");
        QCOMPARE(time.size(), ReadingLogFormat::TimeWidth);
        QVERIFY(ReadingLogFormat::rowHasOffset(out));
        const QDateTime back = QDateTime::fromString(QString::fromLatin1(time), Qt::ISODateWithMs);
        QVERIFY(back.isValid());
        QCOMPARE(back.toMSecsSinceEpoch(), utc);
        QCOMPARE(format.localDate(utc), QDate::fromString(QString::fromLatin1(time.left(10)), Qt::ISODate));
    }

    // 03:00 summer time becomes 02:00 winter time: the hour comes twice, told
    // apart by its offset, and the rows read back in the order they were taken.
    void clocksGoingBackKeepRowsInOrder()
    {
        const ZoneScope zone("Europe/Berlin");
        QTemporaryDir dir;
        ReadingLogWriter writer;
        writer.configure(1, dir.path(), false);
        QVector<LoggedReading> rows;
        for (qint64 t = utcMs(2026, 10, 24, 23, 30, 0, 0); t <= utcMs(2026, 10, 25, 1, 30, 0, 0); t += 60000)
            rows.append({t, 0, 1.0});
        rows.insert(90, {utcMs(2026, 10, 25, 0, 59, 59, 995), 1, 2.0});  // the last summer-time row
        writer.write(rows);
        const QByteArray text = readAll(dir.filePath("voltdeck-2026-10-25.csv"));
        QVERIFY(text.contains("2026-10-25T02:59:59.995+02:00,I,2.0000\n2026-10-25T02:00:00.000+01:00,V,1.0000\n"));
        QVERIFY(text.contains("2026-10-25T02:30:00.000+02:00,V"));
        QVERIFY(text.contains("2026-10-25T02:30:00.000+01:00,V"));
        QList<QByteArray> lines = text.split('\n');
        QCOMPARE(lines.takeFirst(), QByteArray("time,quantity,value"));
        QCOMPARE(lines.takeLast(), QByteArray());
        QCOMPARE(lines.size(), rows.size());
        qint64 previous = std::numeric_limits<qint64>::min();
        for (int i = 0; i < lines.size(); ++i) {
            const QDateTime t = QDateTime::fromString(QString::fromLatin1(lines[i].left(ReadingLogFormat::TimeWidth)),
                                                      Qt::ISODateWithMs);
            QVERIFY2(t.isValid(), lines[i].constData());
            QVERIFY2(t.toMSecsSinceEpoch() > previous, lines[i].constData());
            QCOMPARE(t.toMSecsSinceEpoch(), rows[i].msecsSinceEpoch);
            previous = t.toMSecsSinceEpoch();
        }
    }

    void rowsThatAreNotReadingsAreRefused()
    {
        ReadingLogFormat format;
        QByteArray out;
        QVERIFY(!format.appendRow({0, 0, qQNaN()}, &out));
        QVERIFY(!format.appendRow({0, 0, qInf()}, &out));
        QVERIFY(!format.appendRow({0, 3, 1.0}, &out));
        // The DVM is the instrument's, not an output's; outputs the log has no name for.
        QVERIFY(!format.appendRow({0, 2, 1.0, 2}, &out));
        QVERIFY(!format.appendRow({0, 0, 1.0, 0}, &out));
        QVERIFY(!format.appendRow({0, 0, 1.0, 9}, &out));
        QVERIFY(out.isEmpty());
    }

    // The local day, not the UTC day, chooses the file.
    void eachLocalDayHasItsFile()
    {
        const ZoneScope zone("Asia/Shanghai");
        QTemporaryDir dir;
        ReadingLogWriter writer;
        writer.configure(1, dir.path(), false);
        const qint64 midnight = localMs(2026, 12, 14, 0, 0, 0, 0);
        writer.write({{midnight - 1, 0, 1.0}, {midnight, 1, 2.0}, {midnight + 1500, 2, 3.0}});
        QCOMPARE(readAll(dir.filePath("voltdeck-2026-12-13.csv")),
                 QByteArray("time,quantity,value\n2026-12-13T23:59:59.999+08:00,V,1.0000\n"));
        QCOMPARE(readAll(dir.filePath("voltdeck-2026-12-14.csv")),
                 QByteArray("time,quantity,value\n2026-12-14T00:00:00.000+08:00,I,2.0000\n"
                            "2026-12-14T00:00:01.500+08:00,DVM,3.0000\n"));
    }

    // What an earlier run left in the day's file decides where the rows go.
    void anEarlierFileOfTheDay_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QByteArray>("inSecondFile");
        const QByteArray header("time,quantity,value\n");
        const QByteArray row("2026-12-13T10:00:00.000+00:00,V,1.0000\n");
        const QByteArray added("2026-12-13T11:00:00.000+00:00,I,0.2500\n");
        QTest::newRow("whole rows: appended, one header") << header + row << header + row + added << QByteArray();
        QTest::newRow("torn last row: cut back first") << header + row + "2026-12-13T10:00:00.5" << header + row + added
                                                       << QByteArray();
        QTest::newRow("torn first row: cut back to the header") << header + "2026-12-13T10:0" << header + added
                                                                << QByteArray();
        QTest::newRow("empty file: header written") << QByteArray() << header + added << QByteArray();
        QTest::newRow("other decimal convention: left alone")
            << QByteArray("time;quantity;value\n2026-12-13T10:00:00.000+00:00;V;1,0000\n")
            << QByteArray("time;quantity;value\n2026-12-13T10:00:00.000+00:00;V;1,0000\n") << header + added;
        QTest::newRow("rows without offsets (earlier version): left alone")
            << header + "2026-12-13T10:00:00.000,V,1.0000\n" << header + "2026-12-13T10:00:00.000,V,1.0000\n"
            << header + added;
    }
    void anEarlierFileOfTheDay()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QByteArray, inSecondFile);
        const ZoneScope zone("UTC");
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("voltdeck-2026-12-13.csv"), before));
        ReadingLogWriter writer;
        writer.configure(1, dir.path(), false);
        writer.write({{utcMs(2026, 12, 13, 11, 0, 0, 0), 1, 0.25}});
        QCOMPARE(readAll(dir.filePath("voltdeck-2026-12-13.csv")), after);
        QCOMPARE(readAll(dir.filePath("voltdeck-2026-12-13-2.csv")), inSecondFile);
    }

    // The file held is checked before each batch: rows never go into a file
    // that is no longer at the path; a new one is made there, folder and all.
    void aFileNoLongerAtItsPathGetsNoRows_data()
    {
        QTest::addColumn<QString>("takeAway");
        QTest::addColumn<QString>("keptAt");  // where the first rows are afterwards ("" when gone)
        QTest::newRow("file deleted") << QStringLiteral("rm file") << QString();
        QTest::newRow("file moved away") << QStringLiteral("mv file") << QStringLiteral("logs/old.csv");
        QTest::newRow("file replaced by an empty log") << QStringLiteral("replace file") << QStringLiteral("logs/old.csv");
        QTest::newRow("folder moved away") << QStringLiteral("mv folder")
                                           << QStringLiteral("moved/voltdeck-2026-12-13.csv");
        QTest::newRow("folder deleted") << QStringLiteral("rm folder") << QString();
    }
    void aFileNoLongerAtItsPathGetsNoRows()
    {
        QFETCH(QString, takeAway);
        QFETCH(QString, keptAt);
        const ZoneScope zone("UTC");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("logs"));
        const QString path = QDir(folder).filePath(QStringLiteral("voltdeck-2026-12-13.csv"));
        ReadingLogWriter writer;
        QSignalSpy replaced(&writer, &ReadingLogWriter::fileReplaced);
        QSignalSpy failed(&writer, &ReadingLogWriter::failed);
        writer.configure(7, folder, false);
        const QVector<LoggedReading> first = readings(utcMs(2026, 12, 13, 10, 0, 0, 0), 5);
        const QVector<LoggedReading> later = readings(utcMs(2026, 12, 13, 10, 0, 1, 0), 5);
        const QVector<LoggedReading> last = readings(utcMs(2026, 12, 13, 10, 0, 2, 0), 5);
        writer.write(first);
        QCOMPARE(replaced.count(), 0);

        if (takeAway == QLatin1String("rm file")) {
            QVERIFY(QFile::remove(path));
        } else if (takeAway == QLatin1String("mv file")) {
            QVERIFY(QFile::rename(path, dir.filePath(keptAt)));
        } else if (takeAway == QLatin1String("replace file")) {
            QVERIFY(QFile::rename(path, dir.filePath(keptAt)));
            QVERIFY(writeFile(path, "time,quantity,value\n"));
        } else if (takeAway == QLatin1String("mv folder")) {
            QVERIFY(QDir().rename(folder, dir.filePath(QStringLiteral("moved"))));
        } else {
            QVERIFY(QDir(folder).removeRecursively());
        }
        writer.write(later);
        writer.write(last);

        const QByteArray header("time,quantity,value\n");
        QCOMPARE(readAll(path), header + rowsText(later) + rowsText(last));
        if (!keptAt.isEmpty())
            QCOMPARE(readAll(dir.filePath(keptAt)), header + rowsText(first));
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(replaced.at(0).at(0).toULongLong(), 7ull);
        QCOMPARE(replaced.at(0).at(1).toString(), path);
        QCOMPARE(failed.count(), 0);
    }

    void aFolderThatCannotBeMadeFailsAndHandsTheRowsBack()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("plain-file"), "x"));
        const QString folder = dir.filePath("plain-file/logs");
        ReadingLogWriter writer;
        QSignalSpy failed(&writer, &ReadingLogWriter::failed);
        QSignalSpy taken(&writer, &ReadingLogWriter::taken);
        writer.configure(3, folder, false);
        const QVector<LoggedReading> rows = readings(utcMs(2026, 12, 13, 11, 0, 0, 0), 4);
        writer.write(rows);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toULongLong(), 3ull);
        QCOMPARE(failed.at(0).at(1).value<ReadingLogWriter::Failure>(), ReadingLogWriter::Failure::FolderUnwritable);
        QCOMPARE(failed.at(0).at(2).toString(), folder);
        QCOMPARE(taken.count(), 1);
        QCOMPARE(taken.at(0).at(1).toInt(), 4);
        QCOMPARE(taken.at(0).at(2).value<QVector<LoggedReading>>().size(), 4);
        const QString message = ReadingLogger::failureMessage(ReadingLogWriter::Failure::FolderUnwritable, folder,
                                                              failed.at(0).at(3).toString());
        QVERIFY2(message.contains(folder) && message.contains("tries again by itself"), qPrintable(message));
    }

    // After a failure nothing is written until the writer is told to try
    // again, so rows handed over later never overtake the ones handed back.
    void afterAFailureNothingIsTriedUntilTold()
    {
        const ZoneScope zone("UTC");
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("plain-file"), "x"));
        const QString folder = dir.filePath("plain-file/logs");
        ReadingLogWriter writer;
        QSignalSpy failed(&writer, &ReadingLogWriter::failed);
        QSignalSpy taken(&writer, &ReadingLogWriter::taken);
        writer.configure(1, folder, false);
        const QVector<LoggedReading> early = readings(utcMs(2026, 12, 13, 11, 0, 0, 0), 3);
        const QVector<LoggedReading> late = readings(utcMs(2026, 12, 13, 11, 0, 1, 0), 3);
        writer.write(early);
        QVERIFY(QFile::remove(dir.filePath("plain-file")));
        writer.write(late);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(taken.at(1).at(2).value<QVector<LoggedReading>>().size(), 3);
        QVERIFY(!QFileInfo::exists(folder));

        writer.tryAgain();
        writer.write(early + late);
        QCOMPARE(taken.at(2).at(2).value<QVector<LoggedReading>>().size(), 0);
        QCOMPARE(readAll(QDir(folder).filePath("voltdeck-2026-12-13.csv")),
                 "time,quantity,value\n" + rowsText(early + late));
    }

    // A full disk: the rows that fit are whole, the failure is a full disk,
    // and every other row comes back, in order.
    void aFullDiskLeavesWholeRowsAndHandsTheRestBack()
    {
        SmallDisk disk(64);
        if (!disk.isMounted())
            QSKIP("needs root to mount a small tmpfs");
        QVERIFY(disk.fillLeaving(12000));
        const ZoneScope zone("UTC");
        ReadingLogWriter writer;
        QSignalSpy failed(&writer, &ReadingLogWriter::failed);
        QSignalSpy taken(&writer, &ReadingLogWriter::taken);
        writer.configure(1, disk.path("logs"), true);
        const qint64 start = utcMs(2026, 12, 13, 11, 0, 0, 0);
        QVector<LoggedReading> given;
        for (int batch = 0; batch < 400 && failed.isEmpty(); ++batch) {
            const QVector<LoggedReading> rows = readings(start + batch * 1000, 37, 1, batch * 37);
            given += rows;
            writer.write(rows);
        }
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(1).value<ReadingLogWriter::Failure>(), ReadingLogWriter::Failure::DiskFull);
        const QVector<LoggedReading> back = taken.last().at(2).value<QVector<LoggedReading>>();
        QVERIFY(!back.isEmpty());
        const QByteArray text = readAll(disk.path("logs/voltdeck-2026-12-13.csv"));
        QVERIFY(text.startsWith("time;quantity;value\n"));
        QCOMPARE(text.mid(20) + rowsText(back, true), rowsText(given, true));
    }

    // From `record` to the file through the writer's thread, with either convention.
    void loggerWritesThroughItsThread_data()
    {
        QTest::addColumn<bool>("comma");
        QTest::newRow("decimal point") << false;
        QTest::newRow("decimal comma") << true;
    }
    void loggerWritesThroughItsThread()
    {
        QFETCH(bool, comma);
        const ZoneScope zone("UTC");
        QTemporaryDir dir;
        ReadingLogger logger;
        logger.record(0, 9.0);  // not logging yet: dropped
        logger.start(dir.filePath("logs"), comma);
        const qint64 t = utcMs(2026, 12, 13, 8, 0, 0, 0);
        for (int i = 0; i < 1000; ++i)
            logger.record({t + i, i % 3, i / 8.0});
        QVERIFY(logger.flush(5000));
        logger.stop();
        const QList<QByteArray> lines = readAll(dir.filePath("logs/voltdeck-2026-12-13.csv")).split('\n');
        QCOMPARE(lines.size(), 1002);  // header, rows, the empty piece after the last line end
        QCOMPARE(lines[1000], comma ? QByteArray("2026-12-13T08:00:00.999+00:00;V;124,8750")
                                    : QByteArray("2026-12-13T08:00:00.999+00:00,V,124.8750"));
    }
};

QTEST_GUILESS_MAIN(TestReadingLog)
#include "tst_ReadingLog.moc"
