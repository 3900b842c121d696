// The about box's text in both languages and the help file chosen for each language.
#include "AboutDialog.h"
#include "HelpLauncher.h"
#include "ScrollingText.h"
#include "Translations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vd;

namespace {
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}
} // namespace

class TestAboutHelp : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Translations::apply(1); }

    void aboutLines_data()
    {
        QTest::addColumn<quint8>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("chinese") << quint8(0) << QStringLiteral("关于电源监控软件")
                                 << QStringList{QStringLiteral("<Title1>电源监控软件 V<Version>"), QString(),
                                                QStringLiteral("<Title2>主要功能模块"), QStringLiteral("<Text1>系统参数设置"),
                                                QStringLiteral("热键快速设置"), QStringLiteral("电压扫描功能"),
                                                QStringLiteral("自由设置功能"), QStringLiteral("LIST编程功能"),
                                                QStringLiteral("自动测试功能"), QStringLiteral("图表管理功能"),
                                                QStringLiteral("查询打印功能"), QString(),
                                                QStringLiteral("<Title2>使用说明"), QStringLiteral("<Text1>请参阅软件相关操作手册"),
                                                QString(), QString(), QStringLiteral("<Title2>"),
                                                QStringLiteral("感谢您选择本公司系列产品！")};
        QTest::newRow("english") << quint8(1) << QStringLiteral("About Power Software")
                                 << QStringList{QStringLiteral("<Title1>Power V<Version>"), QString(),
                                                QStringLiteral("<Title2>Main Function Module"),
                                                QStringLiteral("<Text1>Sysytem Configuration"),
                                                QStringLiteral("Hotkeys Setting"), QStringLiteral("Voltage Sweeping Function"),
                                                QStringLiteral("Free Setting Function"), QStringLiteral("LIST Programming Function"),
                                                QStringLiteral("AutoTest Function"), QStringLiteral("Graph Management Function"),
                                                QStringLiteral("Query Printing Function"), QString(),
                                                QStringLiteral("<Title2>User's Guide"),
                                                QStringLiteral("<Text1>Please refer to the software manual."), QString(),
                                                QString(), QStringLiteral("<Title2>"),
                                                QStringLiteral("Thanks for buying products!")};
    }

    void aboutLines()
    {
        QFETCH(quint8, language);
        QFETCH(QString, caption);
        QFETCH(QStringList, lines);
        Translations::apply(language);
        AboutDialog about(language);
        QCOMPARE(AboutDialog::caption(), caption);
        QCOMPARE(about.text()->lines(), lines);
        QCOMPARE(about.size(), QSize(254, 348));
        QCOMPARE(about.text()->objectName(), QStringLiteral("AAScrollText1"));
    }

    void titleCarriesTheBuildsMajorMinorVersion()
    {
        Translations::apply(1);
        AboutDialog about(1);
        const QString shortVersion = QStringLiteral(EXPECTED_VERSION_SHORT);
        QCOMPARE(AboutDialog::versionText(), shortVersion);
        QCOMPARE(AboutDialog::versionText(true).count(QLatin1Char('.')), 3);
        QVERIFY(AboutDialog::versionText(true).startsWith(shortVersion + QLatin1Char('.')));
        const auto drawn = about.text()->drawnLines();
        QCOMPARE(drawn.first().text, QStringLiteral("Power V") + shortVersion);
        QCOMPARE(drawn.first().style, QStringLiteral("Title1"));
        // Untagged function lines keep the style of the tagged line before them.
        QCOMPARE(drawn.at(4).text, QStringLiteral("Hotkeys Setting"));
        QCOMPARE(drawn.at(4).style, QStringLiteral("Text1"));
        QCOMPARE(drawn.at(17).style, QStringLiteral("Title2"));
    }

    void styles()
    {
        const ScrollingText::Style title1 = ScrollingText::style(QStringLiteral("Title1"));
        QCOMPARE(title1.font.pixelSize(), 24);
        QVERIFY(title1.font.bold());
        const ScrollingText::Style title2 = ScrollingText::style(QStringLiteral("Title2"));
        QCOMPARE(title2.font.pixelSize(), 16);
        QCOMPARE(title2.colour, QColor(Qt::blue));
        QCOMPARE(title2.shadow, QPoint(1, 1));
        QCOMPARE(ScrollingText::style(QStringLiteral("Text1")).font.pixelSize(), 14);
    }

    void textScrolls()
    {
        AboutDialog about(1);
        about.show();
        const int before = about.text()->offset();
        const int layouts = about.text()->layoutCount();
        QTRY_VERIFY_WITH_TIMEOUT(about.text()->offset() > before + 3, 2000);
        // Moving is painting only: the lines were laid out when the text was set.
        QCOMPARE(about.text()->layoutCount(), layouts);
    }

    void helpFileForLanguage_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<quint8>("language");
        QTest::addColumn<QString>("opened");
        const QString zhChm = QStringLiteral("Chinese(PRC).chm");
        const QString enChm = QStringLiteral("English(United States).chm");
        const QString zhHtml = QStringLiteral("help/zh_CN/index.html");
        const QString enHtml = QStringLiteral("help/en/index.html");
        QTest::newRow("english compiled help preferred") << QStringList{enChm, enHtml, zhChm} << quint8(1) << enChm;
        QTest::newRow("chinese compiled help preferred") << QStringList{enChm, zhHtml, zhChm} << quint8(0) << zhChm;
        QTest::newRow("english manual without compiled help") << QStringList{zhChm, enHtml} << quint8(1) << enHtml;
        QTest::newRow("chinese manual without compiled help") << QStringList{enChm, zhHtml} << quint8(0) << zhHtml;
        QTest::newRow("any nonzero language is english") << QStringList{enChm} << quint8(5) << enChm;
    }

    void helpFileForLanguage()
    {
        QFETCH(QStringList, present);
        QFETCH(quint8, language);
        QFETCH(QString, opened);
        QTemporaryDir program;
        for (const QString& name : present)
            touch(program.filePath(name));
        QTemporaryDir elsewhere;
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());  // the working folder plays no part
        HelpLauncher launcher(program.path());
        QList<QUrl> urls;
        launcher.setOpener([&urls](const QUrl& url) { urls.append(url); return true; });
        QString error;
        const bool ok = launcher.open(language, &error);
        QDir::setCurrent(cwd);
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(urls.size(), 1);
        QCOMPARE(urls.first().toLocalFile(), QFileInfo(program.filePath(opened)).absoluteFilePath());
    }

    void nothingToOpenSaysSo_data()
    {
        QTest::addColumn<quint8>("language");
        QTest::addColumn<bool>("filePresent");
        QTest::addColumn<QString>("expected");
        QTest::newRow("english, no help installed") << quint8(1) << false << QStringLiteral("No help is installed");
        QTest::newRow("chinese, no help installed") << quint8(0) << false << QStringLiteral("没有安装帮助");
        QTest::newRow("english, no viewer") << quint8(1) << true << QStringLiteral("could not be opened");
        QTest::newRow("chinese, no viewer") << quint8(0) << true << QStringLiteral("无法打开帮助文件");
    }

    void nothingToOpenSaysSo()
    {
        QFETCH(quint8, language);
        QFETCH(bool, filePresent);
        QFETCH(QString, expected);
        Translations::apply(language);
        QTemporaryDir program;
        if (filePresent)
            touch(program.filePath(HelpLauncher::manualPage(language)));
        HelpLauncher launcher(program.path());
        int calls = 0;
        launcher.setOpener([&calls](const QUrl&) { ++calls; return false; });
        QString error;
        QVERIFY(!launcher.open(language, &error));
        QVERIFY2(error.contains(expected), qPrintable(error));
        QCOMPARE(calls, filePresent ? 1 : 0);
    }
};

QTEST_MAIN(TestAboutHelp)
#include "tst_AboutHelp.moc"
