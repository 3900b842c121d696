// The reading log in the running program: the plot window's toggle and folder
// are kept across restarts, and a log that cannot be written (full disk,
// folder that cannot be made) stops with one message while polling goes on.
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

    void aLogThatCannotBeWrittenStopsAndPollingGoesOn_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<QString>("says");
        QTest::newRow("full disk") << true << QStringLiteral("is full. Logging has stopped.");
        QTest::newRow("folder cannot be made") << false << QStringLiteral("cannot be written");
    }
    void aLogThatCannotBeWrittenStopsAndPollingGoesOn()
    {
        QFETCH(bool, fullDisk);
        QFETCH(QString, says);
        SmallDisk disk(64);
        ShellFixture f;
        QString folder;
        if (fullDisk) {
            if (!disk.isMounted())
                QSKIP("needs root to mount a small tmpfs");
            QVERIFY(disk.fillLeaving(9000));
            folder = disk.path(QStringLiteral("logs"));
        } else {
            QFile plain(f.dir.filePath(QStringLiteral("plain-file")));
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
        QVERIFY(!panel->toggle()->isChecked());
        QVERIFY(!panel->logger()->isLogging());

        // The window and the polling carry on; no second message.
        QSignalSpy readings(f.window->instrument(), &InstrumentState::measured);
        QTRY_VERIFY_WITH_TIMEOUT(readings.count() > 5, 5000);
        QCOMPARE(boxes.texts.size(), 1);
        // The operator's choice stays: the next start tries again.
        IniFile ini(f.iniPath());
        QCOMPARE(ini.readString(QStringLiteral("Logging"), QStringLiteral("Enabled"), QString()), QStringLiteral("1"));
        if (fullDisk) {
            QFile file(todaysFile(folder));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll().endsWith('\n'));
        }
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
                 QStringLiteral("无法记录读数：/logs 所在的磁盘已满。记录已停止。"));
    }
};

QTEST_MAIN(TestLoggingWindow)
#include "tst_LoggingWindow.moc"
