// The help button, F1 and the about box, through the main window.
#include "ShellFixture.h"

#include "AboutDialog.h"
#include "HelpLauncher.h"
#include "LanguageController.h"
#include "TitleActions.h"
#include "ScrollingText.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace vd;
using namespace vd::test;

namespace {
// Records every about box that appears and closes it.
class AboutBoxWatcher : public QObject
{
public:
    AboutBoxWatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* about = qobject_cast<AboutDialog*>(w); about && about->isVisible()) {
                    titles.append(about->windowTitle());
                    firstLines.append(about->text()->lines().value(0));
                    modal.append(about->isModal());
                    about->reject();
                }
            }
        });
        m_timer.start(20);
    }
    QStringList titles;
    QStringList firstLines;
    QList<bool> modal;

private:
    QTimer m_timer;
};
} // namespace

class TestHelpAbout : public QObject
{
    Q_OBJECT

    struct Rig {
        ShellFixture f;
        QTemporaryDir program;
        QList<QUrl> opened;
        bool start(const QString& manualLanguage)
        {
            if (!f.startWithSilentInstrument())
                return false;
            f.window->ChangeLanguage(manualLanguage == QLatin1String("0") ? 0 : 1);
            f.window->language()->setUiLanguage(manualLanguage == QLatin1String("0") ? 0 : 1);
            for (const QString& name : {HelpLauncher::compiledHelpFileName(0), HelpLauncher::compiledHelpFileName(1)}) {
                QFile file(program.filePath(name));
                if (!file.open(QIODevice::WriteOnly))
                    return false;
            }
            f.window->helpLauncher().setProgramFolder(program.path());
            f.window->helpLauncher().setOpener([this](const QUrl& url) { opened.append(url); return true; });
            return true;
        }
        QWidget* helpButton() { return f.window->findChild<QWidget*>(QStringLiteral("ImageButtonSystemHelp")); }
    };

private slots:
    void init() { Translations::apply(1); }
    void cleanup() { Translations::apply(1); }

    void f1OpensHelpOfTheCurrentLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("file");
        QTest::newRow("english") << QStringLiteral("1") << QStringLiteral("English(United States).chm");
        QTest::newRow("chinese") << QStringLiteral("0") << QStringLiteral("Chinese(PRC).chm");
    }

    void f1OpensHelpOfTheCurrentLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, file);
        Rig rig;
        QVERIFY(rig.start(language));
        QTemporaryDir elsewhere;
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());
        rig.f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.f.window.get()));
        QTest::keyClick(rig.f.window.get(), Qt::Key_F1);
        QDir::setCurrent(cwd);
        QCOMPARE(rig.opened.size(), 1);
        QCOMPARE(rig.opened.first().toLocalFile(), QDir(rig.program.path()).filePath(file));
    }

    void leftClickOpensHelpRightPressOpensAboutBox()
    {
        Rig rig;
        QVERIFY(rig.start(QStringLiteral("1")));
        AboutBoxWatcher watcher;
        QTest::mouseClick(rig.helpButton(), Qt::LeftButton);
        QCOMPARE(rig.opened.size(), 1);
        QVERIFY(watcher.titles.isEmpty());

        QTest::mousePress(rig.helpButton(), Qt::RightButton);
        QCOMPARE(rig.opened.size(), 1);  // the help file is not opened again
        QCOMPARE(watcher.titles, QStringList{QStringLiteral("About Power Software")});
        QCOMPARE(watcher.modal, QList<bool>{true});
        QTest::mouseRelease(rig.helpButton(), Qt::RightButton);
        QCOMPARE(rig.opened.size(), 1);
    }

    void reopenedAboutBoxFollowsTheLanguage()
    {
        Rig rig;
        QVERIFY(rig.start(QStringLiteral("1")));
        AboutBoxWatcher watcher;
        rig.f.window->titleActions()->ImageButtonSystemHelpMouseDown();
        rig.f.window->language()->setUiLanguage(0);
        rig.f.window->ChangeLanguage(0);
        rig.f.window->titleActions()->ImageButtonSystemHelpMouseDown();
        QCOMPARE(watcher.titles, (QStringList{QStringLiteral("About Power Software"), QStringLiteral("关于电源监控软件")}));
        QCOMPARE(watcher.firstLines,
                 (QStringList{QStringLiteral("<Title1>Power V<Version>"), QStringLiteral("<Title1>电源监控软件 V<Version>")}));
    }

    void missingHelpGivesAClearMessage()
    {
        Rig rig;
        QVERIFY(rig.start(QStringLiteral("1")));
        QTemporaryDir empty;
        rig.f.window->helpLauncher().setProgramFolder(empty.path());
        MessageBoxCloser closer;
        rig.f.window->titleActions()->ImageButtonSystemHelpClick();
        QCOMPARE(closer.texts.size(), 1);
        QVERIFY2(closer.texts.first().contains(QStringLiteral("No help is installed")), qPrintable(closer.texts.first()));
        QVERIFY(rig.opened.isEmpty());
    }
};

QTEST_MAIN(TestHelpAbout)
#include "tst_helpabout.moc"
