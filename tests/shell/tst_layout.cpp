#include "ShellFixture.h"

#include "ProportionalLayout.h"
#include "DataFolder.h"
#include "RecordSpool.h"
#include "StatusBar.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTcpServer>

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
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("text");
        QTest::newRow("delivered, English") << 1 << 0 << int(ServerProblem::None) << QStringLiteral("Records: delivered");
        QTest::newRow("three going, English") << 1 << 3 << int(ServerProblem::None) << QStringLiteral("Records: 3 waiting");
        QTest::newRow("three, server away, English")
            << 1 << 3 << int(ServerProblem::Unreachable) << QStringLiteral("Records: 3 waiting, server unreachable");
        QTest::newRow("none, not set up, English")
            << 1 << 0 << int(ServerProblem::NotSetUp) << QStringLiteral("Records: server not set up");
        QTest::newRow("three, no rights, Chinese")
            << 0 << 3 << int(ServerProblem::Permission) << QStringLiteral("记录：3 次等待上传，无权限");
    }
    void waitingRunsInTheStatusRow()
    {
        QFETCH(int, language);
        QFETCH(int, runs);
        QFETCH(int, problem);
        QFETCH(QString, text);
        ShellFixture f;
        QVERIFY(f.startWithSilentInstrument());
        f.window->ChangeLanguage(quint8(language));
        f.window->statusBar()->setSettingsFolderNote(QStringLiteral("/home/op/.local/share/voltdeck"));
        auto* spool = qobject_cast<QLabel*>(control(f.window.get(), "LabelStatusBarSpool"));
        QWidget* folder = control(f.window.get(), "LabelStatusBarFolder");
        QWidget* model = control(f.window.get(), "LabelStatusBarModel");
        QVERIFY(folder->isVisible());
        DeliveryState state;
        state.active = true;
        state.waiting = runs;
        state.problem = ServerProblem(problem);
        state.detail = QStringLiteral("the server's own words");
        f.window->statusBar()->setRecordDelivery(state);
        QCOMPARE(spool->text(), text);
        QCOMPARE(spool->toolTip(), state.detail);
        QVERIFY(spool->isVisible());
        QVERIFY(!folder->isVisible());
        QCOMPARE(spool->y(), model->y());  // in the status row, not over the page frames
        f.window->statusBar()->setRecordDelivery(DeliveryState());
        QVERIFY(!spool->isVisible());
        QVERIFY(folder->isVisible());
        f.window->ChangeLanguage(1);
    }

    // A record server that cannot be reached: the status bar says so (the server's words in the
    // tooltip) and one notice, waiting for nobody, tells it; the retries add none.
    void unreachableRecordServerIsToldOnce()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        const QString spool = QDir(DataFolder::standard()).filePath(RecordSpool::fileName());
        ShellFixture f;
        QVERIFY(f.startSim());
        f.sim->setFault(SimFault::Silent, true);
        {
            IniFile ini(f.iniPath());
            for (const auto& [key, value] : QList<QPair<QString, QString>>{{"Enabled", "1"},
                                                                           {"Host", "127.0.0.1"},
                                                                           {"Port", QString::number(port)},
                                                                           {"Database", "records"},
                                                                           {"User", "station"},
                                                                           {"SslMode", "disable"}})
                ini.writeString(QStringLiteral("RecordServer"), key, value);
        }
        f.startWindow();
        auto* field = qobject_cast<QLabel*>(control(f.window.get(), "LabelStatusBarSpool"));
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), QStringLiteral("Records: server unreachable"), 10000);
        QVERIFY(field->isVisible());
        QVERIFY2(field->toolTip().contains(QStringLiteral("cannot be reached")), qPrintable(field->toolTip()));
        const auto notices = [] {
            QStringList texts;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                    texts << box->text();
            return texts;
        };
        QTRY_COMPARE(notices().size(), 1);
        QVERIFY2(notices().first().contains(QStringLiteral("cannot be delivered to the record server")),
                 qPrintable(notices().first()));
        QTest::qWait(2500);  // past the first retry
        QCOMPARE(notices().size(), 1);
        f.window->close();
        f.window.reset();
        QFile::remove(spool);
    }
};

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
