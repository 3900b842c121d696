#include "DecimalSeparators.h"
#include "RecordDatabase.h"
#include "RecordSchema.h"
#include "RecordsFixture.h"
#include "Translations.h"

#include <QTest>

using namespace vd;
using namespace records_test;

class TestRecordDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void templateMadeByTheBuildHoldsTheTable();
    void standardFolderIsTheWritableExecutableFolder();
    void dateTimeText_data();
    void dateTimeText();
    void nameRule_data();
    void nameRule();
    void unsafeNamesAreRefusedAndWriteNothing_data();
    void unsafeNamesAreRefusedAndWriteNothing();
    void firstRecordingCreatesTheFileThenAppends();
    void storedTextForms_data();
    void storedTextForms();
    void aRunIsOneTransactionRolledBackOnError();
    void fileThatIsNotOursIsNeverWritten_data();
    void fileThatIsNotOursIsNeverWritten();
    void readOnlyFileRollsBackWithTheDatabaseText();
    void damagedFileIsReportedAndLeftAsItWas();
    void lockedFileGivesTheDatabaseTextAndKeepsNothing();
    void missingTemplateIsAFileError();
    void readOnlyTemplateStillGivesAWritableFile();
    void fileErrorTextInBothLanguages_data();
    void fileErrorTextInBothLanguages();

    void queryBoundsAreInclusiveNewestFirst_data();
    void queryBoundsAreInclusiveNewestFirst();
    void queryOfAFileThatIsNotOursReadsNothing();
    void deleteRecordsRemovesExactlyTheListedKeys();
    void deleteRecordsIsAllOrNothing();
    void deleteFileRemovesTheFileAndItsJournal();
    void fileListIsSortedAndHoldsOnlyRecordFiles();
};

void TestRecordDatabase::init()
{
    Translations::apply(1);
    DecimalSeparators::setSystem(QStringLiteral("."));
}

void TestRecordDatabase::cleanup()
{
    Translations::apply(1);
    DecimalSeparators::setSystem(QStringLiteral("."));
}

void TestRecordDatabase::templateMadeByTheBuildHoldsTheTable()
{
    QVERIFY(QFileInfo(builtTemplate()).isFile());
    const QStringList columns = plainRows(builtTemplate(), QStringLiteral("PRAGMA table_info(TestGoNG)"));
    QStringList names;
    for (const QString& row : columns)
        names.append(row.section(QLatin1Char('|'), 1, 1));
    QCOMPARE(names, RecordSchema::columnNames());
    QVERIFY(plainRows(builtTemplate()).isEmpty());
}

void TestRecordDatabase::standardFolderIsTheWritableExecutableFolder()
{
    const RecordDatabase db = RecordDatabase::standard();
    QCOMPARE(db.templateFile(), builtTemplate());
    if (!QFileInfo(QCoreApplication::applicationDirPath()).isWritable())
        QSKIP("the executable folder is not writable here");
    QCOMPARE(db.dataFolder(), QCoreApplication::applicationDirPath());
    QVERIFY(!db.usingFallbackFolder());
    QCOMPARE(db.recordFolder(), QCoreApplication::applicationDirPath() + QStringLiteral("/DB"));
}

void TestRecordDatabase::dateTimeText_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");
    QTest::newRow("single digits padded") << QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)) << "2024-03-07 09:05:03";
    QTest::newRow("afternoon") << QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)) << "2024-03-07 14:05:09";
    QTest::newRow("last second of the year") << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))
                                             << "2023-12-31 23:59:59";
}

void TestRecordDatabase::dateTimeText()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, text);
    QCOMPARE(RecordDatabase::dateTimeText(when), text);
}

void TestRecordDatabase::nameRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("file");
    QTest::newRow("as typed") << "Line3" << "Line3.mdb";
    QTest::newRow("blanks around are trimmed") << "  Line 3 \t" << "Line 3.mdb";
    QTest::newRow("empty becomes GoNG") << "" << "GoNG.mdb";
    QTest::newRow("all blank becomes GoNG") << "   " << "GoNG.mdb";
    QTest::newRow("Chinese name") << "电源测试" << "电源测试.mdb";
}

void TestRecordDatabase::nameRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, file);
    Folder f;
    QString error;
    QCOMPARE(f.db.insertRun(typed, steps(1), &error), RecordStatus::Ok);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(f.db.recordFileNames(), QStringList{file});
    QCOMPARE(plainRows(f.file(file)).size(), 1);
}

void TestRecordDatabase::unsafeNamesAreRefusedAndWriteNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("parent folder") << "../outside";
    QTest::newRow("slash") << "sub/name";
    QTest::newRow("backslash") << "sub\\name";
    QTest::newRow("absolute path") << "/tmp/name";
    QTest::newRow("dot dot alone") << "..";
    QTest::newRow("drive prefix") << "C:name";
    QTest::newRow("control character") << QStringLiteral("a\x01" "b");
}

void TestRecordDatabase::unsafeNamesAreRefusedAndWriteNothing()
{
    QFETCH(QString, typed);
    Folder f;
    QString error;
    QCOMPARE(f.db.insertRun(typed, steps(2), &error), RecordStatus::FileError);
    QCOMPARE(error, QStringLiteral("File error, save failed!"));
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QCOMPARE(f.db.recordFilePath(typed), QString());
}

void TestRecordDatabase::firstRecordingCreatesTheFileThenAppends()
{
    Folder f;
    QVERIFY(!QFileInfo::exists(f.dir.filePath(QStringLiteral("DB"))));
    QString error;
    QCOMPARE(f.db.insertRun(QStringLiteral("GoNG"), steps(3), &error, at("2024-03-07 09:05:03")), RecordStatus::Ok);
    QCOMPARE(f.db.insertRun(QStringLiteral("GoNG"), steps(1, 10), &error, at("2024-03-07 09:06:00")), RecordStatus::Ok);
    const QStringList stamps = plainRows(f.file(QStringLiteral("GoNG.mdb")),
                                         QStringLiteral("SELECT AUTOINC, DateTimeStr FROM TestGoNG ORDER BY AUTOINC"));
    QCOMPARE(stamps, (QStringList{QStringLiteral("1|2024-03-07 09:05:03"), QStringLiteral("2|2024-03-07 09:05:03"),
                                  QStringLiteral("3|2024-03-07 09:05:03"), QStringLiteral("4|2024-03-07 09:06:00")}));
}

void TestRecordDatabase::storedTextForms_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("hasReading");
    QTest::addColumn<QString>("row");
    QTest::newRow("decimal point") << "." << true
                                   << "1|2024-03-07 09:05:03|12.500|1.000|C|1.0004|5.100|4.900|1.001|NoPass";
    QTest::newRow("decimal comma") << "," << true
                                   << "1|2024-03-07 09:05:03|12,500|1,000|C|1,0004|5,100|4,900|1,001|NoPass";
    QTest::newRow("no reading came: empty text, not 0") << "." << false
                                   << "1|2024-03-07 09:05:03|12.500|1.000|C||5.100|4.900|1.001|NoPass";
}

void TestRecordDatabase::storedTextForms()
{
    QFETCH(QString, separator);
    QFETCH(bool, hasReading);
    QFETCH(QString, row);
    DecimalSeparators::setSystem(separator);
    Folder f;
    QString error;
    TestRecord record = step(12.5, 1, "C", 1.00037, 5.1, 4.9, 1.001, "NoPass");
    record.HasReading = hasReading;
    QCOMPARE(f.db.insertRun(QStringLiteral("forms"), {record}, &error, at("2024-03-07 09:05:03")), RecordStatus::Ok);
    QCOMPARE(plainRows(f.file(QStringLiteral("forms.mdb"))), QStringList{row});
    if (!hasReading)  // stored as empty text: the query window shows an empty cell, not "0"
        QCOMPARE(plainRows(f.file(QStringLiteral("forms.mdb")),
                           QStringLiteral("SELECT COUNT(*) FROM TestGoNG WHERE RealValue = ''")),
                 QStringList{QStringLiteral("1")});
}

void TestRecordDatabase::aRunIsOneTransactionRolledBackOnError()
{
    Folder f;
    QString error;
    QCOMPARE(f.db.insertRun(QStringLiteral("run"), steps(2), &error), RecordStatus::Ok);
    const QString path = f.file(QStringLiteral("run.mdb"));
    // The third record of the next run fails inside the database.
    QVERIFY(plainExec(path, {QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON TestGoNG "
                                            "WHEN NEW.SetVoltage = '3.000' BEGIN SELECT RAISE(ABORT, 'step refused'); END")}));
    const QStringList before = plainRows(path);
    QCOMPARE(f.db.insertRun(QStringLiteral("run"), steps(5), &error), RecordStatus::DatabaseError);
    QVERIFY2(error.contains(QStringLiteral("step refused")), qPrintable(error));
    QCOMPARE(plainRows(path), before);
    // The file is still usable afterwards.
    QCOMPARE(f.db.insertRun(QStringLiteral("run"), steps(2, 20), &error), RecordStatus::Ok);
    QCOMPARE(plainRows(path).size(), 4);
}

void TestRecordDatabase::fileThatIsNotOursIsNeverWritten_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("garbage") << QByteArray("this is not a database\n").repeated(100) << QStringList();
    QTest::newRow("old Jet file") << QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2028, '\x11')
                                  << QStringList();
    QTest::newRow("SQLite without the table")
        << QByteArray() << QStringList{QStringLiteral("CREATE TABLE other (a TEXT)")};
    QTest::newRow("TestGoNG with other columns")
        << QByteArray()
        << QStringList{QStringLiteral("CREATE TABLE TestGoNG (AUTOINC INTEGER PRIMARY KEY, Pass TEXT, DateTimeStr TEXT)")};
}

void TestRecordDatabase::fileThatIsNotOursIsNeverWritten()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, statements);
    Folder f;
    const QString path = f.file(QStringLiteral("foreign.mdb"));
    writeBytes(path, bytes);
    if (!statements.isEmpty())
        QVERIFY(plainExec(path, statements));
    const QByteArray before = fileHash(path);
    const qint64 sizeBefore = QFileInfo(path).size();
    QString error;
    QCOMPARE(f.db.insertRun(QStringLiteral("foreign"), steps(3), &error), RecordStatus::FileError);
    QCOMPARE(error, QStringLiteral("File error, save failed!"));
    QCOMPARE(fileHash(path), before);
    QCOMPARE(QFileInfo(path).size(), sizeBefore);
    QVector<StoredRecord> rows;
    QCOMPARE(f.db.query(QStringLiteral("foreign.mdb"), QStringLiteral("0"), QStringLiteral("9"), &rows, &error),
             RecordStatus::FileError);
    QVERIFY(rows.isEmpty());
    QVERIFY2(error.contains(QStringLiteral("foreign.mdb")), qPrintable(error));
    QCOMPARE(f.db.deleteRecords(QStringLiteral("foreign.mdb"), {1, 2}, &error), RecordStatus::FileError);
    QCOMPARE(fileHash(path), before);
}

void TestRecordDatabase::readOnlyFileRollsBackWithTheDatabaseText()
{
    Folder f;
    QString error;
    QCOMPARE(f.db.insertRun(QStringLiteral("ro"), steps(2), &error), RecordStatus::Ok);
    const QString path = f.file(QStringLiteral("ro.mdb"));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QByteArray before = fileHash(path);
    QCOMPARE(f.db.insertRun(QStringLiteral("ro"), steps(3), &error), RecordStatus::DatabaseError);
    QVERIFY2(error.contains(QStringLiteral("readonly")), qPrintable(error));
    QCOMPARE(fileHash(path), before);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(plainRows(path).size(), 2);
}

void TestRecordDatabase::damagedFileIsReportedAndLeftAsItWas()
{
    Folder f;
    QString error;
    for (int run = 0; run < 10; ++run)
        QVERIFY(f.db.insertRun(QStringLiteral("bad"), steps(50, run * 50), &error) == RecordStatus::Ok);
    const QString path = f.file(QStringLiteral("bad.mdb"));
    QVERIFY(QFileInfo(path).size() > 5 * 4096);
    {
        // Header and schema page intact, the pages after them overwritten.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(4096);
        file.write(QByteArray(QFileInfo(path).size() - 4096, '\xA5'));
    }
    const QByteArray before = fileHash(path);
    QVERIFY(f.db.insertRun(QStringLiteral("bad"), steps(3), &error) != RecordStatus::Ok);
    QVERIFY(!error.isEmpty());
    QCOMPARE(fileHash(path), before);
    QVector<StoredRecord> rows;
    QVERIFY(f.db.query(QStringLiteral("bad.mdb"), QStringLiteral("0"), QStringLiteral("9"), &rows, &error)
            != RecordStatus::Ok);
    QVERIFY(rows.isEmpty());
    QCOMPARE(fileHash(path), before);
}

void TestRecordDatabase::lockedFileGivesTheDatabaseTextAndKeepsNothing()
{
    Folder f;
    QString error;
    QCOMPARE(f.db.insertRun(QStringLiteral("busy"), steps(1), &error), RecordStatus::Ok);
    const QString path = f.file(QStringLiteral("busy.mdb"));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(path);
        QVERIFY(other.open());
        QSqlQuery hold(other);
        QVERIFY(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(f.db.insertRun(QStringLiteral("busy"), steps(3), &error), RecordStatus::DatabaseError);
        QVERIFY2(error.contains(QStringLiteral("locked")), qPrintable(error));
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    QCOMPARE(plainRows(path).size(), 1);
}

void TestRecordDatabase::missingTemplateIsAFileError()
{
    QTemporaryDir dir;
    const RecordDatabase db(dir.path(), dir.filePath(QStringLiteral("absent.dll")));
    QString error;
    QCOMPARE(db.insertRun(QStringLiteral("GoNG"), steps(1), &error), RecordStatus::FileError);
    QCOMPARE(error, QStringLiteral("File error, save failed!"));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("DB/GoNG.mdb"))));
}

void TestRecordDatabase::readOnlyTemplateStillGivesAWritableFile()
{
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("sysdb.dll"));
    QVERIFY(QFile::copy(builtTemplate(), templ));
    QVERIFY(QFile::setPermissions(templ, QFileDevice::ReadOwner));
    const RecordDatabase db(dir.path(), templ);
    QString error;
    QCOMPARE(db.insertRun(QStringLiteral("GoNG"), steps(2), &error), RecordStatus::Ok);
    QCOMPARE(plainRows(dir.filePath(QStringLiteral("DB/GoNG.mdb"))).size(), 2);
}

void TestRecordDatabase::fileErrorTextInBothLanguages_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("English") << 1 << "File error, save failed!";
    QTest::newRow("Chinese") << 0 << "文件错误，保存失败！";
}

void TestRecordDatabase::fileErrorTextInBothLanguages()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    Translations::apply(quint8(language));
    Folder f;
    QString error;
    QCOMPARE(f.db.insertRun(QStringLiteral("../x"), steps(1), &error), RecordStatus::FileError);
    QCOMPARE(error, text);
}

void TestRecordDatabase::queryBoundsAreInclusiveNewestFirst_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("voltages");  // SetVoltage of the rows listed, in list order
    // Records: 08:00:00 (1, 2), 12:30:15 (3), 12:30:15 again in a later run
    // (4, 5), 23:59:59 (6), and 00:00:00 the next day (7).
    QTest::newRow("whole day, newest first, equal times in key order")
        << "2024-03-07 00:00:00" << "2024-03-07 23:59:59"
        << QStringList{"6.000", "3.000", "4.000", "5.000", "1.000", "2.000"};
    QTest::newRow("bounds equal to record times are included")
        << "2024-03-07 08:00:00" << "2024-03-07 12:30:15"
        << QStringList{"3.000", "4.000", "5.000", "1.000", "2.000"};
    QTest::newRow("one second inside excludes the ends")
        << "2024-03-07 08:00:01" << "2024-03-07 12:30:14" << QStringList{};
    QTest::newRow("lower bound after upper bound lists nothing")
        << "2024-03-07 23:59:59" << "2024-03-07 00:00:00" << QStringList{};
    QTest::newRow("across midnight")
        << "2024-03-07 23:00:00" << "2024-03-08 00:00:00" << QStringList{"7.000", "6.000"};
}

void TestRecordDatabase::queryBoundsAreInclusiveNewestFirst()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, voltages);
    Folder f;
    QString error;
    const auto record = [&](double v, int count, const char* when) {
        QVERIFY(f.db.insertRun(QStringLiteral("q"), steps(count, v), &error, at(when)) == RecordStatus::Ok);
    };
    record(1, 2, "2024-03-07 08:00:00");
    record(3, 1, "2024-03-07 12:30:15");
    record(4, 2, "2024-03-07 12:30:15");
    record(6, 1, "2024-03-07 23:59:59");
    record(7, 1, "2024-03-08 00:00:00");
    QVector<StoredRecord> rows;
    QCOMPARE(f.db.query(QStringLiteral("q.mdb"), from, to, &rows, &error), RecordStatus::Ok);
    QStringList listed;
    for (const StoredRecord& r : rows)
        listed.append(r.SetVoltage);
    QCOMPARE(listed, voltages);
    // Read-only: querying changed nothing.
    QCOMPARE(plainRows(f.file(QStringLiteral("q.mdb"))).size(), 7);
}

void TestRecordDatabase::queryOfAFileThatIsNotOursReadsNothing()
{
    Folder f;
    QVector<StoredRecord> rows;
    QString error;
    QCOMPARE(f.db.query(QStringLiteral("../../etc/passwd.mdb"), QStringLiteral("0"), QStringLiteral("9"), &rows,
                        &error),
             RecordStatus::FileError);
    QCOMPARE(f.db.query(QStringLiteral("absent.mdb"), QStringLiteral("0"), QStringLiteral("9"), &rows, &error),
             RecordStatus::FileError);
    QVERIFY(!QFileInfo::exists(f.file(QStringLiteral("absent.mdb"))));
}

void TestRecordDatabase::deleteRecordsRemovesExactlyTheListedKeys()
{
    Folder f;
    QString error;
    QVERIFY(f.db.insertRun(QStringLiteral("d"), steps(5), &error, at("2024-03-06 10:00:00")) == RecordStatus::Ok);
    QVERIFY(f.db.insertRun(QStringLiteral("d"), steps(12, 10), &error, at("2024-03-07 10:00:00")) == RecordStatus::Ok);
    QVector<StoredRecord> listed;
    QCOMPARE(f.db.query(QStringLiteral("d.mdb"), QStringLiteral("2024-03-07 00:00:00"),
                        QStringLiteral("2024-03-07 23:59:59"), &listed, &error),
             RecordStatus::Ok);
    QCOMPARE(listed.size(), 12);
    QVector<qint64> keys;
    for (const StoredRecord& r : listed)
        keys.append(r.AUTOINC);
    QCOMPARE(f.db.deleteRecords(QStringLiteral("d.mdb"), keys, &error), RecordStatus::Ok);
    const QStringList left = plainRows(f.file(QStringLiteral("d.mdb")),
                                       QStringLiteral("SELECT AUTOINC FROM TestGoNG ORDER BY AUTOINC"));
    QCOMPARE(left, (QStringList{"1", "2", "3", "4", "5"}));
    // A key that no longer exists deletes nothing else.
    QCOMPARE(f.db.deleteRecords(QStringLiteral("d.mdb"), {keys.first()}, &error), RecordStatus::Ok);
    QCOMPARE(plainRows(f.file(QStringLiteral("d.mdb"))).size(), 5);
}

void TestRecordDatabase::deleteRecordsIsAllOrNothing()
{
    Folder f;
    QString error;
    QVERIFY(f.db.insertRun(QStringLiteral("d"), steps(4), &error) == RecordStatus::Ok);
    const QString path = f.file(QStringLiteral("d.mdb"));
    QVERIFY(plainExec(path, {QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON TestGoNG "
                                            "WHEN OLD.AUTOINC = 3 BEGIN SELECT RAISE(ABORT, 'kept'); END")}));
    QCOMPARE(f.db.deleteRecords(QStringLiteral("d.mdb"), {1, 2, 3, 4}, &error), RecordStatus::DatabaseError);
    QVERIFY2(error.contains(QStringLiteral("kept")), qPrintable(error));
    QCOMPARE(plainRows(path).size(), 4);
}

void TestRecordDatabase::deleteFileRemovesTheFileAndItsJournal()
{
    Folder f;
    QString error;
    QVERIFY(f.db.insertRun(QStringLiteral("a"), steps(1), &error) == RecordStatus::Ok);
    QVERIFY(f.db.insertRun(QStringLiteral("b"), steps(1), &error) == RecordStatus::Ok);
    writeBytes(f.file(QStringLiteral("a.mdb-journal")), QByteArray(512, 'j'));
    QCOMPARE(f.db.deleteFile(QStringLiteral("a.mdb"), &error), RecordStatus::Ok);
    QVERIFY(!QFileInfo::exists(f.file(QStringLiteral("a.mdb"))));
    QVERIFY(!QFileInfo::exists(f.file(QStringLiteral("a.mdb-journal"))));
    QCOMPARE(f.db.recordFileNames(), QStringList{QStringLiteral("b.mdb")});
    // Outside the record folder nothing is touched.
    writeBytes(f.dir.filePath(QStringLiteral("keep.mdb")), "x");
    QCOMPARE(f.db.deleteFile(QStringLiteral("../keep.mdb"), &error), RecordStatus::FileError);
    QVERIFY(QFileInfo::exists(f.dir.filePath(QStringLiteral("keep.mdb"))));
}

void TestRecordDatabase::fileListIsSortedAndHoldsOnlyRecordFiles()
{
    Folder f;
    QCOMPARE(f.db.recordFileNames(), QStringList());
    QString error;
    for (const char* name : {"Zeta", "Alpha", "mid", "beta"})
        QVERIFY(f.db.insertRun(QLatin1String(name), steps(1), &error) == RecordStatus::Ok);
    writeBytes(f.file(QStringLiteral("notes.txt")), "x");
    QDir().mkpath(f.file(QStringLiteral("folder.mdb")));
    QCOMPARE(f.db.recordFileNames(), (QStringList{"Alpha.mdb", "beta.mdb", "mid.mdb", "Zeta.mdb"}));
}

QTEST_GUILESS_MAIN(TestRecordDatabase)
#include "tst_RecordDatabase.moc"
