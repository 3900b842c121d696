#include "SettingsKeys.h"

#include <QTest>

using namespace vd;

class TestSettingsKeys : public QObject
{
    Q_OBJECT

private slots:
    void numberKeys_data();
    void numberKeys();
    void gridCellKeys();
};

void TestSettingsKeys::numberKeys_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("number");
    const QString program = SettingsKeys::ProgramPara;
    const QString test = SettingsKeys::TestPara;
    QTest::newRow("list voltage") << program << "GrdV1" << true;
    QTest::newRow("list current") << program << "GrdC200" << true;
    QTest::newRow("list delay") << program << "GrdW17" << true;
    QTest::newRow("list file number") << program << "GrdFileNumStr1" << false;
    QTest::newRow("list cell without a row") << program << "GrdV" << false;
    QTest::newRow("list cell with a word for a row") << program << "GrdVx" << false;
    QTest::newRow("list batch delay") << program << "DelayTime" << true;
    QTest::newRow("list batch, other case") << program << "setvfrom" << true;
    QTest::newRow("list has no limits") << program << "MAXFrom" << false;
    QTest::newRow("list flag") << program << "CheckSetV" << false;
    QTest::newRow("test set voltage") << test << "Grd1_1" << true;
    QTest::newRow("test set current") << test << "Grd2_5" << true;
    QTest::newRow("test measured item") << test << "Grd3_1" << false;
    QTest::newRow("test reading") << test << "Grd4_9" << true;
    QTest::newRow("test upper limit") << test << "Grd5_1" << true;
    QTest::newRow("test lower limit") << test << "Grd6_1" << true;
    QTest::newRow("test delay") << test << "Grd7_200" << true;
    QTest::newRow("test verdict") << test << "Grd8_1" << false;
    QTest::newRow("test column beyond the grid") << test << "Grd9_1" << false;
    QTest::newRow("test batch current") << test << "SetCTo" << true;
    QTest::newRow("test limit") << test << "MINTo" << true;
    QTest::newRow("test database name") << test << "TestDBName" << false;
    QTest::newRow("list cell in the test section") << test << "GrdV1" << false;
    QTest::newRow("test cell in the list section") << program << "Grd1_1" << false;
}

void TestSettingsKeys::numberKeys()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, number);
    QCOMPARE(SettingsKeys::isNumberKey(section, key), number);
}

void TestSettingsKeys::gridCellKeys()
{
    QCOMPARE(SettingsKeys::ProgramGrid[0].key(1), QStringLiteral("GrdFileNumStr1"));
    QCOMPARE(SettingsKeys::ProgramGrid[3].key(200), QStringLiteral("GrdW200"));
    QCOMPARE(SettingsKeys::TestGrid[0].key(1), QStringLiteral("Grd1_1"));
    QCOMPARE(SettingsKeys::TestGrid[7].key(200), QStringLiteral("Grd8_200"));
}

QTEST_APPLESS_MAIN(TestSettingsKeys)
#include "tst_settingskeys.moc"
