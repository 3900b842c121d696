#include "DecimalSeparators.h"
#include "ReplyDecoding.h"

#include <QTest>

using namespace vd;

class LinkDecodingTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void convert_data();
    void convert();
    void convertWithCommaSeparator_data();
    void convertWithCommaSeparator();
    void convertStopsAtLast();
    void validity_data();
    void validity();
    void truncation_data();
    void truncation();
};

void LinkDecodingTest::cleanup()
{
    DecimalSeparators::setSystem(QStringLiteral("."));
}

void LinkDecodingTest::convert_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("converted");
    QTest::newRow("exponent form") << QByteArray("+1.2345E+01\n") << 12.345 << true;
    QTest::newRow("unit after the number") << QByteArray("12.000V\n") << 12.0 << true;
    QTest::newRow("word") << QByteArray("ON\n") << 0.0 << false;
    QTest::newRow("comma list takes the first") << QByteArray("1,2,3\n") << 1.0 << true;
    QTest::newRow("CRLF ending") << QByteArray("5.5000\r\n") << 5.5 << true;
    QTest::newRow("leading blanks") << QByteArray("  3.25\n") << 3.25 << true;
    QTest::newRow("negative") << QByteArray("-0.0125\n") << -0.0125 << true;
    QTest::newRow("lower-case exponent") << QByteArray("2.5e-3\n") << 0.0025 << true;
    QTest::newRow("number characters only, no number") << QByteArray("+-+-E\n") << 0.0 << false;
    QTest::newRow("two numbers with a blank") << QByteArray("12 34\n") << 0.0 << false;
    QTest::newRow("overflowing exponent") << QByteArray("1E999\n") << 0.0 << false;
    QTest::newRow("only the line feed") << QByteArray("\n") << 0.0 << false;
    QTest::newRow("empty") << QByteArray() << 0.0 << false;
    QTest::newRow("binary bytes") << QByteArray("\x00\xff\x80" "1.0\n", 7) << 0.0 << false;
}

void LinkDecodingTest::convert()
{
    QFETCH(QByteArray, line);
    QFETCH(double, value);
    QFETCH(bool, converted);
    bool ok = !converted;
    QCOMPARE(ConvRevDataToNumericalValue(line, int(line.size()) - 1, &ok), value);
    QCOMPARE(ok, converted);
    QCOMPARE(ConvRevDataToNumericalValue(line, int(line.size()) - 1), value);
}

void LinkDecodingTest::convertWithCommaSeparator_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<double>("value");
    QTest::newRow("point from the instrument") << QByteArray("12.345\n") << 12.345;
    QTest::newRow("exponent") << QByteArray("+1.2345E+01\n") << 12.345;
    QTest::newRow("comma is no number character") << QByteArray("1,5\n") << 1.0;
}

void LinkDecodingTest::convertWithCommaSeparator()
{
    QFETCH(QByteArray, line);
    QFETCH(double, value);
    DecimalSeparators::setSystem(QStringLiteral(","));
    QCOMPARE(ConvRevDataToNumericalValue(line, int(line.size()) - 1), value);
}

void LinkDecodingTest::convertStopsAtLast()
{
    const QByteArray line("12.345\n");
    QCOMPARE(ConvRevDataToNumericalValue(line, 1), 12.0);
    QCOMPARE(ConvRevDataToNumericalValue(line, 100), 12.345);
}

void LinkDecodingTest::validity_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("valid");
    QTest::newRow("0.000") << QByteArray("0.000\n") << true;
    QTest::newRow("12.345") << QByteArray("12.345\n") << true;
    QTest::newRow("01.23 has five") << QByteArray("01.23\n") << true;
    QTest::newRow("1.23 has four") << QByteArray("1.23\n") << false;
    QTest::newRow("0 alone") << QByteArray("0\n") << false;
    QTest::newRow("letters first") << QByteArray("ERROR\n") << false;
    QTest::newRow("letter in the first five") << QByteArray("12.V45\n") << false;
    QTest::newRow("exponent form") << QByteArray("+1.2345E+01\n") << true;
    QTest::newRow("five characters without line feed") << QByteArray("12345") << true;
    QTest::newRow("carriage return inside the first five") << QByteArray("1.2\r\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void LinkDecodingTest::validity()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, valid);
    QCOMPARE(CheckRevDataValidValue(line, int(line.size()) - 1), valid);
}

void LinkDecodingTest::truncation_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("truncated");
    QTest::newRow("positive fraction") << 1.9 << qint64(1);
    QTest::newRow("negative fraction") << -1.9 << qint64(-1);
    QTest::newRow("huge") << 1e300 << std::numeric_limits<qint64>::max();
    QTest::newRow("huge negative") << -1e300 << std::numeric_limits<qint64>::min();
    QTest::newRow("infinity") << qInf() << qint64(0);
    QTest::newRow("not a number") << qQNaN() << qint64(0);
}

void LinkDecodingTest::truncation()
{
    QFETCH(double, value);
    QFETCH(qint64, truncated);
    QCOMPARE(TruncateReplyValue(value), truncated);
}

QTEST_GUILESS_MAIN(LinkDecodingTest)
#include "link_decoding_test.moc"
