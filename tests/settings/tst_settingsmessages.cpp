#include "SettingsStore.h"
#include "Translations.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vd;

// The operator sees these messages in the language current when they appear.
class TestSettingsMessages : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Translations::apply(1); }
    void messages_data();
    void messages();
};

void TestSettingsMessages::messages_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("missingSnapshot");
    QTest::addColumn<QString>("notSettings");
    QTest::addColumn<QString>("readOnly");
    QTest::newRow("Chinese") << 0 << "不存在" << "不是配置文件" << "只读";
    QTest::newRow("English") << 1 << "does not exist" << "is not a settings file" << "read-only";
}

void TestSettingsMessages::messages()
{
    QFETCH(int, language);
    QFETCH(QString, missingSnapshot);
    QFETCH(QString, notSettings);
    QFETCH(QString, readOnly);
    Translations::apply(quint8(language));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("syscfg.ini"));
    SettingsStore store(path);
    QString error;
    QVERIFY(!store.openSnapshot(dir.filePath(QStringLiteral("none.Par")), &error));
    QVERIFY2(error.contains(missingSnapshot), qPrintable(error));

    const QString junk = dir.filePath(QStringLiteral("junk.Par"));
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not settings\n");
    f.close();
    QVERIFY(!store.openSnapshot(junk, &error));
    QVERIFY2(error.contains(notSettings), qPrintable(error));

    QVERIFY(store.WriteSystemPara());
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    QVERIFY(!store.WriteSystemPara());
    QVERIFY2(store.lastError().contains(readOnly), qPrintable(store.lastError()));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QTEST_GUILESS_MAIN(TestSettingsMessages)
#include "tst_settingsmessages.moc"
