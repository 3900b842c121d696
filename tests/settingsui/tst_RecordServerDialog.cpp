// The record server settings: an older file reads with defaults and is not touched, OK writes
// the section once something was set, and "Test connection" answers without freezing the dialog.
#include "RecordServerDialog.h"
#include "RecordServerSettings.h"
#include "SettingsStore.h"
#include "Translations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

using namespace vd;

namespace {
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestRecordServerDialog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Translations::apply(1); }

    void olderFilesReadWithDefaults_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("sslMode");
        QTest::newRow("no section") << QByteArray() << false << 5432 << "prefer";
        QTest::newRow("set") << QByteArray("[RecordServer]\nEnabled=1\nHost=db1\nPort=6543\nSslMode=require\n") << true
                             << 6543 << "require";
        QTest::newRow("nonsense values") << QByteArray("[RecordServer]\nEnabled=1\nPort=99999\nSslMode=always\n") << true
                                         << 5432 << "prefer";
    }

    void olderFilesReadWithDefaults()
    {
        QFETCH(QByteArray, section);
        QFETCH(bool, enabled);
        QFETCH(int, port);
        QFETCH(QString, sslMode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("syscfg.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[SystemPara]\nCommBaud=9600\n" + section);
        f.close();
        const RecordServerConfig c = RecordServerSettings::read(IniFile(path));
        QCOMPARE(c.enabled, enabled);
        QCOMPARE(c.port, port);
        QCOMPARE(c.sslMode, sslMode);
        QVERIFY(!c.stationName().isEmpty());  // the host name when none is set
    }

    void okWritesTheSectionOnlyWhenSomethingWasSet()
    {
        Translations::apply(1);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("syscfg.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[SystemPara]\nCommBaud=9600\n");
        f.close();
        SettingsStore store(path);
        {
            RecordServerDialog dialog(store, {});
            dialog.ButtonOkClick();
            QVERIFY(!dialog.changed());
            QCOMPARE(fileBytes(path), QByteArray("[SystemPara]\nCommBaud=9600\n"));
        }
        RecordServerDialog dialog(store, {});
        dialog.findChild<QCheckBox*>(QStringLiteral("CheckBoxRecordServerEnabled"))->setChecked(true);
        dialog.findChild<QLineEdit*>(QStringLiteral("EditRecordServerHost"))->setText(QStringLiteral(" db1.line "));
        dialog.findChild<QLineEdit*>(QStringLiteral("EditRecordServerDatabase"))->setText(QStringLiteral("records"));
        dialog.findChild<QLineEdit*>(QStringLiteral("EditRecordServerUser"))->setText(QStringLiteral("station"));
        dialog.findChild<QLineEdit*>(QStringLiteral("EditRecordServerStation"))->setText(QStringLiteral("line7-3"));
        dialog.findChild<QComboBox*>(QStringLiteral("ComboRecordServerSslMode"))->setCurrentText(QStringLiteral("verify-full"));
        dialog.ButtonOkClick();
        QVERIFY(dialog.changed());
        const RecordServerConfig c = RecordServerSettings::read(IniFile(path));
        QVERIFY(c.enabled);
        QCOMPARE(c.host, QStringLiteral("db1.line"));
        QCOMPARE(c.database, QStringLiteral("records"));
        QCOMPARE(c.user, QStringLiteral("station"));
        QCOMPARE(c.station, QStringLiteral("line7-3"));
        QCOMPARE(c.sslMode, QStringLiteral("verify-full"));
        QVERIFY(!fileBytes(path).contains("assword"));  // no secret in the file
    }

    void testConnectionAnswersWithoutFreezing()
    {
        Translations::apply(1);
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("syscfg.ini")));
        RecordServerConfig asked;
        RecordServerDialog dialog(store, [&asked](const RecordServerConfig& c) {
            QThread::msleep(400);  // a server slow to answer
            asked = c;
            return QStringLiteral("Connected to %1").arg(c.host);
        });
        dialog.findChild<QLineEdit*>(QStringLiteral("EditRecordServerHost"))->setText(QStringLiteral("db1"));
        QElapsedTimer clock;
        clock.start();
        dialog.ButtonTestClick();
        QVERIFY(clock.elapsed() < 200);  // the window's thread is free meanwhile
        QVERIFY(dialog.testRunning());
        QCOMPARE(dialog.testResult(), QStringLiteral("Connecting..."));
        QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("ButtonRecordServerTest"))->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(dialog.testResult(), QStringLiteral("Connected to db1"), 5000);
        QVERIFY(!dialog.testRunning());
        QCOMPARE(asked.host, QStringLiteral("db1"));
    }

    // The set-up uses the account typed in the dialog (the owner's), off the window's thread, and
    // shows what the server said; without a set-up to offer there is no button.
    void setUpRunsInTheBackgroundWithTheTypedAccount()
    {
        Translations::apply(1);
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("syscfg.ini")));
        RecordServerDialog plain(store, {});
        QVERIFY(plain.findChild<QPushButton*>(QStringLiteral("ButtonRecordServerSetUp"))->isHidden());
        RecordServerConfig asked;
        RecordServerDialog dialog(store, {});
        dialog.setSetUp([&asked](const RecordServerConfig& c) {
            QThread::msleep(300);
            asked = c;
            return QStringLiteral("The record server db1:5432/records is set up: schema version 2.");
        });
        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("ButtonRecordServerSetUp"));
        QVERIFY(!button->isHidden());
        QCOMPARE(button->text(), QStringLiteral("Set up the server"));
        dialog.findChild<QLineEdit*>(QStringLiteral("EditRecordServerHost"))->setText(QStringLiteral("db1"));
        dialog.findChild<QLineEdit*>(QStringLiteral("EditRecordServerUser"))->setText(QStringLiteral("records_owner"));
        QElapsedTimer clock;
        clock.start();
        dialog.ButtonSetUpClick();
        QVERIFY(clock.elapsed() < 200);
        QVERIFY(!button->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(dialog.testResult(), QStringLiteral("The record server db1:5432/records is set up: schema version 2."), 5000);
        QVERIFY(button->isEnabled());
        QCOMPARE(asked.user, QStringLiteral("records_owner"));
        QVERIFY(!dialog.changed());  // nothing written by a set-up
    }

    void captionsInChinese()
    {
        Translations::apply(0);
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("syscfg.ini")));
        RecordServerDialog dialog(store, {});
        QCOMPARE(dialog.windowTitle(), QStringLiteral("记录服务器"));
        QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("ButtonRecordServerTest"))->text(), QStringLiteral("测试连接"));
        QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("ButtonRecordServerSetUp"))->text(), QStringLiteral("设置服务器"));
    }
};

QTEST_MAIN(TestRecordServerDialog)
#include "tst_RecordServerDialog.moc"
