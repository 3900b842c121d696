#include "IniText.h"

#include <QStringEncoder>
#include <QTest>

using namespace vd;

class TestIniText : public QObject
{
    Q_OBJECT

private slots:
    void unchangedTextSerialisesToItsBytes_data();
    void unchangedTextSerialisesToItsBytes();
    void editsLeaveOtherLinesAlone();
};

void TestIniText::unchangedTextSerialisesToItsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QStringEncoder gb18030("GB18030");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("plain") << QByteArray("[A]\nx=1\n");
    QTest::newRow("CRLF") << QByteArray("[A]\r\nx=1\r\n");
    QTest::newRow("mixed endings") << QByteArray("[A]\r\nx=1\ny=2\r\n");
    QTest::newRow("no final line end") << QByteArray("[A]\nx=1");
    QTest::newRow("bare CR at the end") << QByteArray("[A]\nx=1\r");
    QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF[A]\nx=1\n");
    QTest::newRow("GB18030") << QByteArray(gb18030.encode(QStringLiteral("[TestPara]\nName=中文方案\n")));
    QTest::newRow("blanks and comments") << QByteArray("\n  [A]  \n ; note\n  x =  1 \t\n\n");
    QTest::newRow("binary junk") << QByteArray("\x00\x01\xff\xfe junk \x80", 9);
}

void TestIniText::unchangedTextSerialisesToItsBytes()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(IniText(bytes).serialize(), bytes);
}

void TestIniText::editsLeaveOtherLinesAlone()
{
    IniText text(QByteArray("; kept\r\n[a]\r\n  X = 1 \r\nstale=old\r\n\r\n[B]\r\nz=3"));
    text.apply({{QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2")},
                {QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("new")},
                {QStringLiteral("C"), QStringLiteral("k"), QStringLiteral("v")}});
    QCOMPARE(text.serialize(),
             QByteArray("; kept\r\n[a]\r\nX=2\r\nstale=old\r\ny=new\r\n\r\n[B]\r\nz=3\r\n[C]\r\nk=v\r\n"));
    QString value;
    QVERIFY(text.find(QStringLiteral("A"), QStringLiteral("STALE"), &value));
    QCOMPARE(value, QStringLiteral("old"));
    QVERIFY(!text.find(QStringLiteral("B"), QStringLiteral("x"), &value));
    QCOMPARE(text.keyValues(QStringLiteral("a")),
             (QList<QPair<QString, QString>>{{"X", "2"}, {"stale", "old"}, {"y", "new"}}));
}

QTEST_APPLESS_MAIN(TestIniText)
#include "tst_initext.moc"
