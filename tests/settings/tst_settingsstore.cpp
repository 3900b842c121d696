#include "DecimalSeparators.h"
#include "Language.h"
#include "PlotHistorySettings.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"

#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace vd;

namespace {

// Bytes of a literal, embedded NULs included.
template <size_t N>
QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, int(N - 1));
}

QList<QByteArray> linesOf(const QByteArray& bytes)
{
    return bytes.split('\n');
}

// Lines of the keys the store writes; every other line is someone else's.
bool isOwnedKeyLine(const QByteArray& line)
{
    static const QList<QByteArray> owned = [] {
        QList<QByteArray> names{"CommPort", "CommBaud", "CommParity", "AutoDetectLanguage", "ManualLanguage",
                                "CV_DirectKey", "CV_PageUpDown", "CV_MouseScroll", "CV_MAX", "CC_DirectKey",
                                "CC_PageUpDown", "CC_MouseScroll", "CC_MAX", "PreSysDecimal", "VoltSweepStart",
                                "VoltSweepStop", "VoltSweepStep", "VoltSweepDelay"};
        for (int n = 1; n <= 10; ++n)
            names.append("HotKey" + QByteArray::number(n));
        for (QByteArray& n : names)
            n = n.toLower();
        return names;
    }();
    const int eq = int(line.indexOf('='));
    return eq > 0 && owned.contains(line.left(eq).trimmed().toLower());
}

// Every line of before that is not an owned key line is still in after, in
// the same order.
bool keepsForeignLines(const QByteArray& before, const QByteArray& after, QByteArray* missing)
{
    const QList<QByteArray> now = linesOf(after);
    qsizetype at = 0;
    for (const QByteArray& line : linesOf(before)) {
        if (isOwnedKeyLine(line))
            continue;
        while (at < now.size() && now.at(at) != line)
            ++at;
        if (at == now.size()) {
            *missing = line;
            return false;
        }
        ++at;
    }
    return true;
}

bool putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaultsWithoutFile();
    void systemParaRoundTrip();
    void freshFileKeyOrder();
    void numbersWrittenWithCommaSeparator();
    void numbersAcrossLocales_data();
    void numbersAcrossLocales();
    void integerAndFlagForms_data();
    void integerAndFlagForms();
    void numberForms_data();
    void numberForms();
    void readSysDecimalPara_data();
    void readSysDecimalPara();
    void writeSysDecimalPara();
    void hotKeyNormalisation_data();
    void hotKeyNormalisation();
    void hotKeysWrittenAsTheyAre();
    void voltageSweep();
    void longPortSurvives();
    void languageRuleFromFile_data();
    void languageRuleFromFile();
    void writeFailureReported();
    void snapshotSaveAndOpen();
    void snapshotOpenRefused_data();
    void snapshotOpenRefused();
    void snapshotOpenAcceptsForeignEncodings_data();
    void snapshotOpenAcceptsForeignEncodings();
    void snapshotSaveFailures();
    void snapshotFileName_data();
    void snapshotFileName();
    void defaultPaths();
    void fallbackFolderDecision_data();
    void fallbackFolderDecision();
    void fallbackStartsFromShippedSettings();
    void handWrittenFileSurvivesSaves();
    void damagedFiles_data();
    void damagedFiles();
    void plotHistoryBudget_data();
    void plotHistoryBudget();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestSettingsStore::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestSettingsStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("syscfg.ini"));
    DecimalSeparators::setSystem(QStringLiteral("."));
    DecimalSeparators::setRecorded(QStringLiteral("."));
}

void TestSettingsStore::cleanup()
{
    DecimalSeparators::setSystem(QStringLiteral("."));
    DecimalSeparators::setRecorded(QStringLiteral("."));
}

void TestSettingsStore::defaultsWithoutFile()
{
    SettingsStore store(m_path);
    store.ReadSysDecimalPara();
    DecimalSeparators::setSystem(QStringLiteral("."));
    store.ReadSystemPara();
    store.ReadHotKeyPara();
    store.ReadVoltageSweepPara();
    const SystemParaStru& s = store.system();
    QCOMPARE(s.CommPort, SettingsStore::defaultCommPort());
#ifdef Q_OS_LINUX
    QCOMPARE(s.CommPort, QStringLiteral("/dev/ttyUSB0"));
#endif
    QCOMPARE(s.CommBaud, 9600);
    QCOMPARE(int(s.CommParity), 0);
    QCOMPARE(s.AutoDetectLanguage, true);
    QCOMPARE(s.ManualLanguage, 0);
    QCOMPARE(s.CV_DirectKey, 0.01);
    QCOMPARE(s.CV_PageUpDown, 1.0);
    QCOMPARE(s.CV_MouseScroll, 0.01);
    QCOMPARE(s.CV_MAX, 120.0);
    QCOMPARE(s.CC_DirectKey, 0.01);
    QCOMPARE(s.CC_PageUpDown, 1.0);
    QCOMPARE(s.CC_MouseScroll, 0.01);
    QCOMPARE(s.CC_MAX, 30.0);
    QCOMPARE(s.VoltSweepStart, 1.0);
    QCOMPARE(s.VoltSweepStop, 10.0);
    QCOMPARE(s.VoltSweepStep, 1.0);
    QCOMPARE(s.VoltSweepDelay, 1.0);
    for (int n = 1; n <= 10; ++n)
        QCOMPARE(store.hotKeyText(n), QStringLiteral("0V/0A"));
    QCOMPARE(DecimalSeparators::recorded(), QStringLiteral("."));
    QVERIFY(!QFile::exists(m_path));  // reading never creates the file
}

void TestSettingsStore::systemParaRoundTrip()
{
    SettingsStore store(m_path);
    SystemParaStru& s = store.system();
    s.CommPort = QStringLiteral("COM7 (USB)");
    s.CommBaud = 115200;
    s.CommParity = 2;
    s.AutoDetectLanguage = false;
    s.ManualLanguage = 1;
    s.CV_DirectKey = 0.005;
    s.CV_PageUpDown = 2.5;
    s.CV_MouseScroll = 0.1;
    s.CV_MAX = 32.5;
    s.CC_DirectKey = 0.001;
    s.CC_PageUpDown = 0.5;
    s.CC_MouseScroll = 0.02;
    s.CC_MAX = 3.25;
    s.ModelVoltageLimit = 99;
    QVERIFY2(store.WriteSystemPara(), qPrintable(store.lastError()));

    SettingsStore again(m_path);
    again.ReadSystemPara();
    const SystemParaStru& r = again.system();
    QCOMPARE(r.CommPort, s.CommPort);
    QCOMPARE(r.CommBaud, s.CommBaud);
    QCOMPARE(r.CommParity, s.CommParity);
    QCOMPARE(r.AutoDetectLanguage, s.AutoDetectLanguage);
    QCOMPARE(r.ManualLanguage, s.ManualLanguage);
    QCOMPARE(r.CV_DirectKey, s.CV_DirectKey);
    QCOMPARE(r.CV_PageUpDown, s.CV_PageUpDown);
    QCOMPARE(r.CV_MouseScroll, s.CV_MouseScroll);
    QCOMPARE(r.CV_MAX, s.CV_MAX);
    QCOMPARE(r.CC_DirectKey, s.CC_DirectKey);
    QCOMPARE(r.CC_PageUpDown, s.CC_PageUpDown);
    QCOMPARE(r.CC_MouseScroll, s.CC_MouseScroll);
    QCOMPARE(r.CC_MAX, s.CC_MAX);
    QCOMPARE(r.ModelVoltageLimit, 0.0);  // never stored
    QVERIFY(!fileBytes(m_path).contains("Model"));
}

void TestSettingsStore::freshFileKeyOrder()
{
    SettingsStore store(m_path);
    QVERIFY(store.WriteSystemPara());
    QVERIFY(store.WriteSysDecimalPara());
    QCOMPARE(fileBytes(m_path),
             QByteArray("[SystemPara]\nCommPort=" + SettingsStore::defaultCommPort().toUtf8()
                        + "\nCommBaud=9600\nCommParity=0\nAutoDetectLanguage=1\nManualLanguage=0\n"
                          "CV_DirectKey=0.01\nCV_PageUpDown=1\nCV_MouseScroll=0.01\nCV_MAX=120\n"
                          "CC_DirectKey=0.01\nCC_PageUpDown=1\nCC_MouseScroll=0.01\nCC_MAX=30\nPreSysDecimal=.\n"));

    // A second write updates in place: same order, stale keys kept.
    QVERIFY(putFile(m_path, fileBytes(m_path) + "StaleKey=keep me\n[ProgramPara]\nRow200=x\n"));
    store.system().CV_MAX = 60;
    QVERIFY(store.WriteSystemPara());
    const QByteArray after = fileBytes(m_path);
    QVERIFY(after.contains("\nCV_MAX=60\nCC_DirectKey"));
    QVERIFY(after.endsWith("PreSysDecimal=.\nStaleKey=keep me\n[ProgramPara]\nRow200=x\n"));
}

void TestSettingsStore::numbersWrittenWithCommaSeparator()
{
    DecimalSeparators::setSystem(QStringLiteral(","));
    DecimalSeparators::setRecorded(QStringLiteral(","));
    SettingsStore store(m_path);
    store.system().CV_MAX = 30.5;
    QVERIFY(store.WriteSystemPara());
    QVERIFY(store.WriteSysDecimalPara());
    const QByteArray bytes = fileBytes(m_path);
    QVERIFY(bytes.contains("\nCV_MAX=30,5\n"));
    QVERIFY(bytes.contains("\nCV_DirectKey=0,01\n"));
    QVERIFY(bytes.contains("\nPreSysDecimal=,\n"));

    // The same file read where the point is the separator.
    SettingsStore elsewhere(m_path);
    elsewhere.ReadSysDecimalPara();
    QCOMPARE(DecimalSeparators::recorded(), QStringLiteral(","));
    DecimalSeparators::setSystem(QStringLiteral("."));
    elsewhere.ReadSystemPara();
    QCOMPARE(elsewhere.system().CV_MAX, 30.5);
    QCOMPARE(elsewhere.system().CV_DirectKey, 0.01);
}

void TestSettingsStore::numbersAcrossLocales_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("reader");
    const char* pairs[][2] = {{"de_DE", "en_US"}, {"en_US", "de_DE"}, {"fr_FR", "zh_CN"}, {"zh_CN", "ru_RU"},
                              {"pt_BR", "pt_BR"}, {"en_US", "zh_CN"}};
    for (const auto& p : pairs)
        QTest::addRow("written under %s, read under %s", p[0], p[1]) << QString::fromLatin1(p[0]) << QString::fromLatin1(p[1]);
}

void TestSettingsStore::numbersAcrossLocales()
{
    QFETCH(QString, writer);
    QFETCH(QString, reader);
    DecimalSeparators::setSystem(DecimalSeparators::fromLocale(QLocale(writer)));
    {
        SettingsStore store(m_path);
        store.system().CV_MAX = 30.5;
        store.system().CC_DirectKey = 0.001;
        // Hot key texts hold numbers as the operator's locale writes them.
        const QString sep = DecimalSeparators::system();
        store.setHotKeyText(1, QStringLiteral("12") + sep + QStringLiteral("5V/1") + sep + QStringLiteral("25A"));
        QVERIFY(store.WriteSystemPara());
        QVERIFY(store.WriteHotKeyPara());
        QVERIFY(store.WriteVoltageSweepPara(2.5, 12.75, 0.25, 1.5));
        QVERIFY(store.WriteSysDecimalPara());
    }
    SettingsStore store(m_path);
    store.ReadSysDecimalPara();
    QCOMPARE(DecimalSeparators::recorded(), DecimalSeparators::fromLocale(QLocale(writer)));
    DecimalSeparators::setSystem(DecimalSeparators::fromLocale(QLocale(reader)));
    store.ReadSystemPara();
    store.ReadHotKeyPara();
    store.ReadVoltageSweepPara();
    QCOMPARE(store.system().CV_MAX, 30.5);
    QCOMPARE(store.system().CC_DirectKey, 0.001);
    QCOMPARE(store.system().CC_MAX, 30.0);
    QCOMPARE(store.system().VoltSweepStart, 2.5);
    QCOMPARE(store.system().VoltSweepStop, 12.75);
    QCOMPARE(store.system().VoltSweepStep, 0.25);
    QCOMPARE(store.system().VoltSweepDelay, 1.5);
    const QString sep = DecimalSeparators::system();
    QCOMPARE(store.hotKeyText(1), QStringLiteral("12") + sep + QStringLiteral("5V/1") + sep + QStringLiteral("25A"));
}

void TestSettingsStore::plotHistoryBudget_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("megabytes");
    QTest::newRow("no section") << QByteArray("[SystemPara]\nCommBaud=9600\n") << qint64(256);
    QTest::newRow("set") << QByteArray("[PlotHistory]\nMemoryBudgetMB=1024\n") << qint64(1024);
    QTest::newRow("other keys only") << QByteArray("[PlotHistory]\nColour=red\n") << qint64(256);
    QTest::newRow("not a number") << QByteArray("[PlotHistory]\nMemoryBudgetMB=lots\n") << qint64(256);
    QTest::newRow("zero") << QByteArray("[PlotHistory]\nMemoryBudgetMB=0\n") << qint64(256);
    QTest::newRow("negative") << QByteArray("[PlotHistory]\nMemoryBudgetMB=-5\n") << qint64(256);
    QTest::newRow("too small to work") << QByteArray("[PlotHistory]\nMemoryBudgetMB=2\n") << qint64(16);
}

void TestSettingsStore::plotHistoryBudget()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, megabytes);
    QVERIFY(putFile(m_path, text));
    SettingsStore store(m_path);
    QCOMPARE(PlotHistorySettings::budgetBytes(store.iniFile()), megabytes << 20);
}

void TestSettingsStore::integerAndFlagForms_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<bool>("autoDetect");
    QTest::addColumn<int>("manual");
    QTest::newRow("plain") << QByteArray("CommBaud=4800\nCommParity=1\nAutoDetectLanguage=0\nManualLanguage=1\n")
                           << 4800 << 1 << false << 1;
    QTest::newRow("parity stored as 8 bits") << QByteArray("CommParity=258\n") << 9600 << 2 << true << 0;
    QTest::newRow("not a number reads 0")
        << QByteArray("CommBaud=fast\nAutoDetectLanguage=yes\nManualLanguage=en\n") << 0 << 0 << false << 0;
    QTest::newRow("leading integer") << QByteArray("CommBaud=19200bps\nAutoDetectLanguage=2\n") << 19200 << 0 << true
                                     << 0;
    QTest::newRow("empty values give defaults") << QByteArray("CommBaud=\nAutoDetectLanguage=\n") << 9600 << 0 << true
                                                << 0;
}

void TestSettingsStore::integerAndFlagForms()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(bool, autoDetect);
    QFETCH(int, manual);
    QVERIFY(putFile(m_path, "[SystemPara]\n" + lines));
    SettingsStore store(m_path);
    store.ReadSystemPara();
    QCOMPARE(store.system().CommBaud, baud);
    QCOMPARE(int(store.system().CommParity), parity);
    QCOMPARE(store.system().AutoDetectLanguage, autoDetect);
    QCOMPARE(store.system().ManualLanguage, manual);
}

void TestSettingsStore::numberForms_data()
{
    QTest::addColumn<QByteArray>("preSysDecimal");  // null: key absent
    QTest::addColumn<QString>("system");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<double>("expected");
    const QString dot = QStringLiteral(".");
    const QString comma = QStringLiteral(",");
    QTest::newRow("written with comma, read under point") << QByteArray(",") << dot << QByteArray("30,5") << 30.5;
    QTest::newRow("written with point, read under comma") << QByteArray(".") << comma << QByteArray("12.5") << 12.5;
    QTest::newRow("no record, same separator") << QByteArray() << dot << QByteArray("12.5") << 12.5;
    QTest::newRow("empty record means point") << QByteArray("") << comma << QByteArray("12.5") << 12.5;
    QTest::newRow("trailing unit dropped") << QByteArray(".") << dot << QByteArray("0.01V") << 0.01;
    QTest::newRow("letters read as 0") << QByteArray(".") << dot << QByteArray("abc") << 0.0;
    QTest::newRow("empty reads as 0") << QByteArray(".") << dot << QByteArray("") << 0.0;
    QTest::newRow("exponent form") << QByteArray(".") << dot << QByteArray("1.5E2") << 150.0;
}

void TestSettingsStore::numberForms()
{
    QFETCH(QByteArray, preSysDecimal);
    QFETCH(QString, system);
    QFETCH(QByteArray, value);
    QFETCH(double, expected);
    QByteArray file("[SystemPara]\nCV_MAX=" + value + "\n");
    if (!preSysDecimal.isNull())
        file += "PreSysDecimal=" + preSysDecimal + "\n";
    QVERIFY(putFile(m_path, file));
    SettingsStore store(m_path);
    store.ReadSysDecimalPara();
    DecimalSeparators::setSystem(system);
    store.ReadSystemPara();
    QCOMPARE(store.system().CV_MAX, expected);
}

void TestSettingsStore::readSysDecimalPara_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("recorded");
    QTest::newRow("no file") << QByteArray() << ".";
    QTest::newRow("comma") << QByteArray("[SystemPara]\nPreSysDecimal=,\n") << ",";
    QTest::newRow("empty value") << QByteArray("[SystemPara]\nPreSysDecimal=\n") << ".";
    QTest::newRow("key absent") << QByteArray("[SystemPara]\nCommBaud=1\n") << ".";
    QTest::newRow("damaged: a digit") << QByteArray("[SystemPara]\nPreSysDecimal=5\n") << ".";
    QTest::newRow("damaged: a sign") << QByteArray("[SystemPara]\nPreSysDecimal=-\n") << ".";
    QTest::newRow("damaged: long text") << QByteArray("[SystemPara]\nPreSysDecimal=comma\n") << ".";
    QTest::newRow("only point and comma count: two characters")
        << QByteArray("[SystemPara]\nPreSysDecimal=,,\n") << ".";
    QTest::newRow("only point and comma count: semicolon") << QByteArray("[SystemPara]\nPreSysDecimal=;\n") << ".";
    QTest::newRow("blanks around a comma") << QByteArray("[SystemPara]\nPreSysDecimal= , \n") << ",";
}

void TestSettingsStore::readSysDecimalPara()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, recorded);
    if (!file.isNull())
        QVERIFY(putFile(m_path, file));
    DecimalSeparators::setSystem(QStringLiteral("x"));
    SettingsStore store(m_path);
    store.ReadSysDecimalPara();
    QCOMPARE(DecimalSeparators::recorded(), recorded);
    QCOMPARE(DecimalSeparators::system(), DecimalSeparators::fromLocale(QLocale()));
}

void TestSettingsStore::writeSysDecimalPara()
{
    QVERIFY(putFile(m_path, "[SystemPara]\r\nPreSysDecimal=,\r\nCommBaud=4800\r\n"));
    DecimalSeparators::setSystem(QStringLiteral("."));
    SettingsStore store(m_path);
    QVERIFY(store.WriteSysDecimalPara());
    QCOMPARE(fileBytes(m_path), QByteArray("[SystemPara]\r\nPreSysDecimal=.\r\nCommBaud=4800\r\n"));
}

void TestSettingsStore::hotKeyNormalisation_data()
{
    QTest::addColumn<QByteArray>("preSysDecimal");
    QTest::addColumn<QByteArray>("stored");  // null: key absent
    QTest::addColumn<QString>("expected");
    const QByteArray dot(".");
    QTest::newRow("trailing zeros dropped") << dot << QByteArray("12.50V/1.2A") << "12.5V/1.2A";
    QTest::newRow("plain number") << dot << QByteArray("5") << "5V/0A";
    QTest::newRow("no digits") << dot << QByteArray("abc") << "0V/0A";
    QTest::newRow("missing key") << dot << QByteArray() << "0V/0A";
    QTest::newRow("three decimals") << dot << QByteArray("7.50V/0.300A") << "7.5V/0.3A";
    QTest::newRow("voltage missing") << dot << QByteArray("/2A") << "0V/2A";
    QTest::newRow("extra field ignored") << dot << QByteArray("1.5V/2A/9V") << "1.5V/2A";
    QTest::newRow("empty value") << dot << QByteArray("") << "0V/0A";
    QTest::newRow("written under comma") << QByteArray(",") << QByteArray("12,5V/1,25A") << "12.5V/1.25A";
}

void TestSettingsStore::hotKeyNormalisation()
{
    QFETCH(QByteArray, preSysDecimal);
    QFETCH(QByteArray, stored);
    QFETCH(QString, expected);
    QByteArray file("[SystemPara]\nPreSysDecimal=" + preSysDecimal + "\n[HotKeyPara]\nHotKey1=1V/1A\n");
    if (!stored.isNull())
        file += "HotKey3=" + stored + "\n";
    QVERIFY(putFile(m_path, file));
    SettingsStore store(m_path);
    store.ReadSysDecimalPara();
    DecimalSeparators::setSystem(QStringLiteral("."));
    store.ReadHotKeyPara();
    QCOMPARE(store.hotKeyText(3), expected);
    QCOMPARE(store.hotKeyText(1), QStringLiteral("1V/1A"));
    QCOMPARE(store.hotKeyText(10), QStringLiteral("0V/0A"));
    QCOMPARE(store.hotKeyText(0), QString());
    QCOMPARE(store.hotKeyText(11), QString());
}

void TestSettingsStore::hotKeysWrittenAsTheyAre()
{
    SettingsStore store(m_path);
    store.setHotKeyText(2, QStringLiteral("12.50V/1.2A"));
    store.setHotKeyText(10, QString(300, QLatin1Char('9')));
    store.setHotKeyText(11, QStringLiteral("ignored"));
    QVERIFY(store.WriteHotKeyPara());
    const QByteArray bytes = fileBytes(m_path);
    QVERIFY(bytes.startsWith("[HotKeyPara]\nHotKey1=0V/0A\nHotKey2=12.50V/1.2A\nHotKey3=0V/0A\n"));
    QVERIFY(bytes.endsWith("HotKey10=" + QByteArray(255, '9') + "\n"));
    QVERIFY(!bytes.contains("ignored"));
}

void TestSettingsStore::voltageSweep()
{
    SettingsStore store(m_path);
    QVERIFY(store.WriteVoltageSweepPara(2.5, 20, 0.5, 0.25));
    QCOMPARE(fileBytes(m_path),
             QByteArray("[VoltSweepPara]\nVoltSweepStart=2.5\nVoltSweepStop=20\nVoltSweepStep=0.5\nVoltSweepDelay=0.25\n"));
    SettingsStore again(m_path);
    again.ReadVoltageSweepPara();
    QCOMPARE(again.system().VoltSweepStart, 2.5);
    QCOMPARE(again.system().VoltSweepStop, 20.0);
    QCOMPARE(again.system().VoltSweepStep, 0.5);
    QCOMPARE(again.system().VoltSweepDelay, 0.25);
}

void TestSettingsStore::longPortSurvives()
{
    const QString port = QStringLiteral("/dev/serial/by-id/usb-Silicon_Labs_CP2102N_USB_to_UART_Bridge_Controller_"
                                        "7c1f2d3a4b5c6d7e8f9a0b1c2d3e4f5a-if00-port0");
    QVERIFY(port.size() > 29);
    SettingsStore store(m_path);
    store.system().CommPort = port;
    QVERIFY(store.WriteSystemPara());
    SettingsStore again(m_path);
    again.ReadSystemPara();
    QCOMPARE(again.system().CommPort, port);

    store.system().CommPort = QString(300, QLatin1Char('p'));
    QVERIFY(store.WriteSystemPara());
    again.ReadSystemPara();
    QCOMPARE(again.system().CommPort, QString(255, QLatin1Char('p')));
}

void TestSettingsStore::languageRuleFromFile_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("language");
    const int fromLocale = LanguageFromRule(true, 0, SystemLocaleLanguageId());
    QTest::newRow("no keys: follows the locale") << QByteArray() << fromLocale;
    QTest::newRow("manual Chinese") << QByteArray("AutoDetectLanguage=0\nManualLanguage=0\n") << 0;
    QTest::newRow("manual English") << QByteArray("AutoDetectLanguage=0\nManualLanguage=1\n") << 1;
    QTest::newRow("manual other value is English") << QByteArray("AutoDetectLanguage=0\nManualLanguage=3\n") << 1;
    QTest::newRow("auto ignores manual") << QByteArray("AutoDetectLanguage=1\nManualLanguage=1\n") << fromLocale;
}

void TestSettingsStore::languageRuleFromFile()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, language);
    QVERIFY(putFile(m_path, "[SystemPara]\n" + lines));
    SettingsStore store(m_path);
    QCOMPARE(int(store.GetSysLanguage()), language);
}

void TestSettingsStore::writeFailureReported()
{
    const QByteArray before("[SystemPara]\nCommPort=COM2\n");
    QVERIFY(putFile(m_path, before));
    QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    SettingsStore store(m_path);
    QVERIFY(!store.WriteSystemPara());
    QVERIFY(!store.lastError().isEmpty());
    QVERIFY(!store.WriteHotKeyPara());
    QVERIFY(!store.WriteVoltageSweepPara(1, 2, 3, 4));
    QVERIFY(!store.WriteSysDecimalPara());
    QCOMPARE(fileBytes(m_path), before);
    store.ReadSystemPara();
    QCOMPARE(store.system().CommPort, QStringLiteral("COM2"));
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestSettingsStore::snapshotSaveAndOpen()
{
    const QString par = m_dir->filePath(QStringLiteral("bench A.Par"));
    SettingsStore store(m_path);
    store.system().CV_MAX = 60;
    store.setHotKeyText(1, QStringLiteral("5V/1A"));
    QVERIFY(store.WriteSystemPara());
    QVERIFY(store.WriteHotKeyPara());
    QVERIFY(store.WriteVoltageSweepPara(3, 9, 1.5, 2));
    QVERIFY(store.WriteSysDecimalPara());
    QVERIFY(putFile(par, "old snapshot, replaced without asking"));
    QString error;
    QVERIFY2(store.saveSnapshot(par, &error), qPrintable(error));
    const QByteArray saved = fileBytes(m_path);
    QCOMPARE(fileBytes(par), saved);

    store.system().CV_MAX = 15;
    store.setHotKeyText(1, QStringLiteral("1V/1A"));
    QVERIFY(store.WriteSystemPara());
    QVERIFY(store.WriteHotKeyPara());
    QVERIFY(store.WriteVoltageSweepPara(0, 1, 1, 1));
    store.ReadSystemPara();  // the parsed copy is now the changed file
    QVERIFY(fileBytes(m_path) != saved);

    QVERIFY2(store.openSnapshot(par, &error), qPrintable(error));
    QCOMPARE(fileBytes(m_path), saved);
    store.ReadSystemPara();
    store.ReadHotKeyPara();
    store.ReadVoltageSweepPara();
    QCOMPARE(store.system().CV_MAX, 60.0);
    QCOMPARE(store.hotKeyText(1), QStringLiteral("5V/1A"));
    QCOMPARE(store.system().VoltSweepStep, 1.5);

    // Opening the settings file itself changes nothing.
    QVERIFY(store.openSnapshot(m_path, &error));
    QCOMPARE(fileBytes(m_path), saved);
}

void TestSettingsStore::snapshotOpenRefused_data()
{
    QTest::addColumn<QByteArray>("content");  // null: the file does not exist
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("binary junk") << QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR[SystemPara]\n", 29);
    QTest::newRow("text with NUL bytes") << QByteArray("[SystemPara]\nCommPort=COM1\n\x00\x00", 29);
    QTest::newRow("plain text without sections") << QByteArray("Dear operator,\nthis is a letter.\n");
    QTest::newRow("INI of another program") << QByteArray("[Desktop Entry]\nName=Editor\n");
    QTest::newRow("header without closing bracket") << QByteArray("[SystemPara\nCommPort=COM1\n");
    QTest::newRow("a folder") << QByteArray("folder");
}

void TestSettingsStore::snapshotOpenRefused()
{
    QFETCH(QByteArray, content);
    const QByteArray before("[SystemPara]\nCommPort=COM2\n");
    QVERIFY(putFile(m_path, before));
    const QString par = m_dir->filePath(QStringLiteral("other.Par"));
    if (content == "folder")
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("other.Par")));
    else if (!content.isNull())
        QVERIFY(putFile(par, content));
    SettingsStore store(m_path);
    QString error;
    QVERIFY(!store.openSnapshot(par, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(error.contains(QDir::toNativeSeparators(par)));
    QCOMPARE(store.lastError(), error);
    QCOMPARE(fileBytes(m_path), before);
    store.ReadSystemPara();
    QCOMPARE(store.system().CommPort, QStringLiteral("COM2"));
}

void TestSettingsStore::snapshotOpenAcceptsForeignEncodings_data()
{
    QTest::addColumn<QByteArray>("content");
    QStringEncoder gb("GB18030");
    QTest::newRow("GB18030 with CRLF") << QByteArray(gb.encode(QStringLiteral("[TestPara]\r\nName=电源\r\n")));
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF[systempara]\nCommPort=COM5\n");
    QTest::newRow("only a list section") << QByteArray("[ProgramPara]\nAreaMode=1\n");
}

void TestSettingsStore::snapshotOpenAcceptsForeignEncodings()
{
    QFETCH(QByteArray, content);
    const QString par = m_dir->filePath(QStringLiteral("foreign.Par"));
    QVERIFY(putFile(par, content));
    SettingsStore store(m_path);
    QString error;
    QVERIFY2(store.openSnapshot(par, &error), qPrintable(error));
    QCOMPARE(fileBytes(m_path), content);
}

void TestSettingsStore::snapshotFileName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension gets .Par") << "/data/bench" << "/data/bench.Par";
    QTest::newRow("dot in a folder name only") << "/data/v1.2/bench" << "/data/v1.2/bench.Par";
    QTest::newRow("trailing dot") << "/data/bench." << "/data/bench.Par";
    QTest::newRow("already .Par") << "/data/bench.Par" << "/data/bench.Par";
    QTest::newRow("lower-case extension kept") << "/data/bench.par" << "/data/bench.par";
    QTest::newRow("another extension kept") << "/data/bench.ini" << "/data/bench.ini";
}

void TestSettingsStore::snapshotFileName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QCOMPARE(SettingsStore::snapshotFileName(chosen), saved);
}

void TestSettingsStore::snapshotSaveFailures()
{
    SettingsStore store(m_path);
    QString error;
    QVERIFY(!store.saveSnapshot(m_dir->filePath(QStringLiteral("a.Par")), &error));  // no settings file yet
    QVERIFY(!error.isEmpty());
    QVERIFY(store.WriteSystemPara());
    error.clear();
    QVERIFY(!store.saveSnapshot(m_dir->filePath(QStringLiteral("no/such/folder/a.Par")), &error));
    QVERIFY(!error.isEmpty());
    const QString readOnly = m_dir->filePath(QStringLiteral("locked.Par"));
    QVERIFY(putFile(readOnly, "keep"));
    QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
    error.clear();
    QVERIFY(!store.saveSnapshot(readOnly, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(fileBytes(readOnly), QByteArray("keep"));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestSettingsStore::defaultPaths()
{
    const QString path = SettingsStore::defaultSettingsFilePath();
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("syscfg.ini"));
    SettingsStore store(path);
    if (QFileInfo(QCoreApplication::applicationDirPath()).isWritable()) {
        QCOMPARE(QFileInfo(path).absolutePath(), QCoreApplication::applicationDirPath());
        QVERIFY(!store.usingFallbackFolder());
    } else {
        QVERIFY(store.usingFallbackFolder());
    }
    QVERIFY(!QFile::exists(path) || QFileInfo(path).isFile());

    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    SettingsStore inFallback(QDir(fallback).filePath(QStringLiteral("syscfg.ini")));
    QVERIFY(inFallback.usingFallbackFolder());
    QVERIFY(!SettingsStore(m_path).usingFallbackFolder());
}

void TestSettingsStore::fallbackFolderDecision_data()
{
    QTest::addColumn<bool>("exeWritable");
    QTest::addColumn<bool>("haveFallback");
    QTest::addColumn<bool>("inFallback");
    QTest::newRow("writable executable folder") << true << true << false;
    QTest::newRow("read-only executable folder") << false << true << true;
    QTest::newRow("read-only executable folder, no user data folder") << false << false << false;
}

void TestSettingsStore::fallbackFolderDecision()
{
    QFETCH(bool, exeWritable);
    QFETCH(bool, haveFallback);
    QFETCH(bool, inFallback);
    const QString exe = m_dir->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(exe));
    const QString fallback = haveFallback ? m_dir->filePath(QStringLiteral("home/.local/share/voltdeck")) : QString();
    const QString path = SettingsStore::chooseSettingsFilePath(exe, exeWritable, fallback);
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("syscfg.ini"));
    QCOMPARE(QFileInfo(path).absolutePath(), inFallback ? fallback : exe);
    if (haveFallback)
        QCOMPARE(QFileInfo(fallback).isDir(), inFallback);  // created only when chosen

    // The settings work where the decision put them.
    SettingsStore store(path);
    store.system().CommBaud = 4800;
    QVERIFY2(store.WriteSystemPara(), qPrintable(store.lastError()));
    SettingsStore again(path);
    again.ReadSystemPara();
    QCOMPARE(again.system().CommBaud, 4800);

    // In the user data folder the store says so (the status bar shows it).
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCOMPARE(SettingsStore(SettingsStore::chooseSettingsFilePath(exe, exeWritable, userData)).usingFallbackFolder(),
             !exeWritable);
}

void TestSettingsStore::fallbackStartsFromShippedSettings()
{
    const QString exe = m_dir->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(exe));
    QFile shipped(QDir(exe).filePath(QStringLiteral("syscfg.ini")));
    QVERIFY(shipped.open(QIODevice::WriteOnly));
    shipped.write("[SystemPara]\nCommBaud=19200\n");
    shipped.close();
    const QString fallback = m_dir->filePath(QStringLiteral("data"));

    const QString path = SettingsStore::chooseSettingsFilePath(exe, false, fallback);
    SettingsStore store(path);
    store.ReadSystemPara();
    QCOMPARE(store.system().CommBaud, 19200);

    // Later starts keep the operator's own copy, not the shipped one.
    store.system().CommBaud = 4800;
    QVERIFY(store.WriteSystemPara());
    SettingsStore again(SettingsStore::chooseSettingsFilePath(exe, false, fallback));
    again.ReadSystemPara();
    QCOMPARE(again.system().CommBaud, 4800);
}

void TestSettingsStore::handWrittenFileSurvivesSaves()
{
    const QByteArray before = QByteArray("\xEF\xBB\xBF; bench 3, edited by hand\r\n"
                                         "[SystemPara]\r\n"
                                         "commport = COM4 (USB)\r\n"
                                         "CommBaud=19200\r\n"
                                         "OldOption=1\r\n"
                                         "CV_MAX=30,5\r\n"
                                         "PreSysDecimal=,\r\n"
                                         "\r\n"
                                         "[Calibration]\r\n"
                                         "Offset = 0.0012 ; trimmed by hand\r\n"
                                         "\r\n"
                                         "[HotKeyPara]\r\n"
                                         "HotKey1=12.50V/1.2A\r\n"
                                         "HotKey12=99V/9A\r\n"
                                         "\r\n"
                                         "[ProgramPara]\r\n"
                                         "Row199Volt=5\r\n"
                                         "[TestPara]\r\n")
        + QStringLiteral("Name=电源测试\r\n").toUtf8();
    QVERIFY(putFile(m_path, before));

    // Start-up reads, then every save the program makes.
    SettingsStore store(m_path);
    store.ReadSysDecimalPara();
    DecimalSeparators::setSystem(QStringLiteral("."));
    store.ReadSystemPara();
    store.ReadHotKeyPara();
    store.ReadVoltageSweepPara();
    QCOMPARE(store.system().CommPort, QStringLiteral("COM4 (USB)"));
    QCOMPARE(store.system().CV_MAX, 30.5);
    QVERIFY(store.WriteSystemPara());
    QVERIFY(store.WriteHotKeyPara());
    QVERIFY(store.WriteVoltageSweepPara(1, 10, 1, 1));
    QVERIFY(store.WriteSysDecimalPara());

    QByteArray hotKeys;
    for (int n = 2; n <= 10; ++n)
        hotKeys += "HotKey" + QByteArray::number(n) + "=0V/0A\r\n";
    const QByteArray expected = QByteArray("\xEF\xBB\xBF; bench 3, edited by hand\r\n"
                                           "[SystemPara]\r\n"
                                           "commport=COM4 (USB)\r\n"
                                           "CommBaud=19200\r\n"
                                           "OldOption=1\r\n"
                                           "CV_MAX=30.5\r\n"
                                           "PreSysDecimal=.\r\n"
                                           "CommParity=0\r\n"
                                           "AutoDetectLanguage=1\r\n"
                                           "ManualLanguage=0\r\n"
                                           "CV_DirectKey=0.01\r\n"
                                           "CV_PageUpDown=1\r\n"
                                           "CV_MouseScroll=0.01\r\n"
                                           "CC_DirectKey=0.01\r\n"
                                           "CC_PageUpDown=1\r\n"
                                           "CC_MouseScroll=0.01\r\n"
                                           "CC_MAX=30\r\n"
                                           "\r\n"
                                           "[Calibration]\r\n"
                                           "Offset = 0.0012 ; trimmed by hand\r\n"
                                           "\r\n"
                                           "[HotKeyPara]\r\n"
                                           "HotKey1=12.5V/1.2A\r\n"
                                           "HotKey12=99V/9A\r\n")
        + hotKeys
        + QByteArray("\r\n"
                     "[ProgramPara]\r\n"
                     "Row199Volt=5\r\n"
                     "[TestPara]\r\n")
        + QStringLiteral("Name=电源测试\r\n").toUtf8()
        + QByteArray("[VoltSweepPara]\r\n"
                     "VoltSweepStart=1\r\n"
                     "VoltSweepStop=10\r\n"
                     "VoltSweepStep=1\r\n"
                     "VoltSweepDelay=1\r\n");
    QCOMPARE(fileBytes(m_path), expected);
}

void TestSettingsStore::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("commPort");
    QTest::addColumn<double>("cvMax");
    QTest::addColumn<QString>("hotKey1");
    const QString port = SettingsStore::defaultCommPort();
    const QString hot = QStringLiteral("0V/0A");
    QStringEncoder gb("GB18030");

    QTest::newRow("binary junk") << raw("\x7f" "ELF\x02\x01\x00\x00\xff\xfe[\x00\n\x80]=\x01\n") << port
                                 << 120.0 << hot;
    QTest::newRow("junk around a readable section")
        << raw("\x00\xff\xfe\x01\n[SystemPara]\nCV_MAX=60\n\x89PNG\x1a\x00\n") << port << 60.0 << hot;
    QTest::newRow("header without closing bracket")
        << QByteArray("[SystemPara\nCommPort=COM4\nCV_MAX=60\n[HotKeyPara]\nHotKey1=5V/1A\n") << port << 120.0
        << "5V/1A";
    QTest::newRow("duplicate sections and keys")
        << QByteArray("[SystemPara]\nCommPort=COM4\ncommport=COM5\n[HotKeyPara]\nHotKey1=5V/1A\n"
                      "[SystemPara]\nCommPort=COM6\nCV_MAX=60\n[HOTKEYPARA]\nHotKey1=6V/1A\n")
        << "COM4" << 120.0 << "5V/1A";
    QTest::newRow("CRLF endings") << QByteArray("[SystemPara]\r\nCommPort=COM4\r\nCV_MAX=60\r\n") << "COM4" << 60.0
                                  << hot;
    QTest::newRow("UTF-8 BOM, LF endings") << QByteArray("\xEF\xBB\xBF[SystemPara]\nCommPort=COM4\n") << "COM4"
                                            << 120.0 << hot;
    QTest::newRow("GB18030 text")
        << QByteArray(gb.encode(QStringLiteral("[TestPara]\r\nName=电源测试方案\r\n[SystemPara]\r\nCommPort=COM4\r\n")))
        << "COM4" << 120.0 << hot;
    QTest::newRow("numbers that do not convert")
        << QByteArray("[SystemPara]\nCV_MAX=lots\nCommBaud=fast\n[HotKeyPara]\nHotKey1=V/A\n") << port << 0.0 << hot;
}

void TestSettingsStore::damagedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, commPort);
    QFETCH(double, cvMax);
    QFETCH(QString, hotKey1);
    QVERIFY(putFile(m_path, file));

    SettingsStore store(m_path);
    store.ReadSysDecimalPara();
    DecimalSeparators::setSystem(QStringLiteral("."));
    store.GetSysLanguage();
    store.ReadSystemPara();
    store.ReadHotKeyPara();
    store.ReadVoltageSweepPara();
    QCOMPARE(store.system().CommPort, commPort);
    QCOMPARE(store.system().CV_MAX, cvMax);
    QCOMPARE(store.hotKeyText(1), hotKey1);

    store.system().CommBaud = 4800;
    store.setHotKeyText(2, QStringLiteral("2V/2A"));
    QVERIFY2(store.WriteSystemPara(), qPrintable(store.lastError()));
    QVERIFY2(store.WriteHotKeyPara(), qPrintable(store.lastError()));
    QVERIFY2(store.WriteVoltageSweepPara(2, 20, 2, 2), qPrintable(store.lastError()));
    QVERIFY2(store.WriteSysDecimalPara(), qPrintable(store.lastError()));
    QByteArray missing;
    QVERIFY2(keepsForeignLines(file, fileBytes(m_path), &missing), missing.toHex().constData());

    SettingsStore again(m_path);
    again.ReadSystemPara();
    again.ReadHotKeyPara();
    again.ReadVoltageSweepPara();
    QCOMPARE(again.system().CommBaud, 4800);
    QCOMPARE(again.system().CommPort, commPort);
    QCOMPARE(again.hotKeyText(2), QStringLiteral("2V/2A"));
    QCOMPARE(again.system().VoltSweepStop, 20.0);
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
