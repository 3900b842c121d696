#include "DecimalSeparators.h"
#include "Helpers.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace vd;

class TestHelpers : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        DecimalSeparators::setSystem(QStringLiteral("."));
        DecimalSeparators::setRecorded(QStringLiteral("."));
    }
    void cleanupTestCase() { init(); }

    void delimitedField_data();
    void delimitedField();
    void platformConversion_data();
    void platformConversion();
    void trimmedConversion_data();
    void trimmedConversion();
    void settingsConversion_data();
    void settingsConversion();
    void fileSeparatorConversion_data();
    void fileSeparatorConversion();
    void separatorReplacement_data();
    void separatorReplacement();
    void formatWithDot_data();
    void formatWithDot();
    void formatWithDotIgnoresCommaLocale();
    void floatToStrGeneral_data();
    void floatToStrGeneral();
    void generalFormRoundTrips_data();
    void generalFormRoundTrips();
    void withinRange_data();
    void withinRange();
    void separatorsFromLocale();
    void listFilesByMask();
    void listFilesByMaskWithoutFolder_data();
    void listFilesByMaskWithoutFolder();
};

void TestHelpers::delimitedField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");

    const QChar comma(',');
    QTest::newRow("identification model") << "KORVEL,K3521,SN01,V1.20" << comma << 1 << "K3521";
    QTest::newRow("identification version") << "KORVEL,K3521,SN01,V1.20" << comma << 3 << "V1.20";
    QTest::newRow("port name before suffix keeps its space") << "COM3 (USB)" << QChar('(') << 0 << "COM3 ";
    QTest::newRow("port suffix") << "COM3 (USB)" << QChar('(') << 1 << "USB)";
    QTest::newRow("two delimiters give an empty field") << "a,,b" << comma << 1 << "";
    QTest::newRow("field past the end is empty") << "a,b" << comma << 5 << "";
    QTest::newRow("negative index is empty") << "a,b" << comma << -1 << "";
    QTest::newRow("space survives a comma split") << "a b,c" << comma << 0 << "a b";
    QTest::newRow("trailing delimiter adds an empty field") << "a," << comma << 1 << "";
    QTest::newRow("leading delimiter gives an empty first field") << ",a" << comma << 0 << "";
    QTest::newRow("field after leading delimiter") << ",a" << comma << 1 << "a";
    QTest::newRow("empty text has no field 0") << "" << comma << 0 << "";
    QTest::newRow("carriage return ends a field") << "K3521\r" << comma << 0 << "K3521";
    QTest::newRow("control run before next field") << "a\r\nb" << comma << 1 << "b";
    QTest::newRow("leading control characters skipped") << "\t\tx,y" << comma << 0 << "x";
    QTest::newRow("quoted field keeps the delimiter") << "\"a,b\",c" << comma << 0 << "a,b";
    QTest::newRow("field after a quoted one") << "\"a,b\",c" << comma << 1 << "c";
    QTest::newRow("doubled quote stands for one") << "\"say \"\"hi\"\"\",x" << comma << 0 << "say \"hi\"";
    QTest::newRow("unterminated quote takes the rest") << "\"abc" << comma << 0 << "abc";
    QTest::newRow("text after a closing quote is a new field") << "\"ab\"cd,e" << comma << 1 << "cd";
    QTest::newRow("space delimiter splits words") << "a b c" << QChar(' ') << 2 << "c";
    QTest::newRow("space delimiter: runs of spaces are one gap") << "a   b" << QChar(' ') << 1 << "b";
    QTest::newRow("hot key voltage") << "12.5V/1.2A" << QChar('/') << 0 << "12.5V";
    QTest::newRow("hot key current") << "12.5V/1.2A" << QChar('/') << 1 << "1.2A";
    QTest::newRow("hot key missing current") << "5" << QChar('/') << 1 << "";
    QTest::newRow("device identifier") << "USB\\VID_1A86&PID_7523\\5&1" << QChar('\\') << 1 << "VID_1A86&PID_7523";
    QTest::newRow("NUL ends the text") << QString::fromLatin1("a,b\0,c", 6) << comma << 2 << "";
}

void TestHelpers::delimitedField()
{
    QFETCH(QString, text);
    QFETCH(QChar, delimiter);
    QFETCH(int, index);
    QFETCH(QString, expected);
    QCOMPARE(GetDelimitedField(text, delimiter, index), expected);
}

void TestHelpers::platformConversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");

    const QString dot = QStringLiteral(".");
    const QString comma = QStringLiteral(",");
    QTest::newRow("plain") << "12.5" << dot << true << 12.5;
    QTest::newRow("spaces around") << "  3.2  " << dot << true << 3.2;
    QTest::newRow("signs") << "-0.5" << dot << true << -0.5;
    QTest::newRow("plus sign") << "+7" << dot << true << 7.0;
    QTest::newRow("integer") << "120" << dot << true << 120.0;
    QTest::newRow("separator without fraction") << "1." << dot << true << 1.0;
    QTest::newRow("fraction without integer part") << ".5" << dot << true << 0.5;
    QTest::newRow("exponent") << "1.5E3" << dot << true << 1500.0;
    QTest::newRow("signed lower-case exponent") << "25e-2" << dot << true << 0.25;
    QTest::newRow("comma separator") << "30,5" << comma << true << 30.5;
    QTest::newRow("point under comma separator fails") << "1.5" << comma << false << 0.0;
    QTest::newRow("comma under point separator fails") << "30,5" << dot << false << 0.0;
    QTest::newRow("two-character separator") << "3::25" << QStringLiteral("::") << true << 3.25;
    QTest::newRow("empty") << "" << dot << false << 0.0;
    QTest::newRow("only spaces") << "   " << dot << false << 0.0;
    QTest::newRow("only a sign") << "-" << dot << false << 0.0;
    QTest::newRow("only a separator") << "." << dot << false << 0.0;
    QTest::newRow("exponent without digits") << "1e" << dot << false << 0.0;
    QTest::newRow("exponent sign without digits") << "1e+" << dot << false << 0.0;
    QTest::newRow("trailing unit") << "12V" << dot << false << 0.0;
    QTest::newRow("space inside") << "1 2" << dot << false << 0.0;
    QTest::newRow("tab is not a space") << "\t1" << dot << false << 0.0;
    QTest::newRow("two separators") << "1.2.3" << dot << false << 0.0;
    QTest::newRow("hex is not a number") << "0x10" << dot << false << 0.0;
    QTest::newRow("nan text") << "nan" << dot << false << 0.0;
    QTest::newRow("inf text") << "inf" << dot << false << 0.0;
    QTest::newRow("overflow") << "1e999" << dot << false << 0.0;
    QTest::newRow("thousands group") << "1,000" << dot << false << 0.0;
    QTest::newRow("full-width digits") << QString::fromUtf8("１２") << dot << false << 0.0;
}

void TestHelpers::platformConversion()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(bool, ok);
    QFETCH(double, value);
    double v = -999;
    QCOMPARE(PlatformStrToFloat(text, separator, &v), ok);
    if (ok)
        QCOMPARE(v, value);
    else
        QCOMPARE(v, -999.0);
}

void TestHelpers::trimmedConversion_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    const QString dot = QStringLiteral(".");
    const QString comma = QStringLiteral(",");
    QTest::newRow("unit dropped") << dot << "12.50V" << 12.5;
    QTest::newRow("unit and space dropped") << dot << "3.2 A " << 3.2;
    QTest::newRow("letters only") << dot << "abc" << 0.0;
    QTest::newRow("leading unit not trimmed") << dot << "V12" << 0.0;
    QTest::newRow("empty") << dot << "" << 0.0;
    QTest::newRow("trailing point kept") << dot << "1." << 1.0;
    QTest::newRow("trailing point kept under comma, then fails") << comma << "1." << 0.0;
    QTest::newRow("comma locale reading") << comma << "2,75V" << 2.75;
    QTest::newRow("negative reading") << dot << "-0.0012A" << -0.0012;
    QTest::newRow("instrument reply with line end") << dot << "5.0000\r" << 5.0;
}

void TestHelpers::trimmedConversion()
{
    QFETCH(QString, system);
    QFETCH(QString, text);
    QFETCH(double, value);
    DecimalSeparators::setSystem(system);
    QCOMPARE(StrToFloatTrimmed(text), value);
}

void TestHelpers::settingsConversion_data()
{
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    const QString dot = QStringLiteral(".");
    const QString comma = QStringLiteral(",");
    QTest::newRow("written with comma, read under point") << comma << dot << "30,5" << 30.5;
    QTest::newRow("written with point, read under comma") << dot << comma << "12.5" << 12.5;
    QTest::newRow("same separators: unchanged") << dot << dot << "12.5" << 12.5;
    QTest::newRow("same comma separators") << comma << comma << "0,01" << 0.01;
    QTest::newRow("unit dropped") << dot << dot << "0.01V" << 0.01;
    QTest::newRow("letters read as 0") << dot << dot << "abc" << 0.0;
    QTest::newRow("empty reads as 0") << dot << dot << "" << 0.0;
    QTest::newRow("trailing separator kept") << comma << comma << "1," << 1.0;
    // A file claiming "," may still hold numbers written under "." (hot keys
    // left from an older locale); they must not turn into 0.
    QTest::newRow("point in a file recorded with comma still reads") << comma << comma << "12.5" << 12.5;
    QTest::newRow("comma in a file recorded with point still reads") << dot << dot << "7,25V" << 7.25;
    QTest::newRow("both separators is not a number") << dot << dot << "1.2,5" << 0.0;
    QTest::newRow("exponent form") << dot << dot << "1e-05" << 1e-05;
    QTest::newRow("hot key voltage field") << dot << dot << "7.50V" << 7.5;
    QTest::newRow("hot key current field") << dot << dot << "0.300A" << 0.3;
}

void TestHelpers::settingsConversion()
{
    QFETCH(QString, recorded);
    QFETCH(QString, system);
    QFETCH(QString, text);
    QFETCH(double, value);
    DecimalSeparators::setRecorded(recorded);
    DecimalSeparators::setSystem(system);
    QCOMPARE(StrToFloatFromSettings(text), value);
}

void TestHelpers::fileSeparatorConversion_data()
{
    QTest::addColumn<QString>("recorded");  // what the file says; "" when it says nothing
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    const QString dot = QStringLiteral(".");
    const QString comma = QStringLiteral(",");
    QTest::newRow("file says comma, locale point") << comma << dot << "30,5" << 30.5;
    QTest::newRow("file says point, locale comma") << dot << comma << "0.01" << 0.01;
    QTest::newRow("file silent: comma reads") << "" << dot << "2,75" << 2.75;
    QTest::newRow("file silent: point reads") << "" << comma << "2.75" << 2.75;
    QTest::newRow("file silent: integer") << "" << comma << "120" << 120.0;
    QTest::newRow("unknown record counts as silent") << ";" << dot << "12,5V" << 12.5;
    QTest::newRow("two-character record counts as silent") << ",," << dot << "1,5" << 1.5;
    QTest::newRow("locale with another separator") << "" << QStringLiteral("\u066B") << "3\u066B5" << 3.5;
    QTest::newRow("garbage stays 0") << comma << dot << "abc" << 0.0;
    QTest::newRow("empty stays 0") << "" << dot << "" << 0.0;
    QTest::newRow("unit and trailing blank dropped") << comma << dot << "0,300A " << 0.3;
}

void TestHelpers::fileSeparatorConversion()
{
    QFETCH(QString, recorded);
    QFETCH(QString, system);
    QFETCH(QString, text);
    QFETCH(double, value);
    DecimalSeparators::setSystem(system);
    DecimalSeparators::setRecorded(QStringLiteral("."));  // the two-argument form ignores it
    QCOMPARE(StrToFloatFromSettings(text, recorded), value);
}

void TestHelpers::separatorReplacement_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("expected");
    QTest::newRow("comma to point") << "30,5" << "." << "30.5";
    QTest::newRow("point to comma") << "0.01" << "," << "0,01";
    QTest::newRow("hot key text, every field") << "12,5V/1,25A" << "." << "12.5V/1.25A";
    QTest::newRow("already right") << "12.5" << "." << "12.5";
    QTest::newRow("integer untouched") << "120" << "," << "120";
    QTest::newRow("both kinds untouched") << "1.2,5" << "." << "1.2,5";
    QTest::newRow("words untouched") << "abc" << "," << "abc";
}

void TestHelpers::separatorReplacement()
{
    QFETCH(QString, text);
    QFETCH(QString, to);
    QFETCH(QString, expected);
    QCOMPARE(WithDecimalSeparator(text, to), expected);
}

void TestHelpers::formatWithDot_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integer gets four decimals") << 12.0 << "12.0000";
    QTest::newRow("half") << 0.5 << "0.5000";
    QTest::newRow("rounding") << 1.23456 << "1.2346";
    QTest::newRow("negative") << -3.1 << "-3.1000";
}

void TestHelpers::formatWithDot()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatWithDot("%-.4f", value), expected);
}

void TestHelpers::formatWithDotIgnoresCommaLocale()
{
    DecimalSeparators::setSystem(QStringLiteral(","));
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(FormatWithDot("VOLT %-.4f;CURR %-.4f", 12.5, 1.0), QStringLiteral("VOLT 12.5000;CURR 1.0000"));
    QCOMPARE(FormatWithDot("%d,%d", 1, 2), QStringLiteral("1,2"));
    QLocale::setDefault(saved);
}

void TestHelpers::floatToStrGeneral_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    const QString dot = QStringLiteral(".");
    QTest::newRow("12.5") << dot << 12.5 << "12.5";
    QTest::newRow("integer") << dot << 3.0 << "3";
    QTest::newRow("small step") << dot << 0.01 << "0.01";
    QTest::newRow("maximum") << dot << 120.0 << "120";
    QTest::newRow("three decimals") << dot << 12.345 << "12.345";
    QTest::newRow("binary noise hidden at 15 digits") << dot << (0.1 + 0.2) << "0.3";
    QTest::newRow("negative") << dot << -1.5 << "-1.5";
    QTest::newRow("zero") << dot << 0.0 << "0";
    QTest::newRow("negative zero") << dot << -0.0 << "0";
    QTest::newRow("comma separator") << QStringLiteral(",") << 30.5 << "30,5";
    QTest::newRow("not a number") << dot << qQNaN() << "0";
}

void TestHelpers::floatToStrGeneral()
{
    QFETCH(QString, system);
    QFETCH(double, value);
    QFETCH(QString, expected);
    DecimalSeparators::setSystem(system);
    QCOMPARE(FloatToStrGeneral(value), expected);
}

void TestHelpers::generalFormRoundTrips_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<double>("value");
    for (const QString& sep : {QStringLiteral("."), QStringLiteral(",")}) {
        for (double v : {0.001, 1e-7, 123456.789, 2.5e20, -42.125, 29.999}) {
            QTest::addRow("%s %g", qPrintable(sep), v) << sep << v;
        }
    }
}

void TestHelpers::generalFormRoundTrips()
{
    QFETCH(QString, system);
    QFETCH(double, value);
    DecimalSeparators::setSystem(system);
    DecimalSeparators::setRecorded(system);
    QCOMPARE(StrToFloatFromSettings(FloatToStrGeneral(value)), value);
}

void TestHelpers::withinRange_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("bound1");
    QTest::addColumn<double>("bound2");
    QTest::addColumn<bool>("inside");
    QTest::newRow("bounds reversed") << 5.0 << 10.0 << 0.0 << true;
    QTest::newRow("upper bound inclusive") << 10.0 << 0.0 << 10.0 << true;
    QTest::newRow("lower bound inclusive") << 0.0 << 0.0 << 10.0 << true;
    QTest::newRow("just above") << 10.0001 << 0.0 << 10.0 << false;
    QTest::newRow("below, reversed") << -0.1 << 10.0 << 0.0 << false;
    QTest::newRow("equal bounds") << 3.0 << 3.0 << 3.0 << true;
    QTest::newRow("not a number") << qQNaN() << 0.0 << 10.0 << false;
}

void TestHelpers::withinRange()
{
    QFETCH(double, value);
    QFETCH(double, bound1);
    QFETCH(double, bound2);
    QFETCH(bool, inside);
    QCOMPARE(IsWithinRange(value, bound1, bound2), inside);
}

void TestHelpers::separatorsFromLocale()
{
    QCOMPARE(DecimalSeparators::fromLocale(QLocale(QLocale::German, QLocale::Germany)), QStringLiteral(","));
    QCOMPARE(DecimalSeparators::fromLocale(QLocale(QLocale::Chinese, QLocale::China)), QStringLiteral("."));
    QCOMPARE(DecimalSeparators::fromLocale(QLocale::c()), QStringLiteral("."));
    DecimalSeparators::setSystem(QString());
    QCOMPARE(DecimalSeparators::system(), QStringLiteral("."));
    DecimalSeparators::setRecorded(QString());
    QCOMPARE(DecimalSeparators::recorded(), QStringLiteral("."));
}

void TestHelpers::listFilesByMask()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString folder = tmp.path() + QLatin1Char('/');
    for (const char* name : {"a.Gng", "b.gng", "c.Par", ".hidden.Gng"}) {
        QFile f(folder + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(folder).mkdir(QStringLiteral("folder.Gng")));

    QStringList list{QStringLiteral("stale entry")};
    ListFilesByMask(list, folder + QStringLiteral("*.Gng"), true);
    list.sort();
    QCOMPARE(list, (QStringList{".hidden.Gng", "a.Gng", "b.gng"}));

    ListFilesByMask(list, folder + QStringLiteral("*.Gng"), false);
    list.sort();
    QCOMPARE(list, (QStringList{folder + ".hidden.Gng", folder + "a.Gng", folder + "b.gng"}));

    ListFilesByMask(list, folder + QStringLiteral("?.Par"), true);
    QCOMPARE(list, QStringList{"c.Par"});

    ListFilesByMask(list, folder + QStringLiteral("*.none"), true);
    QVERIFY(list.isEmpty());
}

void TestHelpers::listFilesByMaskWithoutFolder_data()
{
    QTest::addColumn<QString>("mask");
    QTest::newRow("no folder part") << "*.Gng";
    QTest::newRow("missing folder") << "/no/such/folder/here/*.Gng";
    QTest::newRow("empty mask") << "";
    QTest::newRow("folder without file part") << QDir::tempPath() + QLatin1Char('/');
}

void TestHelpers::listFilesByMaskWithoutFolder()
{
    QFETCH(QString, mask);
    QStringList list{QStringLiteral("stale entry")};
    ListFilesByMask(list, mask, true);
    QVERIFY(list.isEmpty());
}

QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
