// The batch fields both editor sections keep: every field back as written, the defaults of a
// missing key, and check boxes as the files hold them.
#include "BatchParaFile.h"
#include "DecimalSeparators.h"
#include "IniFile.h"
#include "SettingsKeys.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vd;

class TestBatchParaFile : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { DecimalSeparators::setSystem(QStringLiteral(".")); }
    void everyFieldComesBack_data();
    void everyFieldComesBack();
    void missingKeysReadAsDefaults_data();
    void missingKeysReadAsDefaults();
    void checkBoxTexts_data();
    void checkBoxTexts();
};

void TestBatchParaFile::everyFieldComesBack_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("separator");
    QTest::newRow("test section") << QString(SettingsKeys::TestPara) << ".";
    QTest::newRow("list section") << QString(SettingsKeys::ProgramPara) << ".";
    QTest::newRow("list section, comma") << QString(SettingsKeys::ProgramPara) << ",";
}

void TestBatchParaFile::everyFieldComesBack()
{
    QFETCH(QString, section);
    QFETCH(QString, separator);
    DecimalSeparators::setSystem(separator);
    // Every value differs from its default and from the others, so a swapped key shows.
    BatchParaStru written;
    written.CheckSetV = false;
    written.SetVFrom = 1.25;
    written.SetVTo = 2.5;
    written.CheckSetC = false;
    written.SetCFrom = 0.125;
    written.SetCTo = 0.75;
    written.CheckDelay = false;
    written.DelayTime = 0.005;
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("syscfg.ini")));
    QVERIFY(ini.writeStrings(section, BatchParaFile::keyValues(written)));

    BatchParaStru read;
    BatchParaFile::read(ini, section, &read);
    QCOMPARE(read.CheckSetV, false);
    QCOMPARE(read.SetVFrom, 1.25);
    QCOMPARE(read.SetVTo, 2.5);
    QCOMPARE(read.CheckSetC, false);
    QCOMPARE(read.SetCFrom, 0.125);
    QCOMPARE(read.SetCTo, 0.75);
    QCOMPARE(read.CheckDelay, false);
    QCOMPARE(read.DelayTime, 0.005);
}

void TestBatchParaFile::missingKeysReadAsDefaults_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("no section") << QByteArray("[SystemPara]\nCommBaud=9600\n");
    QTest::newRow("other keys only") << QByteArray("[TestPara]\nTestDBName=GoNG\n");
}

void TestBatchParaFile::missingKeysReadAsDefaults()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("syscfg.ini"));
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    IniFile ini(path);
    BatchParaStru read;
    read.CheckSetC = false;
    read.SetVFrom = 99.0;
    BatchParaFile::read(ini, SettingsKeys::TestPara, &read);
    const BatchParaStru defaults;
    QCOMPARE(read.CheckSetV, defaults.CheckSetV);
    QCOMPARE(read.SetVFrom, defaults.SetVFrom);
    QCOMPARE(read.SetVTo, defaults.SetVTo);
    QCOMPARE(read.CheckSetC, defaults.CheckSetC);
    QCOMPARE(read.SetCFrom, defaults.SetCFrom);
    QCOMPARE(read.SetCTo, defaults.SetCTo);
    QCOMPARE(read.CheckDelay, defaults.CheckDelay);
    QCOMPARE(read.DelayTime, defaults.DelayTime);
}

void TestBatchParaFile::checkBoxTexts_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("checked");
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("any other number") << QByteArray("7") << true;
    QTest::newRow("empty: the default") << QByteArray("") << true;
    QTest::newRow("a word counts as 0") << QByteArray("off") << false;
}

void TestBatchParaFile::checkBoxTexts()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, checked);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("syscfg.ini"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[ProgramPara]\nCheckDelay=" + value + "\n");
    f.close();
    IniFile ini(path);
    QCOMPARE(BatchParaFile::readFlag(ini, SettingsKeys::ProgramPara, QStringLiteral("CheckDelay")), checked);
    QCOMPARE(BatchParaFile::flagText(checked), checked ? QStringLiteral("1") : QStringLiteral("0"));
}

QTEST_APPLESS_MAIN(TestBatchParaFile)
#include "tst_BatchParaFile.moc"
