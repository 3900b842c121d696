#include "DecimalSeparators.h"
#include "HotKeyText.h"

#include <QTest>
#include <cmath>

using namespace vd;

class TestHotKeyText : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { DecimalSeparators::setSystem(QStringLiteral(".")); }
    void parseAndSafe_data();
    void parseAndSafe();
    void build_data();
    void build();
    void buildReadsBackAsBuilt();
};

void TestHotKeyText::parseAndSafe_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("parsedVoltage");
    QTest::addColumn<double>("parsedCurrent");
    QTest::addColumn<double>("safeVoltage");
    QTest::addColumn<double>("safeCurrent");
    // Maxima for the safe pair: 30 V, 5 A.
    const QString dot = QStringLiteral(".");
    QTest::newRow("default key") << dot << "0V/0A" << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("ordinary pair") << dot << "12.5V/3A" << 12.5 << 3.0 << 12.5 << 3.0;
    QTest::newRow("voltage only") << dot << "5V" << 5.0 << 0.0 << 5.0 << 0.0;
    QTest::newRow("blanks around the parts") << dot << " 7.5 V / 0.3 A " << 7.5 << 0.3 << 7.5 << 0.3;
    QTest::newRow("no digits at all") << dot << "abc" << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("unit before the number") << dot << "V12/A1" << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("comma under a point locale") << dot << "12,5V/1A" << 0.0 << 1.0 << 0.0 << 1.0;
    QTest::newRow("comma under a comma locale") << QStringLiteral(",") << "12,5V/1A" << 12.5 << 1.0 << 12.5 << 1.0;
    QTest::newRow("negative voltage") << dot << "-3V/1A" << -3.0 << 1.0 << 0.0 << 1.0;
    QTest::newRow("negative current") << dot << "3V/-1A" << 3.0 << -1.0 << 3.0 << 0.0;
    QTest::newRow("far above the maximum") << dot << "999999V/1A" << 999999.0 << 1.0 << 30.0 << 1.0;
    QTest::newRow("current above its maximum") << dot << "1V/80A" << 1.0 << 80.0 << 1.0 << 5.0;
    QTest::newRow("exponent") << dot << "1e3V/2e-1A" << 1000.0 << 0.2 << 30.0 << 0.2;
    QTest::newRow("empty") << dot << "" << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("third field ignored") << dot << "24V/2.5A/9V" << 24.0 << 2.5 << 24.0 << 2.5;
    QTest::newRow("quoted field") << dot << "\"4V\"/1A" << 4.0 << 1.0 << 4.0 << 1.0;
    QTest::newRow("not a number words") << dot << "nanV/infA" << 0.0 << 0.0 << 0.0 << 0.0;
}

void TestHotKeyText::parseAndSafe()
{
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QFETCH(double, parsedVoltage);
    QFETCH(double, parsedCurrent);
    QFETCH(double, safeVoltage);
    QFETCH(double, safeCurrent);
    DecimalSeparators::setSystem(separator);
    const HotKeyText::Values parsed = HotKeyText::parse(text);
    QCOMPARE(parsed.voltage, parsedVoltage);
    QCOMPARE(parsed.current, parsedCurrent);
    const HotKeyText::Values safe = HotKeyText::safe(parsed, 30.0, 5.0);
    QCOMPARE(safe.voltage, safeVoltage);
    QCOMPARE(safe.current, safeCurrent);
}

void TestHotKeyText::build_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<double>("voltage");
    QTest::addColumn<double>("current");
    QTest::addColumn<QString>("text");
    const QString dot = QStringLiteral(".");
    QTest::newRow("whole and half") << dot << 24.0 << 2.5 << "24V/2.5A";
    QTest::newRow("no trailing zeros") << dot << 12.5 << 3.0 << "12.5V/3A";
    QTest::newRow("zero pair") << dot << 0.0 << 0.0 << "0V/0A";
    QTest::newRow("three decimals") << dot << 0.001 << 30.0 << "0.001V/30A";
    QTest::newRow("comma locale") << QStringLiteral(",") << 12.5 << 0.3 << "12,5V/0,3A";
    QTest::newRow("not a number becomes 0") << dot << std::nan("") << 1.0 << "0V/1A";
}

void TestHotKeyText::build()
{
    QFETCH(QString, separator);
    QFETCH(double, voltage);
    QFETCH(double, current);
    QFETCH(QString, text);
    DecimalSeparators::setSystem(separator);
    QCOMPARE(HotKeyText::build(voltage, current), text);
}

void TestHotKeyText::buildReadsBackAsBuilt()
{
    for (const QString& separator : {QStringLiteral("."), QStringLiteral(",")}) {
        DecimalSeparators::setSystem(separator);
        const HotKeyText::Values values = HotKeyText::parse(HotKeyText::build(119.999, 0.125));
        QCOMPARE(values.voltage, 119.999);
        QCOMPARE(values.current, 0.125);
    }
    // Hand-edited texts of any length stay finite and within the bounds.
    const QString huge = QString(300, QLatin1Char('9')) + QStringLiteral("V/") + QString(300, QLatin1Char('7'))
        + QLatin1Char('A');
    const HotKeyText::Values parsed = HotKeyText::parse(huge);
    QVERIFY(std::isfinite(parsed.voltage));
    QVERIFY(std::isfinite(parsed.current));
    const HotKeyText::Values safe = HotKeyText::safe(parsed, 30.0, 5.0);
    QVERIFY(safe.voltage >= 0.0 && safe.voltage <= 30.0);
    QVERIFY(safe.current >= 0.0 && safe.current <= 5.0);
    QVERIFY(HotKeyText::build(1e300, 1e300).size() <= 255);
    // A maximum that is unknown or damaged lets nothing above 0 through.
    const HotKeyText::Values none = HotKeyText::safe({5.0, 1.0}, std::nan(""), -1.0);
    QCOMPARE(none.voltage, 0.0);
    QCOMPARE(none.current, 0.0);
}

QTEST_GUILESS_MAIN(TestHotKeyText)
#include "tst_HotKeyText.moc"
