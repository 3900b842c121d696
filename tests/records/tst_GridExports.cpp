#include "CsvExport.h"
#include "RecordTableModel.h"
#include "RtfExport.h"
#include "Translations.h"
#include "XlsxExport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace vd;

namespace {
StoredRecord record(qint64 key, const QString& voltage, const QString& option, const QString& pass)
{
    StoredRecord r;
    r.AUTOINC = key;
    r.DateTimeStr = QStringLiteral("2024-03-07 09:05:03");
    r.SetVoltage = voltage;
    r.SetCurrent = QStringLiteral("1.000");
    r.TestOption = option;
    r.RealValue = QStringLiteral("4.9876");
    r.MaxValue = QStringLiteral("5.100");
    r.MinValue = QStringLiteral("4.900");
    r.Delay = QStringLiteral("1.001");
    r.Pass = pass;
    return r;
}

// Keys that appear nowhere else in the exported texts.
QVector<StoredRecord> sampleRecords()
{
    return {record(777001, QStringLiteral("12.500"), QStringLiteral("V"), QStringLiteral("Pass")),
            record(777002, QStringLiteral("3.000"), QStringLiteral("C"), QStringLiteral("NoPass"))};
}

QByteArray unzipped(const QString& archive, const QString& member)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestGridExports : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { Translations::apply(1); }

    void workbookHoldsTheGridWithoutTheKey_data();
    void workbookHoldsTheGridWithoutTheKey();
    void workbookReplacesAnExistingFile();
    void documentIsALandscapeFramedTable_data();
    void documentIsALandscapeFramedTable();
    void csvSeparatorFollowsTheDecimalSeparator_data();
    void csvSeparatorFollowsTheDecimalSeparator();
    void csvQuotesFieldsThatNeedIt_data();
    void csvQuotesFieldsThatNeedIt();
    void unwritableFolderFailsWithAReason();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordTableModel> m_grid;
};

void TestGridExports::init()
{
    Translations::apply(1);
    m_dir = std::make_unique<QTemporaryDir>();
    m_grid = std::make_unique<RecordTableModel>();
    m_grid->setRecords(sampleRecords());
}

void TestGridExports::workbookHoldsTheGridWithoutTheKey_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("firstHeader");
    QTest::addColumn<QString>("lastHeader");
    QTest::newRow("English") << 1 << "AutoTest Record" << "No." << "Pass";
    QTest::newRow("Chinese") << 0 << "自动测试记录" << "序号" << "通过";
}

void TestGridExports::workbookHoldsTheGridWithoutTheKey()
{
    QFETCH(int, language);
    QFETCH(QString, sheet);
    QFETCH(QString, firstHeader);
    QFETCH(QString, lastHeader);
    Translations::apply(quint8(language));
    const QString path = m_dir->filePath(QStringLiteral("AutoTest.xls"));
    QString error;
    QVERIFY2(XlsxExport::write(*m_grid, path, QCoreApplication::translate("vd::QueryReportWindow", "AutoTest Record"),
                               &error),
             qPrintable(error));
    const QString workbook = QString::fromUtf8(unzipped(path, QStringLiteral("xl/workbook.xml")));
    QVERIFY2(workbook.contains(QStringLiteral("<sheet name=\"%1\"").arg(sheet)), qPrintable(workbook));
    const QString xml = QString::fromUtf8(unzipped(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QVERIFY(!xml.isEmpty());
    // Header row: columns A..J only, in the current language.
    QVERIFY2(xml.contains(QRegularExpression(QStringLiteral("<c r=\"A1\"[^>]*><is><t>%1</t></is></c>")
                                                 .arg(QRegularExpression::escape(firstHeader)))),
             qPrintable(xml));
    QVERIFY(xml.contains(QRegularExpression(QStringLiteral("<c r=\"J1\"[^>]*><is><t>%1</t></is></c>").arg(lastHeader))));
    QVERIFY(!xml.contains(QStringLiteral("r=\"K")));
    // Data: running numbers and number texts as numbers, other texts as text.
    QVERIFY(xml.contains(QRegularExpression(QStringLiteral("<c r=\"A2\"[^>]*><v>1</v></c>"))));
    QVERIFY(xml.contains(QRegularExpression(QStringLiteral("<c r=\"B2\"[^>]*><is><t>2024-03-07 09:05:03</t></is></c>"))));
    QVERIFY(xml.contains(QRegularExpression(QStringLiteral("<c r=\"C2\"[^>]*><v>12.5</v></c>"))));
    QVERIFY(xml.contains(QRegularExpression(QStringLiteral("<c r=\"E3\"[^>]*><is><t>C</t></is></c>"))));
    QVERIFY(xml.contains(QRegularExpression(QStringLiteral("<c r=\"J3\"[^>]*><is><t>NoPass</t></is></c>"))));
    QVERIFY(!xml.contains(QStringLiteral("77700")));
    // The stored decimals stay visible: 12.500 is shown with three.
    const QString styles = QString::fromUtf8(unzipped(path, QStringLiteral("xl/styles.xml")));
    QVERIFY(styles.contains(QStringLiteral("formatCode=\"0.000\"")));
    QVERIFY(styles.contains(QStringLiteral("formatCode=\"0.0000\"")));
}

void TestGridExports::workbookReplacesAnExistingFile()
{
    const QString path = m_dir->filePath(QStringLiteral("AutoTest.xls"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
    old.close();
    QString error;
    QVERIFY2(XlsxExport::write(*m_grid, path, QStringLiteral("AutoTest Record"), &error), qPrintable(error));
    QVERIFY(readAll(path).startsWith("PK"));
    // No scratch files left beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("AutoTest.xls")});
}

void TestGridExports::documentIsALandscapeFramedTable_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("titleRtf");
    QTest::addColumn<QByteArray>("firstHeaderRtf");
    QTest::newRow("English") << 1 << "AutoTest Record" << QByteArray("AutoTest Record") << QByteArray("No.");
    // 自动测试记录 and 序号 as \uN? escapes, N a signed 16-bit number.
    QTest::newRow("Chinese") << 0 << "自动测试记录"
                             << QByteArray("\\u-32278?\\u21160?\\u27979?\\u-29739?\\u-29776?\\u24405?")
                             << QByteArray("\\u24207?\\u21495?");
}

void TestGridExports::documentIsALandscapeFramedTable()
{
    QFETCH(int, language);
    QFETCH(QString, title);
    QFETCH(QByteArray, titleRtf);
    QFETCH(QByteArray, firstHeaderRtf);
    Translations::apply(quint8(language));
    const QString path = m_dir->filePath(QStringLiteral("AutoTest.doc"));
    QString error;
    QVERIFY2(RtfExport::write(*m_grid, path, title, &error), qPrintable(error));
    const QByteArray rtf = readAll(path);
    QVERIFY(rtf.startsWith("{\\rtf1"));
    QVERIFY(rtf.trimmed().endsWith('}'));
    QCOMPARE(rtf.count('{'), rtf.count('}'));
    QVERIFY(rtf.contains("\\landscape"));
    QVERIFY(rtf.contains("\\paperw16838\\paperh11906"));
    QVERIFY(rtf.contains("\\qc\\f0\\b\\fs36 " + titleRtf + "\\par"));
    // Header row plus one row per record, ten framed cells each, no key.
    QCOMPARE(rtf.count("\\trowd"), 3);
    QCOMPARE(rtf.count("\\row\n"), 3);
    QCOMPARE(rtf.count("\\cell\n"), 30);
    QCOMPARE(rtf.count("\\clbrdrt\\brdrs"), 30);
    QCOMPARE(rtf.count("\\clbrdrr\\brdrs"), 30);
    QVERIFY(rtf.contains("\\trhdr"));
    QVERIFY(rtf.contains("\\cellx450\\clvertalc"));   // column 0: fixed width
    QVERIFY(rtf.contains("\\cellx2250\\clvertalc"));  // column 1: fixed width
    QVERIFY(rtf.contains("\\b " + firstHeaderRtf + "\\cell"));
    QVERIFY(rtf.contains("\\fs18 12.500\\cell"));
    QVERIFY(rtf.contains("\\fs18 NoPass\\cell"));
    QVERIFY(!rtf.contains("77700"));
}

void TestGridExports::csvSeparatorFollowsTheDecimalSeparator_data()
{
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("voltage");
    QTest::addColumn<QString>("line");
    QTest::newRow("decimal point: commas") << "." << "12.500"
                                           << "1,2024-03-07 09:05:03,12.500,1.000,V,4.9876,5.100,4.900,1.001,Pass";
    QTest::newRow("decimal comma: semicolons") << "," << "12,500"
                                               << "1;2024-03-07 09:05:03;12,500;1.000;V;4.9876;5.100;4.900;1.001;Pass";
}

void TestGridExports::csvSeparatorFollowsTheDecimalSeparator()
{
    QFETCH(QString, decimal);
    QFETCH(QString, voltage);
    QFETCH(QString, line);
    QVector<StoredRecord> records = sampleRecords();
    records[0].SetVoltage = voltage;
    m_grid->setRecords(records);
    const QString path = m_dir->filePath(QStringLiteral("AutoTest.csv"));
    QString error;
    const QChar separator = CsvExport::separatorFor(decimal);
    QVERIFY2(CsvExport::write(*m_grid, path, separator, &error), qPrintable(error));
    const QByteArray bytes = readAll(path);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 4);  // header, two records, empty after the last line end
    QCOMPARE(lines.at(0), QStringList({"No.", "DateTime", "Voltage Setting", "Current Setting", "Meas. Item",
                                       "Actual Value", "Max", "Min", "Delay(S)", "Pass"})
                              .join(separator));
    QCOMPARE(lines.at(1), line);
    QVERIFY(!bytes.contains("77700"));
}

void TestGridExports::csvQuotesFieldsThatNeedIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "Pass" << "Pass";
    QTest::newRow("separator") << "a,b" << "\"a,b\"";
    QTest::newRow("quote doubled") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
    QTest::newRow("line break") << "a\nb" << "\"a\nb\"";
    QTest::newRow("leading blank kept") << " V" << "\" V\"";
}

void TestGridExports::csvQuotesFieldsThatNeedIt()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(CsvExport::field(text, QLatin1Char(',')), field);
}

void TestGridExports::unwritableFolderFailsWithAReason()
{
    const QString path = m_dir->filePath(QStringLiteral("missing/folder/AutoTest"));
    QString error;
    QVERIFY(!XlsxExport::write(*m_grid, path + QStringLiteral(".xls"), QStringLiteral("AutoTest Record"), &error));
    QVERIFY(!error.isEmpty());
    error.clear();
    QVERIFY(!RtfExport::write(*m_grid, path + QStringLiteral(".doc"), QStringLiteral("AutoTest Record"), &error));
    QVERIFY(!error.isEmpty());
    error.clear();
    QVERIFY(!CsvExport::write(*m_grid, path + QStringLiteral(".csv"), QLatin1Char(','), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(TestGridExports)
#include "tst_GridExports.moc"
