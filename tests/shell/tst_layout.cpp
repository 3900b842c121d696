#include "ShellFixture.h"

#include "ProportionalLayout.h"
#include "StatusBar.h"

#include <QLabel>

#include <QTest>
#include <cmath>

using namespace vd;
using namespace vd::test;

class TestLayout : public QObject
{
    Q_OBJECT

private:
    static QWidget* control(MainWindow* w, const char* name)
    {
        for (QWidget* c : w->findChildren<QWidget*>(QLatin1String(name)))
            if (c->window() == w)
                return c;
        return nullptr;
    }

private slots:
    void initTestCase() { Translations::apply(1); }

    void rightPanelsStartAtTheirFractionAtDesignSize()
    {
        ShellFixture f;
        QVERIFY(f.startWithSilentInstrument());
        f.window->resize(1014, 704);
        QTest::qWait(50);
        QCOMPARE(control(f.window.get(), "PanelHotKeyMain")->x(), int(std::lround(1014 * 0.698)));
        QCOMPARE(control(f.window.get(), "PanelProgramSetMain")->x(), int(std::lround(1014 * 0.696)));
        QCOMPARE(control(f.window.get(), "iPlotPower")->geometry(),
                 QRect(int(std::lround(1014 * 0.015)), int(std::lround(704 * 0.115)), int(std::lround(1014 * 0.648)),
                       int(std::lround(704 * 0.39))));
        // Pictures keep their proportions.
        const QWidget* config = control(f.window.get(), "ImageButtonSystemConfig");
        QCOMPARE(config->width(), int(std::lround(config->height() * 189.0 / 73.0)));
        const QWidget* sw = control(f.window.get(), "ImageOutputState");
        QCOMPARE(sw->width(), int(std::lround(sw->height() * 44.0 / 94.0)));
    }

    void tooSmallWindowSnapsToMinimum()
    {
        ShellFixture f;
        QVERIFY(f.startWithSilentInstrument());
        f.window->resize(700, 500);
        QTest::qWait(50);
        QCOMPARE(f.window->size(), QSize(790, 560));
    }

    void onePixelResizeMovesNothing()
    {
        ShellFixture f;
        QVERIFY(f.startWithSilentInstrument());
        f.window->resize(1014, 704);
        QTest::qWait(50);
        const QRect knob = control(f.window.get(), "iKnobVoltage")->geometry();
        const int passes = f.window->proportionalLayout()->fullPasses();
        f.window->resize(1015, 705);
        QTest::qWait(50);
        QCOMPARE(control(f.window.get(), "iKnobVoltage")->geometry(), knob);
        QCOMPARE(f.window->proportionalLayout()->fullPasses(), passes);
        QCOMPARE(control(f.window.get(), "ImageMainBG")->size(), QSize(1015, 706));
        f.window->resize(1200, 800);
        QTest::qWait(50);
        QVERIFY(control(f.window.get(), "iKnobVoltage")->geometry() != knob);
    }

    void everyMainControlStaysInsideTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("minimum") << QSize(790, 560);
        QTest::newRow("design") << QSize(1014, 704);
        QTest::newRow("large") << QSize(1920, 1080);
    }

    void everyMainControlStaysInsideTheWindow()
    {
        QFETCH(QSize, size);
        ShellFixture f;
        QVERIFY(f.startWithSilentInstrument());
        f.window->resize(size);
        QTest::qWait(50);
        const QRect area(0, 0, size.width() + 1, size.height() + 2);
        for (QWidget* w : f.window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!w->isVisible() || w->isWindow())
                continue;
            QVERIFY2(area.contains(w->geometry()), qPrintable(w->objectName() + QStringLiteral(" ") +
                                                               QString::number(w->x()) + QStringLiteral(",") + QString::number(w->y())));
        }
    }

    // Runs waiting for the record server are counted in the status row, in the folder note's
    // place while they wait, in either language.
    void waitingRunsInTheStatusRow_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("runs");
        QTest::addColumn<QString>("text");
        QTest::newRow("one, English") << 1 << 1 << QStringLiteral("1 run waiting for the record server");
        QTest::newRow("three, English") << 1 << 3 << QStringLiteral("3 runs waiting for the record server");
        QTest::newRow("three, Chinese") << 0 << 3 << QStringLiteral("3 次测试等待上传到记录服务器");
    }
    void waitingRunsInTheStatusRow()
    {
        QFETCH(int, language);
        QFETCH(int, runs);
        QFETCH(QString, text);
        ShellFixture f;
        QVERIFY(f.startWithSilentInstrument());
        f.window->ChangeLanguage(quint8(language));
        f.window->statusBar()->setSettingsFolderNote(QStringLiteral("/home/op/.local/share/voltdeck"));
        auto* spool = qobject_cast<QLabel*>(control(f.window.get(), "LabelStatusBarSpool"));
        QWidget* folder = control(f.window.get(), "LabelStatusBarFolder");
        QWidget* model = control(f.window.get(), "LabelStatusBarModel");
        QVERIFY(folder->isVisible());
        f.window->statusBar()->setWaitingRuns(runs);
        QCOMPARE(spool->text(), text);
        QVERIFY(spool->isVisible());
        QVERIFY(!folder->isVisible());
        QCOMPARE(spool->y(), model->y());  // in the status row, not over the page frames
        f.window->statusBar()->setWaitingRuns(0);
        QVERIFY(!spool->isVisible());
        QVERIFY(folder->isVisible());
        f.window->ChangeLanguage(1);
    }
};

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
