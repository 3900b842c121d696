#include "Language.h"

#include <QLocale>
#include <QTest>

using namespace vd;

class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    void localeIds_data();
    void localeIds();
    void rule_data();
    void rule();
    void autoDetectOnLocales_data();
    void autoDetectOnLocales();
};

void TestLanguage::localeIds_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("id");
    QTest::newRow("Chinese (China)") << QLocale(QLocale::Chinese, QLocale::China) << "0804";
    QTest::newRow("zh_CN by name") << QLocale(QStringLiteral("zh_CN")) << "0804";
    QTest::newRow("Chinese (Taiwan)") << QLocale(QStringLiteral("zh_TW")) << "0404";
    QTest::newRow("Chinese (Hong Kong)") << QLocale(QStringLiteral("zh_HK")) << "0C04";
    QTest::newRow("Chinese (Singapore)") << QLocale(QStringLiteral("zh_SG")) << "1004";
    QTest::newRow("English (US)") << QLocale(QStringLiteral("en_US")) << "0409";
    QTest::newRow("English (UK)") << QLocale(QStringLiteral("en_GB")) << "0809";
    QTest::newRow("German") << QLocale(QStringLiteral("de_DE")) << "0407";
    QTest::newRow("German (Austria)") << QLocale(QStringLiteral("de_AT")) << "0C07";
    QTest::newRow("Japanese") << QLocale(QStringLiteral("ja_JP")) << "0411";
    QTest::newRow("Brazilian Portuguese") << QLocale(QStringLiteral("pt_BR")) << "0416";
    QTest::newRow("C locale is unknown") << QLocale::c() << "0000";
}

void TestLanguage::localeIds()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, id);
    QCOMPARE(LocaleLanguageId(locale), id);
}

void TestLanguage::rule_data()
{
    QTest::addColumn<bool>("autoDetect");
    QTest::addColumn<int>("manual");
    QTest::addColumn<QString>("localeId");
    QTest::addColumn<int>("language");

    QTest::newRow("auto, Chinese (PRC)") << true << 0 << "0804" << 0;
    QTest::newRow("auto, Chinese (PRC), manual English ignored") << true << 1 << "0804" << 0;
    QTest::newRow("auto, Chinese (Taiwan)") << true << 0 << "0404" << 1;
    QTest::newRow("auto, Chinese (Hong Kong)") << true << 0 << "0C04" << 1;
    QTest::newRow("auto, English (US)") << true << 0 << "0409" << 1;
    QTest::newRow("auto, unknown locale") << true << 0 << "0000" << 1;
    QTest::newRow("auto, query failed") << true << 0 << "" << 1;
    QTest::newRow("manual Chinese on an English locale") << false << 0 << "0409" << 0;
    QTest::newRow("manual English on a Chinese locale") << false << 1 << "0804" << 1;
    QTest::newRow("manual other non-zero value") << false << 7 << "0804" << 1;
    QTest::newRow("manual negative value") << false << -1 << "0804" << 1;
}

void TestLanguage::rule()
{
    QFETCH(bool, autoDetect);
    QFETCH(int, manual);
    QFETCH(QString, localeId);
    QFETCH(int, language);
    QCOMPARE(int(LanguageFromRule(autoDetect, manual, localeId)), language);
}

// Only Chinese as spoken in China gives Chinese; every other locale English.
void TestLanguage::autoDetectOnLocales_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("language");
    QTest::newRow("zh_CN") << QLocale(QStringLiteral("zh_CN")) << 0;
    QTest::newRow("zh_CN in simplified script") << QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China) << 0;
    QTest::newRow("zh_TW") << QLocale(QStringLiteral("zh_TW")) << 1;
    QTest::newRow("zh_HK") << QLocale(QStringLiteral("zh_HK")) << 1;
    QTest::newRow("zh_SG") << QLocale(QStringLiteral("zh_SG")) << 1;
    QTest::newRow("zh_MO") << QLocale(QStringLiteral("zh_MO")) << 1;
    QTest::newRow("en_US") << QLocale(QStringLiteral("en_US")) << 1;
    QTest::newRow("en_CN") << QLocale(QLocale::English, QLocale::China) << 1;
    QTest::newRow("ja_JP") << QLocale(QStringLiteral("ja_JP")) << 1;
    QTest::newRow("C") << QLocale::c() << 1;
}

void TestLanguage::autoDetectOnLocales()
{
    QFETCH(QLocale, locale);
    QFETCH(int, language);
    QCOMPARE(int(LanguageFromRule(true, 0, LocaleLanguageId(locale))), language);
    QCOMPARE(int(LanguageFromRule(true, 1, LocaleLanguageId(locale))), language);
}

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
