// The reading log in the running program: the plot window's toggle and folder
// are kept across restarts, and a log that cannot be written (full disk,
// folder that cannot be made) says so once, keeps trying while polling goes
// on, and resumes by itself.
#include "../shell/ShellFixture.h"
#include "InstrumentState.h"
#include "PlotWindow.h"
#include "ReadingLogPanel.h"
#include "ReadingLogger.h"
#include "SmallDisk.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace vd;
using namespace vd::test;

namespace {

ReadingLogPanel* logPanel(const ShellFixture& f)
{
    return f.window->plotWindow()->findChild<ReadingLogPanel*>(QStringLiteral("PanelLogging"));
}

void presetLogging(const ShellFixture& f, bool enabled, const QString& folder)
{
    IniFile ini(f.iniPath());
    ini.writeString(QStringLiteral("Logging"), QStringLiteral("Enabled"), enabled ? QStringLiteral("1") : QStringLiteral("0"));
    ini.writeString(QStringLiteral("Logging"), QStringLiteral("Folder"), folder);
}

int lineCount(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

QString todaysFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("voltdeck-%1.csv").arg(QDate::currentDate().toString(Qt::ISODate)));
}

} // namespace

class TestLoggingWindow : public QObject
{
    Q_OBJECT

private slots:
    void toggleAndFolderAreKeptAcrossRestarts()
    {
        ShellFixture f;
        QVERIFY(f.startSim());
        f.startWindow();
        ReadingLogPanel* panel = logPanel(f);
        QVERIFY(panel);
        QVERIFY(!panel->toggle()->isChecked());  // off until the operator turns it on
        const QString folder = f.dir.filePath(QStringLiteral("bench logs"));
        panel->setFolderChooser([&](QWidget*, const QString&) { return folder; });
        panel->folderButton()->click();
        panel->toggle()->click();
        QVERIFY(panel->logger()->isLogging());
        QTRY_VERIFY_WITH_TIMEOUT(lineCount(todaysFile(folder)) > 4, 10000);

        IniFile ini(f.iniPath());
        QCOMPARE(ini.readString(QStringLiteral("Logging"), QStringLiteral("Enabled"), QString()), QStringLiteral("1"));
        QCOMPARE(ini.readString(QStringLiteral("Logging"), QStringLiteral("Folder"), QString()), folder);

        f.window->close();
        f.window.reset();
        f.startWindow();
        panel = logPanel(f);
        QVERIFY(panel->toggle()->isChecked());
        QCOMPARE(panel->logger()->folder(), folder);
        const int before = lineCount(todaysFile(folder));
        QTRY_VERIFY_WITH_TIMEOUT(lineCount(todaysFile(folder)) > before + 3, 10000);
        panel->toggle()->click();
        QVERIFY(!panel->logger()->isLogging());
        QCOMPARE(ini.readString(QStringLiteral("Logging"), QStringLiteral("Enabled"), QString()), QStringLiteral("0"));
    }

    // Nobody at the bench: one message that waits for nobody, the toggle stays
    // on, polling goes on, and once the disk has room again the log carries on
    // by itself and says so.
    void aLogThatCannotBeWrittenKeepsTryingAndResumes_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<QString>("says");
        QTest::newRow("full disk") << true << QStringLiteral("is full. Logging tries again by itself");
        QTest::newRow("folder cannot be made") << false << QStringLiteral("cannot be written");
    }
    void aLogThatCannotBeWrittenKeepsTryingAndResumes()
    {
        QFETCH(bool, fullDisk);
        QFETCH(QString, says);
        SmallDisk disk(64);
        ShellFixture f;
        QString folder;
        const QString plainFile = f.dir.filePath(QStringLiteral("plain-file"));
        if (fullDisk) {
            if (!disk.isMounted())
                QSKIP("needs root to mount a small tmpfs");
            QVERIFY(disk.fillLeaving(9000));
            folder = disk.path(QStringLiteral("logs"));
        } else {
            QFile plain(plainFile);
            QVERIFY(plain.open(QIODevice::WriteOnly));
            folder = f.dir.filePath(QStringLiteral("plain-file/logs"));
        }
        QVERIFY(f.startSim());
        presetLogging(f, true, folder);
        MessageBoxCloser boxes;
        f.startWindow();
        ReadingLogPanel* panel = logPanel(f);
        QVERIFY(panel->toggle()->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.texts.isEmpty(), 20000);
        QVERIFY2(boxes.texts.first().contains(says), qPrintable(boxes.texts.first()));
        QVERIFY(panel->toggle()->isChecked());
        QVERIFY(panel->logger()->isLogging());
        QVERIFY(panel->logger()->isRetrying());

        // The window and the polling carry on; no second message while it fails.
        QSignalSpy readings(f.window->instrument(), &InstrumentState::measured);
        QTRY_VERIFY_WITH_TIMEOUT(readings.count() > 5, 5000);
        QCOMPARE(boxes.texts.size(), 1);
        IniFile ini(f.iniPath());
        QCOMPARE(ini.readString(QStringLiteral("Logging"), QStringLiteral("Enabled"), QString()), QStringLiteral("1"));

        QVERIFY(QFile::remove(fullDisk ? disk.path(QStringLiteral("filler")) : plainFile));
        QTRY_VERIFY_WITH_TIMEOUT(boxes.texts.size() == 2, 20000);
        QVERIFY2(boxes.texts.last().contains(QStringLiteral("has resumed; no reading was lost")),
                 qPrintable(boxes.texts.last()));
        QVERIFY(!panel->logger()->isRetrying());
        QVERIFY(panel->toggle()->isChecked());
        const int after = lineCount(todaysFile(folder));
        QVERIFY(after > 5);
        QTRY_VERIFY_WITH_TIMEOUT(lineCount(todaysFile(folder)) > after + 3, 10000);
        QFile file(todaysFile(folder));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().endsWith('\n'));
    }

    // The day's file deleted at the bench: one notice that waits for nobody,
    // and the readings go on into a new file at the same place.
    void aLogFileTakenAwayIsToldAndFollowed()
    {
        ShellFixture f;
        const QString folder = f.dir.filePath(QStringLiteral("logs"));
        QVERIFY(f.startSim());
        presetLogging(f, true, folder);
        MessageBoxCloser boxes;
        f.startWindow();
        ReadingLogPanel* panel = logPanel(f);
        QTRY_VERIFY_WITH_TIMEOUT(lineCount(todaysFile(folder)) > 3, 10000);
        QVERIFY(QFile::remove(todaysFile(folder)));
        QTRY_VERIFY_WITH_TIMEOUT(lineCount(todaysFile(folder)) > 3, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 2000);
        QVERIFY2(boxes.texts.first().contains(QStringLiteral("deleted, moved or replaced")), qPrintable(boxes.texts.first()));
        QVERIFY(boxes.texts.first().contains(QDir::toNativeSeparators(todaysFile(folder))));
        QVERIFY(panel->toggle()->isChecked());
        QFile file(todaysFile(folder));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readLine(), QByteArray("time,quantity,value\n"));
        QTest::qWait(2 * ReadingLogger::HandOverMs);
        QCOMPARE(boxes.texts.size(), 1);
    }

    void captionsInBothLanguages()
    {
        ShellFixture f;
        f.startWindow();
        ReadingLogPanel* panel = logPanel(f);
        QCOMPARE(panel->toggle()->text(), QStringLiteral("Log readings to CSV"));
        f.window->ChangeLanguage(0);
        QCOMPARE(panel->toggle()->text(), QStringLiteral("读数记录到 CSV"));
        QCOMPARE(panel->folderButton()->text(), QStringLiteral("记录文件夹..."));
        QCOMPARE(ReadingLogger::failureMessage(ReadingLogWriter::Failure::DiskFull, QStringLiteral("/logs"), QString()),
                 QStringLiteral("无法记录读数：/logs 所在的磁盘已满。程序会自动重试，在此之前读数保留在内存中。"));
        QCOMPARE(ReadingLogger::resumedMessage(QStringLiteral("/logs"), 0),
                 QStringLiteral("读数记录已恢复写入 /logs，没有丢失读数。"));
        QCOMPARE(ReadingLogger::replacedMessage(QStringLiteral("/logs/voltdeck-2026-12-13.csv")),
                 QStringLiteral("记录期间记录文件被删除、移动或替换；读数现在写入新文件 /logs/voltdeck-2026-12-13.csv。"));
    }
};

QTEST_MAIN(TestLoggingWindow)
#include "tst_LoggingWindow.moc"
