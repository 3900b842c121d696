// Numbers in the settings and snapshot files keep their value across a change
// of decimal separator: read with the file's own PreSysDecimal, and the file
// never claims a separator one of its numbers does not use.
#include "DecimalSeparators.h"
#include "IniFile.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace vd;

namespace {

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

class TestDecimalSeparators : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("syscfg.ini"));
    }
    void cleanup()
    {
        DecimalSeparators::setSystem(QStringLiteral("."));
        DecimalSeparators::setRecorded(QStringLiteral("."));
    }
    void recordedSeparatorAlwaysMatchesTheNumbers_data();
    void recordedSeparatorAlwaysMatchesTheNumbers();
    void snapshotFromAnotherLocaleKeepsEveryNumber();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

namespace {

// A settings file holding numbers in every section that has them, written
// with `sep` (hot keys with `hotSep`), plus text keys that must never change.
QByteArray sampleFile(const QByteArray& preSysDecimalLine, char sep, char hotSep)
{
    QByteArray f = "[SystemPara]\nCommPort=/dev/ttyUSB0\nCommBaud=19200\nCV_DirectKey=0#05\nCV_MAX=30#5\n"
                   "CC_MAX=2#25\n"
        + preSysDecimalLine
        + "[HotKeyPara]\nHotKey1=12%5V/1%25A\nHotKey2=7V/0%3A\n"
          "[VoltSweepPara]\nVoltSweepStart=2#5\nVoltSweepStop=12#75\nVoltSweepStep=0#25\nVoltSweepDelay=1#5\n"
          "[ProgramPara]\nListAreaIndex=1\nSetVFrom=5#5\nGrdFileNumStr1=1\nGrdV1=3#3\nGrdC1=0#125\nGrdW1=0#5\n"
          "[TestPara]\nMAXFrom=1#5\nGrd1_1=4#2\nGrd3_1=V\nGrd7_1=0#25\nGrd8_1=Pass\nTestDBName=Line.2,b\n";
    f.replace('#', sep);
    f.replace('%', hotSep);
    return f;
}

struct Expected
{
    const char* section;
    const char* key;
    double value;
};

const Expected kSampleNumbers[] = {
    {"SystemPara", "CV_DirectKey", 0.05}, {"SystemPara", "CV_MAX", 30.5},        {"SystemPara", "CC_MAX", 2.25},
    {"VoltSweepPara", "VoltSweepStart", 2.5}, {"VoltSweepPara", "VoltSweepStop", 12.75},
    {"VoltSweepPara", "VoltSweepStep", 0.25}, {"VoltSweepPara", "VoltSweepDelay", 1.5},
    {"ProgramPara", "SetVFrom", 5.5},         {"ProgramPara", "GrdV1", 3.3},     {"ProgramPara", "GrdC1", 0.125},
    {"ProgramPara", "GrdW1", 0.5},            {"TestPara", "MAXFrom", 1.5},      {"TestPara", "Grd1_1", 4.2},
    {"TestPara", "Grd7_1", 0.25},
};

} // namespace

void TestDecimalSeparators::recordedSeparatorAlwaysMatchesTheNumbers_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("operation");
    const struct
    {
        const char* name;
        QByteArray preSysDecimal;
        char sep;
        char hotSep;
        const char* system;
    } files[] = {
        {"written under comma, now point", "PreSysDecimal=,\n", ',', ',', "."},
        {"written under point, now comma", "PreSysDecimal=.\n", '.', '.', ","},
        {"silent file with commas, now point", "", ',', ',', "."},
        {"silent file with points, now comma", "", '.', '.', ","},
        {"comma file with hot keys left in point", "PreSysDecimal=,\n", ',', '.', "."},
        {"comma file with hot keys left in point, still comma", "PreSysDecimal=,\n", ',', '.', ","},
        {"unknown record with commas, now point", "PreSysDecimal=;\n", ',', ',', "."},
    };
    for (const auto& f : files) {
        for (const char* op : {"system", "hot keys", "sweep", "decimal"}) {
            QTest::addRow("%s: %s written", f.name, op)
                << sampleFile(f.preSysDecimal, f.sep, f.hotSep) << QString::fromLatin1(f.system)
                << QString::fromLatin1(op);
        }
    }
}

void TestDecimalSeparators::recordedSeparatorAlwaysMatchesTheNumbers()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, system);
    QFETCH(QString, operation);
    QVERIFY(putFile(m_path, file));
    DecimalSeparators::setSystem(system);
    {
        SettingsStore store(m_path);
        store.ReadSystemPara();
        store.ReadHotKeyPara();
        store.ReadVoltageSweepPara();
        const SystemParaStru& s = store.system();
        bool ok = false;
        if (operation == QLatin1String("system"))
            ok = store.WriteSystemPara();
        else if (operation == QLatin1String("hot keys"))
            ok = store.WriteHotKeyPara();
        else if (operation == QLatin1String("sweep"))
            ok = store.WriteVoltageSweepPara(s.VoltSweepStart, s.VoltSweepStop, s.VoltSweepStep, s.VoltSweepDelay);
        else
            ok = store.WriteSysDecimalPara();
        QVERIFY2(ok, qPrintable(store.lastError()));
    }

    // The file never claims a separator that one of its numbers does not use.
    const IniFile ini(m_path);
    const QString stated = ini.readString(SettingsKeys::SystemPara, SettingsKeys::PreSysDecimal, QString());
    QVERIFY2(stated.isEmpty() || stated == system, qPrintable(stated));
    const QChar other = system == QLatin1String(".") ? QLatin1Char(',') : QLatin1Char('.');
    for (const QLatin1String& section : SettingsKeys::NumberSections) {
        for (const auto& [key, value] : ini.keyValues(section)) {
            if (SettingsKeys::isNumberKey(section, key))
                QVERIFY2(!value.contains(other), qPrintable(section + QLatin1Char('.') + key + QLatin1Char('=') + value));
        }
    }
    // Text keys are never touched.
    const QByteArray after = fileBytes(m_path);
    for (const QByteArray line : {QByteArray("\nTestDBName=Line.2,b\n"), QByteArray("\nGrd3_1=V\n"),
                                  QByteArray("\nGrd8_1=Pass\n"), QByteArray("\nCommBaud=19200\n")})
        QVERIFY2(after.contains(line), line.constData());

    // Every number reads back as it was written, under either locale.
    for (const QString& reader : {system, QString(other)}) {
        DecimalSeparators::setSystem(reader);
        SettingsStore again(m_path);
        for (const Expected& e : kSampleNumbers) {
            QCOMPARE(again.iniFile().readNumber(QLatin1String(e.section), QLatin1String(e.key), QStringLiteral("0")),
                     e.value);
        }
        again.ReadHotKeyPara();
        QCOMPARE(again.hotKeyText(1), QStringLiteral("12") + reader + QStringLiteral("5V/1") + reader + QStringLiteral("25A"));
        QCOMPARE(again.hotKeyText(2), QStringLiteral("7V/0") + reader + QStringLiteral("3A"));
    }
}

void TestDecimalSeparators::snapshotFromAnotherLocaleKeepsEveryNumber()
{
    // Written on a PC whose locale writes decimals with a comma...
    const QString par = m_dir->filePath(QStringLiteral("bench.Par"));
    DecimalSeparators::setSystem(QStringLiteral(","));
    {
        SettingsStore there(m_dir->filePath(QStringLiteral("there.ini")));
        there.system().CV_MAX = 30.5;
        there.system().CC_DirectKey = 0.005;
        there.setHotKeyText(3, QStringLiteral("12,5V/1,25A"));
        QVERIFY(there.WriteSystemPara());
        QVERIFY(there.WriteHotKeyPara());
        QVERIFY(there.WriteVoltageSweepPara(2.5, 12.75, 0.25, 1.5));
        QVERIFY(there.WriteSysDecimalPara());
        QVERIFY(there.saveSnapshot(par, nullptr));
    }
    // ...opened here, where the point is the separator, after this program
    // started with its own file recorded under the point.
    DecimalSeparators::setSystem(QStringLiteral("."));
    QVERIFY(putFile(m_path, "[SystemPara]\nCV_MAX=60\nPreSysDecimal=.\n"));
    auto check = [](SettingsStore& store) {
        store.ReadSystemPara();
        store.ReadHotKeyPara();
        store.ReadVoltageSweepPara();
        QCOMPARE(store.system().CV_MAX, 30.5);
        QCOMPARE(store.system().CC_DirectKey, 0.005);
        QCOMPARE(store.hotKeyText(3), QStringLiteral("12.5V/1.25A"));
        QCOMPARE(store.system().VoltSweepStart, 2.5);
        QCOMPARE(store.system().VoltSweepStop, 12.75);
        QCOMPARE(store.system().VoltSweepStep, 0.25);
        QCOMPARE(store.system().VoltSweepDelay, 1.5);
    };
    {
        SettingsStore here(m_path);
        here.ReadSysDecimalPara();
        DecimalSeparators::setSystem(QStringLiteral("."));
        QVERIFY(here.openSnapshot(par, nullptr));
        check(here);
        if (QTest::currentTestFailed())
            return;
        // Close: the sweep section and the separator are written.
        const SystemParaStru s = here.system();
        QVERIFY(here.WriteVoltageSweepPara(s.VoltSweepStart, s.VoltSweepStop, s.VoltSweepStep, s.VoltSweepDelay));
        QVERIFY(here.WriteSysDecimalPara());
    }
    for (int restart = 0; restart < 2; ++restart) {
        SettingsStore here(m_path);
        here.ReadSysDecimalPara();
        DecimalSeparators::setSystem(QStringLiteral("."));
        check(here);
        if (QTest::currentTestFailed())
            return;
        const SystemParaStru s = here.system();
        QVERIFY(here.WriteVoltageSweepPara(s.VoltSweepStart, s.VoltSweepStop, s.VoltSweepStep, s.VoltSweepDelay));
        QVERIFY(here.WriteSysDecimalPara());
    }
    QVERIFY(!fileBytes(m_path).contains(','));
}

QTEST_GUILESS_MAIN(TestDecimalSeparators)
#include "tst_decimalseparators.moc"
