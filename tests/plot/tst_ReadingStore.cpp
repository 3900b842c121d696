#include "ReadingStore.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>
#include <random>

using vd::ReadingSeries;
using vd::ReadingStore;

class TestReadingStore : public QObject
{
    Q_OBJECT
private slots:
    void keepsValidReadingsOnceAndSkipsNonFinite_data();
    void keepsValidReadingsOnceAndSkipsNonFinite();
    void timeNeverGoesBack();
    void pyramidMatchesBruteForce_data();
    void pyramidMatchesBruteForce();
    void statisticsMatchReference();
    void hugeValuesKeepStatisticsFinite();
    void memoryStaysNearSixteenBytesPerPoint();
    void eachOutputHasItsChannels_data();
    void eachOutputHasItsChannels();
};

void TestReadingStore::keepsValidReadingsOnceAndSkipsNonFinite_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("kept");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("ordinary reading") << 12.3456 << true;
    QTest::newRow("negative") << -0.5 << true;
    QTest::newRow("zero") << 0.0 << true;
    QTest::newRow("huge but finite") << 1e300 << true;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false;
    QTest::newRow("+inf") << inf << false;
    QTest::newRow("-inf") << -inf << false;
}

void TestReadingStore::keepsValidReadingsOnceAndSkipsNonFinite()
{
    QFETCH(double, value);
    QFETCH(bool, kept);
    ReadingStore store;
    QSignalSpy spy(&store, &ReadingStore::appended);
    store.append(1, 0.5, 1.0);
    store.append(1, 1.0, value);
    store.append(ReadingStore::ChannelCount, 1.0, 1.0);  // unknown channels
    store.append(-1, 1.0, 1.0);
    QCOMPARE(store.series(1).size(), kept ? 2 : 1);
    QCOMPARE(store.series(0).size(), 0);
    QCOMPARE(store.series(2).size(), 0);
    QCOMPARE(spy.count(), kept ? 2 : 1);
    if (kept)
        QCOMPARE(store.series(1).lastValue(), value);
    for (const auto& args : spy)
        QCOMPARE(args.at(0).toInt(), 1);
}

void TestReadingStore::timeNeverGoesBack()
{
    ReadingSeries s;
    s.append(5.0, 1.0);
    s.append(3.0, 2.0);
    s.append(std::numeric_limits<double>::quiet_NaN(), 3.0);
    s.append(6.0, 4.0);
    QCOMPARE(s.size(), 4);
    QCOMPARE(s.time(1), 5.0);
    QCOMPARE(s.time(2), 5.0);
    QCOMPARE(s.time(3), 6.0);
    QCOMPARE(s.lowerBound(5.0), 0);
    QCOMPARE(s.upperBound(5.0, 0, s.size()), 3);
}

void TestReadingStore::pyramidMatchesBruteForce_data()
{
    QTest::addColumn<int>("points");
    QTest::newRow("shorter than one bucket") << 11;
    QTest::newRow("exactly one bucket") << 16;
    QTest::newRow("several levels, ragged end") << 70001;
    QTest::newRow("across many chunks") << 300000;
}

void TestReadingStore::pyramidMatchesBruteForce()
{
    QFETCH(int, points);
    std::mt19937_64 rng(points);
    std::normal_distribution<double> noise(0.0, 10.0);
    ReadingSeries s;
    for (int i = 0; i < points; ++i)
        s.append(i * 0.1, noise(rng));
    std::uniform_int_distribution<qint64> pick(0, points);
    for (int q = 0; q < 400; ++q) {
        qint64 a = pick(rng);
        qint64 b = pick(rng);
        if (q % 4 == 0)
            b = a + qint64(rng() % 40);  // short ranges stay inside one bucket
        if (a > b)
            std::swap(a, b);
        b = std::min<qint64>(b, points);
        ReadingSeries::MinMax mm{};
        const bool found = s.rangeMinMax(a, b, &mm);
        QCOMPARE(found, a < b);
        if (!found)
            continue;
        double lo = s.value(a);
        double hi = lo;
        for (qint64 i = a; i < b; ++i) {
            lo = std::min(lo, s.value(i));
            hi = std::max(hi, s.value(i));
        }
        QCOMPARE(mm.min, lo);
        QCOMPARE(mm.max, hi);
    }
    // Each closed bucket of each level equals a scan of the points it covers.
    qint64 width = ReadingSeries::FirstBucket;
    for (int level = 0; level < s.levelCount(); ++level) {
        const auto& buckets = s.level(level);
        QCOMPARE(qint64(buckets.size()), points / width);
        for (size_t j = 0; j < buckets.size(); j += std::max<size_t>(1, buckets.size() / 50)) {
            double lo = s.value(qint64(j) * width);
            double hi = lo;
            for (qint64 i = qint64(j) * width; i < qint64(j + 1) * width; ++i) {
                lo = std::min(lo, s.value(i));
                hi = std::max(hi, s.value(i));
            }
            QCOMPARE(buckets[j].min, lo);
            QCOMPARE(buckets[j].max, hi);
        }
        width *= ReadingSeries::BucketFanOut;
    }
}

void TestReadingStore::statisticsMatchReference()
{
    // Values chosen so a plain double sum drifts: a large offset plus small noise.
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> noise(-1e-3, 1e-3);
    ReadingSeries s;
    std::vector<double> values;
    const int n = 2000000;
    values.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double v = (i % 3 == 0 ? 1e8 : 0.1) + noise(rng);
        values.push_back(v);
        s.append(i, v);
    }
    // Reference: exact sum split into an integer part and a fraction.
    long double whole = 0;
    long double fraction = 0;
    for (double v : values) {
        const double w = std::trunc(v);
        whole += w;
        fraction += static_cast<long double>(v) - w;
    }
    const double reference = double((whole + fraction) / n);
    // Within one unit in the last place: a plain double sum is off by hundreds.
    const double ulp = std::fabs(std::nextafter(reference, 0.0) - reference);
    QVERIFY2(std::fabs(s.mean() - reference) <= ulp,
             qPrintable(QStringLiteral("%1 vs %2").arg(s.mean(), 0, 'g', 17).arg(reference, 0, 'g', 17)));
    QCOMPARE(s.minimum(), *std::min_element(values.begin(), values.end()));
    QCOMPARE(s.maximum(), *std::max_element(values.begin(), values.end()));
}

void TestReadingStore::hugeValuesKeepStatisticsFinite()
{
    ReadingSeries s;
    for (int i = 0; i < 1000; ++i)
        s.append(i, 1e300);
    s.append(1000, -1e300);
    QVERIFY(std::isfinite(s.mean()));
    QCOMPARE(s.maximum(), 1e300);
    QCOMPARE(s.minimum(), -1e300);
    QVERIFY(qAbs(s.mean() - 999e300 / 1001) < 1e288);
}

void TestReadingStore::memoryStaysNearSixteenBytesPerPoint()
{
    ReadingSeries s;
    const int n = 1 << 20;
    for (int i = 0; i < n; ++i)
        s.append(i, i);
    QVERIFY2(double(s.memoryBytes()) / n <= 20.0, qPrintable(QString::number(double(s.memoryBytes()) / n)));
}

void TestReadingStore::eachOutputHasItsChannels_data()
{
    QTest::addColumn<int>("output");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<int>("channel");
    QTest::newRow("output 1 voltage") << 1 << 0 << 0;
    QTest::newRow("output 1 current") << 1 << 1 << 1;
    QTest::newRow("output 2 voltage") << 2 << 0 << 3;
    QTest::newRow("output 2 current") << 2 << 1 << 4;
    QTest::newRow("output 4 current") << 4 << 1 << 8;
    QTest::newRow("output 5") << 5 << 0 << -1;
    QTest::newRow("no output 0") << 0 << 0 << -1;
    QTest::newRow("the DVM is no output's") << 2 << 2 << -1;
}

// Output 1 keeps the channels every file and plot had; no two outputs share one.
void TestReadingStore::eachOutputHasItsChannels()
{
    QFETCH(int, output);
    QFETCH(int, quantity);
    QFETCH(int, channel);
    QCOMPARE(ReadingStore::channelOf(output, quantity), channel);
    QVERIFY(channel < ReadingStore::ChannelCount);
    ReadingStore store;
    store.append(ReadingStore::channelOf(output, quantity), 1.0, 5.0);
    for (int c = 0; c < ReadingStore::ChannelCount; ++c)
        QCOMPARE(store.series(c).size(), qint64(c == channel ? 1 : 0));
}

QTEST_GUILESS_MAIN(TestReadingStore)
#include "tst_ReadingStore.moc"
