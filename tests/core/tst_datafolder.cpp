#include "DataFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace vd;

class TestDataFolder : public QObject
{
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
};

void TestDataFolder::choose_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<bool>("exeWritable");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("usingUser");
    QTest::newRow("unpacked program: beside it") << "exe" << true << "user" << "exe" << false;
    QTest::newRow("installed package: the user's folder") << "exe" << false << "user" << "user" << true;
    QTest::newRow("no user folder: still beside the program") << "exe" << false << "" << "exe" << false;
    QTest::newRow("no program folder: the user's") << "" << true << "user" << "user" << true;
}

void TestDataFolder::choose()
{
    QFETCH(QString, exe);
    QFETCH(bool, exeWritable);
    QFETCH(QString, user);
    QFETCH(QString, expected);
    QFETCH(bool, usingUser);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const auto inRoot = [&](const QString& name) { return name.isEmpty() ? QString() : root.filePath(name); };
    bool usedUser = !usingUser;
    QCOMPARE(DataFolder::choose(inRoot(exe), exeWritable, inRoot(user), &usedUser), inRoot(expected));
    QCOMPARE(usedUser, usingUser);
    // The user's folder is made on demand: a dialog or a database can open in it at once.
    QCOMPARE(!user.isEmpty() && QDir(inRoot(user)).exists(), usingUser);
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
