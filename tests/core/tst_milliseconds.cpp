#include "Milliseconds.h"

#include <QTest>

#include <limits>

using namespace vd;

class TestMilliseconds : public QObject
{
    Q_OBJECT

private slots:
    void wholeMilliseconds_data();
    void wholeMilliseconds();
};

void TestMilliseconds::wholeMilliseconds_data()
{
    constexpr int intMax = std::numeric_limits<int>::max();
    constexpr double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("ms");
    QTest::newRow("1 s") << 1.0 << 1000;
    QTest::newRow("1.005 s is 1004.999... in binary") << 1.005 << 1005;
    QTest::newRow("1.001 s is 1000.999... in binary") << 1.001 << 1001;
    QTest::newRow("0.29 s") << 0.29 << 290;
    QTest::newRow("a real shortfall is not rounded up") << 1.0009999 << 1000;
    QTest::newRow("fractions of a millisecond are dropped") << 0.0015 << 1;
    QTest::newRow("below one millisecond") << 0.0009999 << 0;
    QTest::newRow("tiny") << 1e-12 << 0;
    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("negative zero") << -0.0 << 0;
    QTest::newRow("negative") << -1.5 << 0;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0;
    QTest::newRow("infinite") << inf << 0;
    QTest::newRow("minus infinite") << -inf << 0;
    QTest::newRow("a day") << 86400.0 << 86400000;
    QTest::newRow("the largest int") << 2147483.647 << intMax;
    QTest::newRow("just beyond the int range") << 2147483.648 << intMax;
    QTest::newRow("huge") << 1e300 << intMax;
    QTest::newRow("largest double") << std::numeric_limits<double>::max() << intMax;
}

void TestMilliseconds::wholeMilliseconds()
{
    QFETCH(double, seconds);
    QFETCH(int, ms);
    QCOMPARE(WholeMilliseconds(seconds), ms);
}

QTEST_APPLESS_MAIN(TestMilliseconds)
#include "tst_milliseconds.moc"
