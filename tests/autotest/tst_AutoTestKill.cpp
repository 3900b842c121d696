// A program killed during an auto test leaves a record file that opens and holds only whole
// runs: killed while it waits between steps, and killed while a run's records are written.
#include "RecordsFixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

using namespace vd;

namespace {
constexpr int kStepsPerRun = 5;

// Counts the child's announcements and kills it at the chosen one.
struct Child
{
    QProcess process;
    int recorded = 0;
    int recording = 0;

    bool start(const QString& folder)
    {
        process.setProgram(QStringLiteral(AUTOTEST_KILL_CHILD));
        process.setArguments({folder});
        // A killed child never removes its own temporary folders: let them fall inside the
        // test's, which is removed whatever happens to the child.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), folder);
        process.setProcessEnvironment(env);
        process.start();
        return process.waitForStarted(5000);
    }
    // Reads what the child said; kills it at once when `killOnRecording` and a write began.
    void pump(bool killOnRecording)
    {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line == "recording") {
                ++recording;
                if (killOnRecording) {
                    process.kill();
                    return;
                }
            } else if (line == "recorded") {
                ++recorded;
            }
        }
    }
};
} // namespace

class TestAutoTestKill : public QObject
{
    Q_OBJECT

private slots:
    void killLeavesOnlyWholeRuns_data()
    {
        QTest::addColumn<bool>("duringWrite");
        QTest::newRow("killed between steps") << false;
        QTest::newRow("killed while the run is written") << true;
    }

    void killLeavesOnlyWholeRuns()
    {
        QFETCH(bool, duringWrite);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("DB/Killed.mdb"));
        int hotJournals = 0;
        for (int trial = 0; trial < 3; ++trial) {
            Child child;
            QVERIFY(child.start(dir.path()));
            // Let one run finish, then kill at the chosen moment of a later one.
            QElapsedTimer clock;
            clock.start();
            while (child.recorded < 1 && clock.elapsed() < 15000) {
                child.process.waitForReadyRead(50);
                child.pump(false);
            }
            QVERIFY2(child.recorded >= 1, child.process.readAllStandardError().constData());
            if (duringWrite) {
                const int before = child.recording;
                while (child.recording == before && clock.elapsed() < 30000) {
                    child.process.waitForReadyRead(5);
                    child.pump(true);
                }
            } else {
                QTest::qWait(200 + QRandomGenerator::global()->bounded(600));
                child.process.kill();
            }
            QVERIFY(child.process.state() == QProcess::NotRunning || child.process.waitForFinished(5000));
            QCOMPARE(child.process.exitStatus(), QProcess::CrashExit);
            if (QFileInfo::exists(file + QStringLiteral("-journal")))
                ++hotJournals;

            // The file opens through the program's own read-only path...
            const RecordDatabase db(dir.path(), records_test::builtTemplate());
            QVector<StoredRecord> stored;
            QString error;
            QCOMPARE(db.query(QStringLiteral("Killed.mdb"), QStringLiteral("0000"), QStringLiteral("9999"), &stored, &error),
                     RecordStatus::Ok);
            QMap<QString, int> perRun;
            for (const StoredRecord& r : stored)
                ++perRun[r.DateTimeStr];
            for (auto it = perRun.cbegin(); it != perRun.cend(); ++it)
                QVERIFY2(it.value() % kStepsPerRun == 0, qPrintable(QStringLiteral("%1: %2 rows").arg(it.key()).arg(it.value())));
            // ...holds every run reported recorded, whole, and is sound by plain SQL.
            QVERIFY(stored.size() >= child.recorded * kStepsPerRun);
            QCOMPARE(records_test::plainRows(file, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
            QCOMPARE(records_test::plainRows(file, QStringLiteral("SELECT COUNT(*) FROM TestGoNG")),
                     QStringList{QString::number(stored.size())});
        }
        qInfo("hot journals left by the kills: %d of 3", hotJournals);
    }
};

QTEST_GUILESS_MAIN(TestAutoTestKill)
#include "tst_AutoTestKill.moc"
