// The real program killed with SIGKILL at random moments while it saves the
// settings file, a snapshot and a plot file and inserts auto-test runs:
// afterwards every file must be one of the two whole contents it alternates
// between, never a mix or a stub, and the record file holds whole runs only,
// never fewer than before.
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <csignal>

class TestCrashSafety : public QObject
{
    Q_OBJECT

private:
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Rows in the record file, or -1 when it cannot be read or is damaged.
    static qint64 recordRows(const QString& path)
    {
        qint64 rows = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(path);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next()
                    && q.value(0).toString() == QLatin1String("ok")
                    && q.exec(QStringLiteral("SELECT COUNT(*) FROM TestGoNG")) && q.next())
                    rows = q.value(0).toLongLong();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return rows;
    }

private slots:
    void killedWhileSavingLeavesWholeFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QStringList names = {QStringLiteral("syscfg.ini"), QStringLiteral("state.Par"),
                                   QStringLiteral("plot.plt")};
        // Seeded from the clock so every run probes other moments; the seed is
        // printed so a failure can be replayed.
        const quint32 seed = quint32(QDateTime::currentMSecsSinceEpoch());
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);

        constexpr int kills = 200;
        QHash<QString, int> newerSeen;
        int torn = 0;
        qint64 rowsBefore = 0;
        constexpr int runLength = 7;  // SaveLoop::RunLength
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kills; ++i) {
            QProcess program;
            program.start(QStringLiteral(VOLTDECK_EXE), {QStringLiteral("--save-loop"), dir.path()});
            QVERIFY(program.waitForStarted(10000));
            QVERIFY2(program.waitForReadyRead(30000), "the save loop never got ready");
            const QList<QByteArray> ready = program.readAllStandardOutput().trimmed().split(' ');
            QCOMPARE(ready.value(0), QByteArray("ready"));
            // A round of saves takes a few milliseconds, many more under a sanitizer on a busy
            // machine (the loop says how long): any delay up to a few rounds lands anywhere
            // inside one of the three saves.
            const quint32 roundUs = quint32(qBound(0, ready.value(1).toInt(), 200)) * 1000u;
            QThread::usleep(random.bounded(qMax(20000u, 3u * roundUs)));
            ::kill(pid_t(program.processId()), SIGKILL);
            QVERIFY(program.waitForFinished(10000));
            QCOMPARE(program.exitStatus(), QProcess::CrashExit);

            for (const QString& name : names) {
                const QByteArray now = readAll(dir.filePath(name));
                const QByteArray older = readAll(dir.filePath(QStringLiteral("ref-0-") + name));
                const QByteArray newer = readAll(dir.filePath(QStringLiteral("ref-1-") + name));
                QVERIFY(!older.isEmpty() && !newer.isEmpty() && older != newer);
                if (now != older && now != newer) {
                    ++torn;
                    qWarning("kill %d left %s with %lld bytes (whole files have %lld or %lld)", i,
                             qPrintable(name), qlonglong(now.size()), qlonglong(older.size()),
                             qlonglong(newer.size()));
                }
                if (now == newer)
                    ++newerSeen[name];
            }
            const qint64 rows = recordRows(dir.filePath(QStringLiteral("DB/SaveLoop.mdb")));
            QVERIFY2(rows >= 0, "the record file is damaged");
            QVERIFY2(rows % runLength == 0, qPrintable(QStringLiteral("kill %1 left %2 rows").arg(i).arg(rows)));
            QVERIFY2(rows >= rowsBefore, "committed runs were lost");
            rowsBefore = rows;
        }
        qInfo("%d kills in %lld ms, %lld records kept", kills, qlonglong(clock.elapsed()), rowsBefore);
        QCOMPARE(torn, 0);
        // The kills really landed on both sides of the saves: a loop that never
        // got past its first save would pass the check above without proving it.
        for (const QString& name : names)
            QVERIFY2(newerSeen.value(name) > 0 && newerSeen.value(name) < kills, qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
