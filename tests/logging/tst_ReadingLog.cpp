// The reading log's rows and files: the text of a row under both decimal
// conventions, one file per local day, whole rows whatever happened to the
// file before, and failures that say what went wrong.
#include "ReadingLogFormat.h"
#include "ReadingLogWriter.h"
#include "ReadingLogger.h"
#include "SmallDisk.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vd;
using namespace vd::test;

namespace {

qint64 localMs(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime).toMSecsSinceEpoch();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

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
        QTest::newRow("point V") << false << 0 << 12.34567 << QByteArray(",V,12.3457\n");
        QTest::newRow("point I negative") << false << 1 << -0.5 << QByteArray(",I,-0.5000\n");
        QTest::newRow("point DVM large") << false << 2 << 123456.0 << QByteArray(",DVM,123456.0000\n");
        QTest::newRow("comma V") << true << 0 << 12.34567 << QByteArray(";V;12,3457\n");
        QTest::newRow("comma I tiny") << true << 1 << 0.00004 << QByteArray(";I;0,0000\n");
        QTest::newRow("comma DVM") << true << 2 << 3.0 << QByteArray(";DVM;3,0000\n");
    }
    void rowText()
    {
        QFETCH(bool, comma);
        QFETCH(int, channel);
        QFETCH(double, value);
        QFETCH(QByteArray, row);
        ReadingLogFormat format(comma);
        QCOMPARE(format.header(), comma ? QByteArray("time;quantity;value\n") : QByteArray("time,quantity,value\n"));
        QByteArray out;
        QVERIFY(format.appendRow({localMs(2026, 12, 13, 9, 5, 7, 42), channel, value}, &out));
        QCOMPARE(out, QByteArray("2026-12-13T09:05:07.042") + row);
    }

    void rowsThatAreNotReadingsAreRefused()
    {
        ReadingLogFormat format;
        QByteArray out;
        QVERIFY(!format.appendRow({0, 0, qQNaN()}, &out));
        QVERIFY(!format.appendRow({0, 0, qInf()}, &out));
        QVERIFY(!format.appendRow({0, 3, 1.0}, &out));
        QVERIFY(out.isEmpty());
    }

    void eachLocalDayHasItsFile()
    {
        QTemporaryDir dir;
        ReadingLogWriter writer;
        writer.configure(dir.path(), false);
        const qint64 midnight = localMs(2026, 12, 14, 0, 0, 0, 0);
        writer.write({{midnight - 1, 0, 1.0}, {midnight, 1, 2.0}, {midnight + 1500, 2, 3.0}});
        QCOMPARE(readAll(dir.filePath("voltdeck-2026-12-13.csv")),
                 QByteArray("time,quantity,value\n2026-12-13T23:59:59.999,V,1.0000\n"));
        QCOMPARE(readAll(dir.filePath("voltdeck-2026-12-14.csv")),
                 QByteArray("time,quantity,value\n2026-12-14T00:00:00.000,I,2.0000\n2026-12-14T00:00:01.500,DVM,3.0000\n"));
    }

    // What an earlier run left in the day's file decides where the rows go.
    void anEarlierFileOfTheDay_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QByteArray>("inSecondFile");
        const QByteArray header("time,quantity,value\n");
        const QByteArray row("2026-12-13T10:00:00.000,V,1.0000\n");
        const QByteArray added("2026-12-13T11:00:00.000,I,0.2500\n");
        QTest::newRow("whole rows: appended, one header") << header + row << header + row + added << QByteArray();
        QTest::newRow("torn last row: cut back first") << header + row + "2026-12-13T10:00:00.5" << header + row + added
                                                       << QByteArray();
        QTest::newRow("empty file: header written") << QByteArray() << header + added << QByteArray();
        QTest::newRow("other decimal convention: left alone")
            << QByteArray("time;quantity;value\n2026-12-13T10:00:00.000;V;1,0000\n")
            << QByteArray("time;quantity;value\n2026-12-13T10:00:00.000;V;1,0000\n") << header + added;
    }
    void anEarlierFileOfTheDay()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QByteArray, inSecondFile);
        QTemporaryDir dir;
        writeFile(dir.filePath("voltdeck-2026-12-13.csv"), before);
        ReadingLogWriter writer;
        writer.configure(dir.path(), false);
        writer.write({{localMs(2026, 12, 13, 11, 0, 0, 0), 1, 0.25}});
        QCOMPARE(readAll(dir.filePath("voltdeck-2026-12-13.csv")), after);
        QCOMPARE(readAll(dir.filePath("voltdeck-2026-12-13-2.csv")), inSecondFile);
    }

    void aFolderThatCannotBeMadeFailsOnceAndNamesIt()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("plain-file"), "x");
        const QString folder = dir.filePath("plain-file/logs");
        ReadingLogWriter writer;
        QSignalSpy failed(&writer, &ReadingLogWriter::failed);
        QSignalSpy taken(&writer, &ReadingLogWriter::taken);
        writer.configure(folder, false);
        writer.write({{localMs(2026, 12, 13, 11, 0, 0, 0), 0, 1.0}});
        writer.write({{localMs(2026, 12, 13, 11, 0, 1, 0), 0, 1.0}});
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).value<ReadingLogWriter::Failure>(), ReadingLogWriter::Failure::FolderUnwritable);
        QCOMPARE(failed.at(0).at(1).toString(), folder);
        QCOMPARE(taken.count(), 2);  // the queue is emptied either way
        const QString message = ReadingLogger::failureMessage(ReadingLogWriter::Failure::FolderUnwritable, folder,
                                                              failed.at(0).at(2).toString());
        QVERIFY2(message.contains(folder) && message.contains("Logging has stopped"), qPrintable(message));
    }

    // A full disk: the rows that fit are whole, the failure is a full disk.
    void aFullDiskLeavesWholeRows()
    {
        SmallDisk disk(64);
        if (!disk.isMounted())
            QSKIP("needs root to mount a small tmpfs");
        QVERIFY(disk.fillLeaving(12000));
        ReadingLogWriter writer;
        QSignalSpy failed(&writer, &ReadingLogWriter::failed);
        writer.configure(disk.path("logs"), true);
        const qint64 start = localMs(2026, 12, 13, 11, 0, 0, 0);
        for (int batch = 0; batch < 400 && failed.isEmpty(); ++batch) {
            QVector<LoggedReading> rows;
            for (int i = 0; i < 37; ++i)
                rows.append({start + batch * 1000 + i, i % 3, 1.0 + i});
            writer.write(rows);
        }
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).value<ReadingLogWriter::Failure>(), ReadingLogWriter::Failure::DiskFull);
        const QByteArray text = readAll(disk.path("logs/voltdeck-2026-12-13.csv"));
        QVERIFY(text.startsWith("time;quantity;value\n"));
        QVERIFY(text.endsWith('\n'));
        const QRegularExpression row(QStringLiteral("^2026-12-13T11:\\d\\d:\\d\\d\\.\\d{3};(V|I|DVM);-?\\d+,\\d{4}$"));
        const QList<QByteArray> lines = text.split('\n');
        for (int i = 1; i < lines.size() - 1; ++i)
            QVERIFY2(row.match(QString::fromLatin1(lines[i])).hasMatch(), lines[i].constData());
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
        QTemporaryDir dir;
        ReadingLogger logger;
        logger.record(0, 9.0);  // not logging yet: dropped
        logger.start(dir.filePath("logs"), comma);
        const qint64 t = localMs(2026, 12, 13, 8, 0, 0, 0);
        for (int i = 0; i < 1000; ++i)
            logger.record({t + i, i % 3, i / 8.0});
        QVERIFY(logger.flush(5000));
        logger.stop();
        const QList<QByteArray> lines = readAll(dir.filePath("logs/voltdeck-2026-12-13.csv")).split('\n');
        QCOMPARE(lines.size(), 1002);  // header, rows, the empty piece after the last line end
        QCOMPARE(lines[1000], comma ? QByteArray("2026-12-13T08:00:00.999;V;124,8750")
                                    : QByteArray("2026-12-13T08:00:00.999,V,124.8750"));
    }
};

QTEST_GUILESS_MAIN(TestReadingLog)
#include "tst_ReadingLog.moc"
