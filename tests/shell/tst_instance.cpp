// A named instance, inside one process: its name, where its files go, what it shows.
#include "DataFolder.h"
#include "Instance.h"
#include "PlotWindow.h"
#include "ReadingLogFormat.h"
#include "RecordServerConfig.h"
#include "ShellFixture.h"
#include "StatusBar.h"

#include <QLabel>
#include <QSysInfo>

using namespace vd;
using namespace vd::test;

class TestInstance : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Instance::setCurrent(QString()); }

    void namesAreFolderSafe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("letter") << QStringLiteral("A") << true;
        QTest::newRow("mixed") << QStringLiteral("rack-3_bay2") << true;
        QTest::newRow("32 characters") << QString(32, QLatin1Char('x')) << true;
        QTest::newRow("33 characters") << QString(33, QLatin1Char('x')) << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral("a.b") << false;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("parent") << QStringLiteral("..") << false;
        QTest::newRow("not ASCII") << QStringLiteral("机架1") << false;
        QTest::newRow("space") << QStringLiteral("a b") << false;
    }

    void namesAreFolderSafe()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QString reason;
        QCOMPARE(Instance::isValidName(name, &reason), valid);
        QCOMPARE(reason.isEmpty(), valid);
    }

    void theOptionIsFoundInEitherSpelling_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("name");
        QTest::newRow("none") << QStringList{"voltdeck", "--quit-after", "5"} << false << QString();
        QTest::newRow("separate") << QStringList{"voltdeck", "--instance", "B"} << true << QStringLiteral("B");
        QTest::newRow("joined") << QStringList{"voltdeck", "--instance=C"} << true << QStringLiteral("C");
        QTest::newRow("no value") << QStringList{"voltdeck", "--instance"} << true << QString();
        QTest::newRow("after --") << QStringList{"voltdeck", "--", "--instance", "D"} << false << QString();
    }

    void theOptionIsFoundInEitherSpelling()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, given);
        QFETCH(QString, name);
        bool found = false;
        QCOMPARE(Instance::fromArguments(arguments, &found), name);
        QCOMPARE(found, given);
    }

    void aNewInstanceStartsFromACopyOfTheMainSettings()
    {
        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("syscfg.ini"));
        const QString folder = Instance::folderIn(dir.path(), QStringLiteral("A"));
        bool copied = true;
        // No main settings yet: nothing to copy, and no file made.
        QString path = SettingsStore::instanceSettingsFilePath(shared, folder, &copied);
        QCOMPARE(path, QDir(folder).filePath(QStringLiteral("syscfg.ini")));
        QVERIFY(!copied);
        QVERIFY(!QFileInfo::exists(path));

        IniFile(shared).writeString(QStringLiteral("HotKeyPara"), QStringLiteral("HotKey1"), QStringLiteral("12.5"));
        path = SettingsStore::instanceSettingsFilePath(shared, folder, &copied);
        QVERIFY(copied);
        QCOMPARE(IniFile(path).readString(QStringLiteral("HotKeyPara"), QStringLiteral("HotKey1"), QString()),
                 QStringLiteral("12.5"));

        // From then on its own: later changes of the main file are not copied again.
        IniFile(path).writeString(QStringLiteral("SystemPara"), QStringLiteral("CommPort"), QStringLiteral("/dev/ttyUSB3"));
        IniFile(shared).writeString(QStringLiteral("HotKeyPara"), QStringLiteral("HotKey1"), QStringLiteral("1"));
        path = SettingsStore::instanceSettingsFilePath(shared, folder, &copied);
        QVERIFY(!copied);
        QCOMPARE(IniFile(path).readString(QStringLiteral("SystemPara"), QStringLiteral("CommPort"), QString()),
                 QStringLiteral("/dev/ttyUSB3"));
        QCOMPARE(IniFile(path).readString(QStringLiteral("HotKeyPara"), QStringLiteral("HotKey1"), QString()),
                 QStringLiteral("12.5"));
    }

    void theInstanceNamesItselfEverywhere()
    {
        const QString shared = DataFolder::standard();
        QCOMPARE(RecordServerConfig().stationName(), QSysInfo::machineHostName());
        QCOMPARE(ReadingLogFormat::fileName(QDate(2026, 3, 1)), QStringLiteral("voltdeck-2026-03-01.csv"));

        Instance::setCurrent(QStringLiteral("R2"));
        QCOMPARE(DataFolder::standard(), Instance::folderIn(shared, QStringLiteral("R2")));
        QCOMPARE(RecordServerConfig().stationName(), QSysInfo::machineHostName() + QStringLiteral("-R2"));
        RecordServerConfig named;
        named.station = QStringLiteral("line7");
        QCOMPARE(named.stationName(), QStringLiteral("line7"));
        QCOMPARE(ReadingLogFormat::fileName(QDate(2026, 3, 1)), QStringLiteral("voltdeck-R2-2026-03-01.csv"));

        ShellFixture f;
        QVERIFY(f.startSim());
        f.startWindow();
        MainWindow* w = f.window.get();
        QCOMPARE(w->windowTitle(), QStringLiteral("Power Monitor Software - R2"));
        QLabel* label = findControl<QLabel>(w, "LabelStatusBarInstance");
        QVERIFY(label);
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("Instance R2"));
        QVERIFY(w->plotWindow()->windowTitle().endsWith(QStringLiteral(" - R2")));
        w->ChangeLanguage(0);
        QVERIFY(w->windowTitle().endsWith(QStringLiteral(" - R2")));
        QVERIFY(label->text().contains(QStringLiteral("R2")));
        QVERIFY(label->text() != QStringLiteral("Instance R2"));
        w->ChangeLanguage(1);
        QDir(Instance::folderIn(shared, QStringLiteral("R2"))).removeRecursively();
    }

    void withoutAnInstanceNothingShows()
    {
        ShellFixture f;
        QVERIFY(f.startSim());
        f.startWindow();
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Power Monitor Software"));
        QVERIFY(!findControl<QLabel>(f.window.get(), "LabelStatusBarInstance")->isVisible());
    }
};

QTEST_MAIN(TestInstance)
#include "tst_instance.moc"
