/*
 * Qt Test suite for two plots fed by one ReadingStore: the embedded LivePlot and the PlotWindow
 * dialog with its WindowPlot, toolbar of PictureButtons and statistics table. init builds a fresh
 * store and constructs both plots on a pointer to it, and cleanup destroys them again before the
 * store, so every test starts from empty data and language 1. Tests append readings to the store
 * and then either force a redraw with refreshNow or let the event loop run. They then check axis
 * ranges, drawn screen points, statistics text, captions in both languages, button states, file
 * dialogs, printing and how often redraws happen.
 */
#include "LivePlot.h"
#include "PictureButton.h"
#include "PlotStatsTable.h"
#include "PlotWindow.h"
#include "ReadingStore.h"
#include "SeriesPlottable.h"
#include "Translations.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <limits>
#include <memory>

using namespace vd;

// Qt Test calls each private slot as one test function, with init before it and cleanup after it;
// a slot ending in _data supplies the rows for the slot of the same name, which then runs once per
// row.
class TestPlotWidgets : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void bothPlotsDrawEachValidReadingOnce();
    void valueAxisFollowsTheLimits();
    void timeAxisTracksTheNewestPoint();
    void valueAxisWidensToTheReadingsInView();
    void menuActions_data();
    void menuActions();
    void zoomThenResumeRestoresTheSpans();
    void autoScaleFitsTheData();
    void autoScaleStaysSaneWithHugeValues();
    void doubleClickAndMenuAskForThePlotWindow();
    void pressedLookPairs();
    void toolbarChangesTheAxes();
    void captions_data();
    void captions();
    void legendShowsStatistics();
    void layoutFollowsTheWindowSize();
    void fileDialogsStartInTheProgramFolder_data();
    void fileDialogsStartInTheProgramFolder();
    void printsToPdfAndSavesPictures();
    void cancelHidesTheWindow();
    void manyPointsDrawFromTheSummary();
    void gapInReadingsBreaksTheLine_data();
    void gapInReadingsBreaksTheLine();
    void redrawsAreCoalesced();
    void noRedrawWhileHiddenOrMinimised();
    void windowOpenedAfterTenMinutesShowsEverything();

private:
    // Looks up a toolbar button on the window by object name; findChild returns null for an
    // unknown name, and the callers dereference the result without checking.
    PictureButton* button(const char* name) const
    {
        return m_window->findChild<PictureButton*>(QString::fromLatin1(name));
    }
    // Searches only the live plot, so only its popup-menu actions can be reached this way.
    QAction* action(const char* name) const
    {
        return m_live->findChild<QAction*>(QString::fromLatin1(name));
    }

    // The unique_ptrs own the objects and the raw pointers below are short aliases for use in the
    // tests; cleanup resets the owners in a fixed order.
    std::unique_ptr<ReadingStore> m_storeOwner;
    std::unique_ptr<LivePlot> m_liveOwner;
    std::unique_ptr<PlotWindow> m_windowOwner;
    ReadingStore* m_store = nullptr;
    LivePlot* m_live = nullptr;
    PlotWindow* m_window = nullptr;
};

// Language 1 is applied before any widget is built, so the plots start with the English texts from
// the captions table. The fixed 660x300 size gives the live plot's axis rect a known pixel width,
// which the point-count bound in manyPointsDrawFromTheSummary depends on.
void TestPlotWidgets::init()
{
    Translations::apply(1);
    m_storeOwner = std::make_unique<ReadingStore>();
    m_store = m_storeOwner.get();
    m_liveOwner = std::make_unique<LivePlot>(m_store);
    m_live = m_liveOwner.get();
    m_live->resize(660, 300);
    m_windowOwner = std::make_unique<PlotWindow>(m_store);
    m_window = m_windowOwner.get();
}

// The plots were built on a pointer to the store, so both are destroyed before the store. Tests
// such as captions switch the language, so it is put back to 1 here for the next test.
void TestPlotWidgets::cleanup()
{
    m_windowOwner.reset();
    m_liveOwner.reset();
    m_storeOwner.reset();
    Translations::apply(1);
}

// Readings land at times 1 to 7 on channel 1, and only the four finite ones (1, 2, 3, 4) may
// become points. Larger values sit higher on screen, so pixel y must fall from one point to the
// next.
void TestPlotWidgets::bothPlotsDrawEachValidReadingOnce()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QList<double> readings{1.0, nan, 2.0, inf, 3.0, -inf, 4.0};
    double t = 0;
    for (double v : readings)
        m_store->append(1, t += 1.0, v);
    m_live->refreshNow();
    m_window->plot()->refreshNow();
    for (ReadingPlot* plot : {static_cast<ReadingPlot*>(m_live), static_cast<ReadingPlot*>(m_window->plot())}) {
        const QVector<QPointF> points = plot->channel(1)->screenPoints();
        QCOMPARE(points.size(), 4);
        for (int i = 1; i < points.size(); ++i)
            QVERIFY2(points[i].y() < points[i - 1].y(),
                     qPrintable(QStringLiteral("%1 %2").arg(points[i].y()).arg(points[i - 1].y())));  // 1, 2, 3, 4 rise
        // Channel 0 got no readings, so it draws nothing.
        QCOMPARE(plot->channel(0)->screenPoints().size(), 0);
    }
    // Stats row 2 is channel 1 (row 0 holds the headers) and column 1 is the value column, which
    // shows the last reading 4.0 with four decimals.
    QCOMPARE(m_window->plot()->statsTable()->text(2, 1), QStringLiteral("4.0000"));
}

// The second argument is a span, not an upper bound: min -5 with span 130 gives the range -5 to
// 125. The window plot gets the same pair through SetDisplayPlotPara.
void TestPlotWidgets::valueAxisFollowsTheLimits()
{
    m_live->setValueAxis(-5, 120 + 10);
    m_window->SetDisplayPlotPara(-5, 130);
    QCOMPARE(m_live->yAxis->range().lower, -5.0);
    QCOMPARE(m_live->yAxis->range().upper, 125.0);
    QCOMPARE(m_live->valueAxisMin(), -5.0);
    QCOMPARE(m_live->valueAxisSpan(), 130.0);
    QCOMPARE(m_window->plot()->yAxis->range().upper, 125.0);
}

void TestPlotWidgets::timeAxisTracksTheNewestPoint()
{
    // With no readings the time axis sits at 0 to 100.
    m_live->refreshNow();
    QCOMPARE(m_live->xAxis->range().lower, 0.0);
    QCOMPARE(m_live->xAxis->range().upper, 100.0);
    // Readings at t = 0..250: tracking moves the 100-wide view to end at the newest time, giving
    // 150 to 250.
    for (int i = 0; i <= 250; ++i)
        m_store->append(0, i, std::sin(i / 10.0));
    m_live->refreshNow();
    QVERIFY(m_live->isTracking());
    QCOMPARE(m_live->xAxis->range().upper, 250.0);
    QCOMPARE(m_live->xAxis->range().size(), 100.0);
}

// The set range is -5 to -5+70 = 65. Readings at t = 10 with 200 and -1e300 lie outside it, so the
// view widens to include them while still passing QCPRange::validRange.
void TestPlotWidgets::valueAxisWidensToTheReadingsInView()
{
    m_live->setValueAxis(-5, 70);
    m_store->append(0, 10, 200.0);
    m_store->append(1, 10, -1e300);
    m_live->refreshNow();
    QCOMPARE(m_live->yAxis->range().upper, 200.0);
    QVERIFY(QCPRange::validRange(m_live->yAxis->range()));
    QVERIFY(m_live->yAxis->range().lower < -1e200);
    // Once those readings scroll out of view the set range is back.
    for (int t = 11; t <= 150; ++t)
        m_store->append(0, t, 1.0);
    // Newest time 150 with a 100 s span gives the view 50 to 150, which no longer contains t = 10.
    m_live->refreshNow();
    QCOMPARE(m_live->yAxis->range().lower, -5.0);
    QCOMPARE(m_live->yAxis->range().upper, 65.0);
}

// Expected item at each index of the 7-entry popup menu; an empty name marks a separator.
void TestPlotWidgets::menuActions_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("objectName");
    QTest::newRow("resume") << 0 << QStringLiteral("PopupMenuPlotPowerResume");
    QTest::newRow("auto scale") << 1 << QStringLiteral("PopupMenuPlotPowerZoomToFit");
    QTest::newRow("first separator") << 2 << QString();
    QTest::newRow("zoom in") << 3 << QStringLiteral("PopupMenuPlotPowerZoomIn");
    QTest::newRow("zoom out") << 4 << QStringLiteral("PopupMenuPlotPowerZoomOut");
    QTest::newRow("second separator") << 5 << QString();
    QTest::newRow("display plot") << 6 << QStringLiteral("PopupMenuPlotPowerDisplayPlot");
}

void TestPlotWidgets::menuActions()
{
    QFETCH(int, position);
    QFETCH(QString, objectName);
    QCOMPARE(m_live->objectName(), QStringLiteral("iPlotPower"));
    QMenu* menu = m_live->popupMenu();
    QCOMPARE(menu->objectName(), QStringLiteral("PopupMenuPlotPower"));
    QCOMPARE(menu->actions().size(), 7);
    QAction* a = menu->actions().at(position);
    // A row with an empty name must be a separator, and a row with a name must not be.
    QCOMPARE(a->isSeparator(), objectName.isEmpty());
    if (!objectName.isEmpty())
        QCOMPARE(a->objectName(), objectName);
}

// With readings at 0..300 and tracking on, time starts as 200 to 300 and value as -5 to 65; both
// spans are captured before zooming.
void TestPlotWidgets::zoomThenResumeRestoresTheSpans()
{
    m_live->setValueAxis(-5, 70);
    for (int i = 0; i <= 300; ++i)
        m_store->append(0, i, 10);
    m_live->refreshNow();
    const QCPRange time = m_live->xAxis->range();
    const QCPRange value = m_live->yAxis->range();

    // Zooming halves both spans and also stops tracking.
    action("PopupMenuPlotPowerZoomIn")->trigger();
    QVERIFY(!m_live->isTracking());
    QCOMPARE(m_live->xAxis->range().size(), time.size() / 2);
    QCOMPARE(m_live->yAxis->range().size(), value.size() / 2);
    // Net factor over this in, out, out, out sequence, starting from one half: 1/2 → 1/4 → 1/2 → 1
    // → 2, so both spans end at twice the original.
    action("PopupMenuPlotPowerZoomIn")->trigger();
    action("PopupMenuPlotPowerZoomOut")->trigger();
    action("PopupMenuPlotPowerZoomOut")->trigger();
    action("PopupMenuPlotPowerZoomOut")->trigger();
    QCOMPARE(m_live->xAxis->range().size(), time.size() * 2);
    QCOMPARE(m_live->yAxis->range().size(), value.size() * 2);

    // Readings arriving while zoomed do not move the axes...
    m_store->append(0, 400, 10);
    m_live->refreshNow();
    QCOMPARE(m_live->xAxis->range().size(), time.size() * 2);
    QVERIFY(m_live->xAxis->range().upper < 400);

    // ...until tracking resumes with the spans in force before the zoom.
    action("PopupMenuPlotPowerResume")->trigger();
    QVERIFY(m_live->isTracking());
    QCOMPARE(m_live->xAxis->range().size(), time.size());
    QCOMPARE(m_live->xAxis->range().upper, 400.0);
    QCOMPARE(m_live->yAxis->range().lower, value.lower);
    QCOMPARE(m_live->yAxis->range().upper, value.upper);
}

// Channel 0 covers t = 5..1005 near 20±1, channel 1 is flat at 0.5, and one channel 2 reading at t
// = 3 with -7 sets both the earliest time and the lowest value.
void TestPlotWidgets::autoScaleFitsTheData()
{
    for (int i = 0; i <= 1000; ++i) {
        m_store->append(0, 5 + i, 20 + std::sin(i / 50.0));
        m_store->append(1, 5 + i, 0.5);
    }
    m_store->append(2, 3, -7);
    action("PopupMenuPlotPowerZoomToFit")->trigger();
    QVERIFY(!m_live->isTracking());
    // Auto scale fits time exactly from the earliest to the newest reading over all channels.
    QCOMPARE(m_live->xAxis->range().lower, 3.0);
    QCOMPARE(m_live->xAxis->range().upper, 1005.0);
    const QCPRange v = m_live->yAxis->range();
    const double top = m_store->series(0).maximum();
    // Value bounds must include the data with a margin under 10% of the data span on each side;
    // with a top near 21 the span is about 28, so lower must lie in (-9.8, -7].
    QVERIFY(v.lower <= -7 && v.lower > -7 - 0.1 * (top + 7));
    QVERIFY(v.upper >= top && v.upper < top + 0.1 * (top + 7));

    // The window's Auto Scale button must fit its plot in the same way as the live plot's menu
    // action.
    m_window->findChild<PictureButton*>(QStringLiteral("ImageZoomToFit"))->click();
    QCOMPARE(m_window->plot()->xAxis->range().lower, 3.0);
    QCOMPARE(m_window->plot()->yAxis->range().lower, v.lower);
}

// Readings of ±1e300 must not push auto scale or a further zoom out into an infinite or invalid
// range. The plot must also still render to a non-null image.
void TestPlotWidgets::autoScaleStaysSaneWithHugeValues()
{
    m_store->append(0, 1, 1.0);
    m_store->append(0, 2, 1e300);
    m_store->append(0, 3, -1e300);
    m_live->autoScale();
    const QCPRange v = m_live->yAxis->range();
    QVERIFY(std::isfinite(v.lower) && std::isfinite(v.upper));
    QVERIFY(v.lower < 1.0 && v.upper > 1.0);
    QVERIFY(QCPRange::validRange(v));
    m_live->zoomOut();  // beyond what an axis can show: stays valid
    QVERIFY(QCPRange::validRange(m_live->yAxis->range()));
    const QImage image = m_live->toPixmap(400, 300).toImage();
    QVERIFY(!image.isNull());
}

void TestPlotWidgets::doubleClickAndMenuAskForThePlotWindow()
{
    // Counts displayPlotRequested emissions.
    QSignalSpy spy(m_live, &LivePlot::displayPlotRequested);
    // The widget has to be shown and exposed before synthetic mouse events reach it.
    m_live->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_live));
    QTest::mouseDClick(m_live, Qt::LeftButton, {}, m_live->rect().center());
    QCOMPARE(spy.count(), 1);
    action("PopupMenuPlotPowerDisplayPlot")->trigger();
    QCOMPARE(spy.count(), 2);
}

// Each tool has a plain button and an ON button at the same position, and one of each pair is
// shown at a time. state() reads the pairs in the order scroll, scroll ON, zoom, zoom ON, box, box
// ON.
void TestPlotWidgets::pressedLookPairs()
{
    auto shown = [this](const char* name) { return !button(name)->isHidden(); };
    auto state = [&] {
        return QList<bool>{shown("ImageipamScroll"), shown("ImageipamScrollON"), shown("ImageipamZoom"),
                           shown("ImageipamZoomON"), shown("ImageZoomBox"), shown("ImageZoomBoxON")};
    };
    WindowPlot* plot = m_window->plot();
    // Start-up is Scroll mode: its ON look is shown, range dragging is enabled, and the other two
    // tools show their plain look.
    QCOMPARE(state(), (QList<bool>{false, true, true, false, true, false}));
    QCOMPARE(plot->axisMode(), WindowPlot::AxisMode::Scroll);
    QVERIFY(plot->interactions().testFlag(QCP::iRangeDrag));
    QCOMPARE(button("ImageipamScroll")->pos(), button("ImageipamScrollON")->pos());

    button("ImageipamScrollON")->click();  // the mode in force: nothing happens
    QCOMPARE(state(), (QList<bool>{false, true, true, false, true, false}));

    // Scroll and Zoom act as a radio pair: choosing Zoom swaps both pairs and enables wheel/range
    // zoom.
    button("ImageipamZoom")->click();
    QCOMPARE(state(), (QList<bool>{true, false, false, true, true, false}));
    QCOMPARE(plot->axisMode(), WindowPlot::AxisMode::Zoom);
    QVERIFY(plot->interactions().testFlag(QCP::iRangeZoom));
    button("ImageipamZoomON")->click();  // the mode in force: nothing happens
    QCOMPARE(state(), (QList<bool>{true, false, false, true, true, false}));
    QCOMPARE(plot->axisMode(), WindowPlot::AxisMode::Zoom);
    QVERIFY(plot->interactions().testFlag(QCP::iRangeZoom));

    // The zoom box toggles on its own without changing the axis mode. Its ON button turns the
    // selection-rect zoom back off, unlike the ON buttons of the axis modes.
    button("ImageZoomBox")->click();
    QCOMPARE(state(), (QList<bool>{true, false, false, true, false, true}));
    QCOMPARE(plot->selectionRectMode(), QCP::srmZoom);
    button("ImageZoomBoxON")->click();
    QCOMPARE(state(), (QList<bool>{true, false, false, true, true, false}));
    QCOMPARE(plot->selectionRectMode(), QCP::srmNone);

    button("ImageipamScroll")->click();
    QCOMPARE(state(), (QList<bool>{false, true, true, false, true, false}));
    QCOMPARE(plot->axisMode(), WindowPlot::AxisMode::Scroll);
}

// Same zoom/resume contract as the live plot's menu, driven by toolbar buttons on the window plot:
// one zoom in halves both spans, two zoom outs leave twice the original, and resume restores the
// exact ranges.
void TestPlotWidgets::toolbarChangesTheAxes()
{
    WindowPlot* plot = m_window->plot();
    // Value axis -5 to 35; the channel 2 readings at 1.5 fall inside it.
    m_window->SetDisplayPlotPara(-5, 40);
    for (int i = 0; i <= 200; ++i)
        m_store->append(2, i, 1.5);
    plot->refreshNow();
    const QCPRange time = plot->xAxis->range();
    const QCPRange value = plot->yAxis->range();
    button("ImageZoomIn")->click();
    QCOMPARE(plot->xAxis->range().size(), time.size() / 2);
    QCOMPARE(plot->yAxis->range().size(), value.size() / 2);
    button("ImageZoomOut")->click();
    button("ImageZoomOut")->click();
    QCOMPARE(plot->xAxis->range().size(), time.size() * 2);
    QCOMPARE(plot->yAxis->range().size(), value.size() * 2);
    button("ImageResume")->click();
    QCOMPARE(plot->xAxis->range().lower, time.lower);
    QCOMPARE(plot->xAxis->range().upper, time.upper);
    QCOMPARE(plot->yAxis->range().lower, value.lower);
    QCOMPARE(plot->yAxis->range().upper, value.upper);
}

// Each table row becomes two test rows: language 0 with the Chinese text and language 1 with the
// English text. The element key is either a widget/action object name or a phrase that captions()
// maps to a widget. The leading spaces in the legend texts are part of the expected header
// strings.
void TestPlotWidgets::captions_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("expected");
    struct Row { const char* element; const char* zh; const char* en; };
    const Row rows[] = {
        {"window caption", "图表", "Plot"},
        {"ButtonCancel", "取消", "Cancel"},
        {"ImageipamScroll", "卷动坐标模式", "Scroll Axis Mode"},
        {"ImageipamScrollON", "卷动坐标模式", "Scroll Axis Mode"},
        {"ImageipamZoom", "缩放坐标模式", "Zoom Axis Mode"},
        {"ImageZoomIn", "放大", "Zoom In"},
        {"ImageZoomOut", "缩小", "Zoom Out"},
        {"ImageZoomBox", "缩放范围", "Zoom the selected area"},
        {"ImageZoomToFit", "自动刻度", "Auto Scale"},
        {"ImageResume", "自动跟踪", "Resume Tracking"},
        {"ImagePrint", "打印图表", "Print Plot"},
        {"ImageSaveBMP", "保存图表为BMP图像", "Save plot as a bmp format file"},
        {"ImageOpen", "从文件装载图表", "Load plot from file"},
        {"ImageSave", "保存图表到文件", "Save plot to file"},
        {"window plot title", "电压/电流/DVM", "Voltage/Current/DVM"},
        {"window time axis", "时间", "Time"},
        {"window value axis", "值", "Value"},
        {"window channel 0", "电压(V)", "Voltage(V)"},
        {"window channel 1", "电流(A)", "Current(A)"},
        {"window channel 2", "DVM(V)", "DVM(V)"},
        {"legend title", "标题", "Title"},
        {"legend value", "          测量值", "          Value"},
        {"legend max", "          最大值", "          Max"},
        {"legend min", "          最小值", "          Min"},
        {"legend mean", "          平均值", "          Mean"},
        {"live plot title", "电压/电流/DVM", "Voltage/Current/DVM"},
        {"live time axis", "时间", "Time"},
        {"live value axis", "值", "Value"},
        {"live channel 0", "Voltage", "Voltage"},
        {"live channel 1", "Current", "Current"},
        {"live channel 2", "DVM", "DVM"},
        {"PopupMenuPlotPowerResume", "自动跟踪(&R)", "Resume Tracking(&R)"},
        {"PopupMenuPlotPowerZoomToFit", "自动刻度(&S)", "AutoScale(&S)"},
        {"PopupMenuPlotPowerZoomIn", "放大曲线(&I)", "Zoom In(&I)"},
        {"PopupMenuPlotPowerZoomOut", "缩小曲线(&O)", "Zoom Out(&O)"},
        {"PopupMenuPlotPowerDisplayPlot", "放大图表(&P)", "Display Plot(&P)"},
    };
    for (const Row& r : rows) {
        QTest::addRow("zh %s", r.element) << 0 << QString::fromUtf8(r.element) << QString::fromUtf8(r.zh);
        QTest::addRow("en %s", r.element) << 1 << QString::fromUtf8(r.element) << QString::fromUtf8(r.en);
    }
}

void TestPlotWidgets::captions()
{
    QFETCH(int, language);
    QFETCH(QString, element);
    QFETCH(QString, expected);
    // Switch away and back so the texts come from the LanguageChange handlers.
    Translations::apply(language == 0 ? 1 : 0);
    Translations::apply(quint8(language));
    QCoreApplication::processEvents();

    // Assumes layout cell (0,0) of a plot holds its title text element; the cast is unchecked.
    auto title = [](QCustomPlot* plot) {
        return static_cast<QCPTextElement*>(plot->plotLayout()->element(0, 0))->text();
    };
    WindowPlot* wp = m_window->plot();
    QString actual;
    if (element == QLatin1String("window caption"))
        actual = m_window->windowTitle();
    else if (element == QLatin1String("ButtonCancel"))
        actual = m_window->findChild<QPushButton*>(element)->text();
    else if (element.startsWith(QLatin1String("Image")))
        actual = m_window->findChild<PictureButton*>(element)->toolTip();
    else if (element.startsWith(QLatin1String("PopupMenu")))
        actual = m_live->findChild<QAction*>(element)->text();
    else if (element == QLatin1String("window plot title"))
        actual = title(wp);
    else if (element == QLatin1String("window time axis"))
        actual = wp->xAxis->label();
    else if (element == QLatin1String("window value axis"))
        actual = wp->yAxis->label();
    else if (element.startsWith(QLatin1String("window channel"))) {
        // The last character of the key is the channel digit. The channel's row in the stats table
        // is that digit plus one, and column 0 must repeat the channel name.
        const int c = element.right(1).toInt();
        actual = wp->channel(c)->name();
        QCOMPARE(wp->statsTable()->text(c + 1, 0), actual);
    } else if (element.startsWith(QLatin1String("legend"))) {
        const QStringList cols{QStringLiteral("title"), QStringLiteral("value"), QStringLiteral("max"),
                               QStringLiteral("min"), QStringLiteral("mean")};
        // The second word of the key selects the header column, e.g. "legend min" → "min" → column
        // 3.
        actual = wp->statsTable()->text(0, int(cols.indexOf(element.section(QLatin1Char(' '), 1))));
    } else if (element == QLatin1String("live plot title"))
        actual = title(m_live);
    else if (element == QLatin1String("live time axis"))
        actual = m_live->xAxis->label();
    else if (element == QLatin1String("live value axis"))
        actual = m_live->yAxis->label();
    else if (element.startsWith(QLatin1String("live channel")))
        actual = m_live->channel(element.right(1).toInt())->name();
    // Keys that match no branch leave actual empty, so the comparison fails against the non-empty
    // expected text.
    QCOMPARE(actual, expected);
}

// Channel 0 gets four readings at t = 1 and then 1e300 at t = 2. Row 1 is channel 0: the value
// column shows 1e300 in formatNumber's short form (under 20 characters), and the min column shows
// -0.25.
void TestPlotWidgets::legendShowsStatistics()
{
    for (double v : {1.0, 2.0, 4.5, -0.25})
        m_store->append(0, 1, v);
    m_store->append(0, 2, 1e300);
    m_window->plot()->refreshNow();
    PlotStatsTable* table = m_window->plot()->statsTable();
    QCOMPARE(table->text(1, 1), PlotStatsTable::formatNumber(1e300));
    QVERIFY(table->text(1, 1).size() < 20);
    QCOMPARE(table->text(1, 3), QStringLiteral("-0.2500"));
    QCOMPARE(table->text(3, 1), QString());  // no DVM readings yet
    // A single DVM reading of 2/3 makes value, max, min and mean all equal, each rounded to
    // 0.6667.
    m_store->append(2, 3, 2.0 / 3.0);
    m_window->plot()->refreshNow();
    QCOMPARE(table->text(3, 1), QStringLiteral("0.6667"));
    QCOMPARE(table->text(3, 2), QStringLiteral("0.6667"));
    QCOMPARE(table->text(3, 3), QStringLiteral("0.6667"));
    QCOMPARE(table->text(3, 4), QStringLiteral("0.6667"));
}

// Child geometry is proportional to the default 1014x702 size. For example, the plot sits at 2%
// and 8% with 96%x84% size, i.e. x 20, y 56, 973x590 after rounding, and all toolbar buttons are
// 25x25 above the plot's top edge.
void TestPlotWidgets::layoutFollowsTheWindowSize()
{
    QCOMPARE(m_window->size(), QSize(1014, 702));
    const QRect plot = m_window->plot()->geometry();
    QCOMPARE(plot, QRect(qRound(1014 * 0.02), qRound(702 * 0.08), qRound(1014 * 0.96), qRound(702 * 0.84)));
    const QRect cancel = m_window->findChild<QPushButton*>(QStringLiteral("ButtonCancel"))->geometry();
    QCOMPARE(cancel, QRect(qRound(1014 * 0.88), qRound(702 * 0.945), qRound(1014 * 0.1), qRound(702 * 0.04)));
    for (PictureButton* b : m_window->findChildren<PictureButton*>()) {
        QCOMPARE(b->size(), QSize(25, 25));
        QVERIFY(b->geometry().bottom() < plot.top());
    }
}

// Each row gives the toolbar button, the language and the title the file dialog must carry.
void TestPlotWidgets::fileDialogsStartInTheProgramFolder_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("open, English") << QStringLiteral("ImageOpen") << 1 << QStringLiteral("Open Plot File");
    QTest::newRow("open, Chinese") << QStringLiteral("ImageOpen") << 0 << QStringLiteral("打开图表文件");
    QTest::newRow("save, English") << QStringLiteral("ImageSave") << 1 << QStringLiteral("Save Plot File As");
    QTest::newRow("save, Chinese") << QStringLiteral("ImageSave") << 0 << QStringLiteral("保存图表到文件");
}

void TestPlotWidgets::fileDialogsStartInTheProgramFolder()
{
    QFETCH(QString, buttonName);
    QFETCH(int, language);
    QFETCH(QString, title);
    Translations::apply(quint8(language));
    m_store->append(0, 1, 1);
    QString seenTitle;
    QString seenFolder;
    QStringList seenFilters;
    bool seen = false;
    // Fires once the click has entered the modal dialog's event loop. qobject_cast yields null if
    // the active modal widget is not a QFileDialog, and then seen stays false and the test fails.
    // After recording what the dialog shows, the lambda rejects it so that click() returns.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        seenTitle = dialog->windowTitle();
        seenFolder = dialog->directory().absolutePath();
        seenFilters = dialog->nameFilters();
        dialog->reject();
    });
    m_window->findChild<PictureButton*>(buttonName)->click();
    QVERIFY(seen);
    QCOMPARE(seenTitle, title);
    QCOMPARE(seenFolder, QDir(QCoreApplication::applicationDirPath()).absolutePath());
    QCOMPARE(seenFilters, QStringList{QStringLiteral("plot files (*.plt)")});
    QVERIFY(!m_window->showsLoadedData());  // cancelled: nothing happens
}

// 100 readings are spread over the three channels (i % 3) with values 0..6. QTemporaryDir removes
// every written file when it goes out of scope.
void TestPlotWidgets::printsToPdfAndSavesPictures()
{
    QTemporaryDir dir;
    for (int i = 0; i < 100; ++i)
        m_store->append(i % 3, i, i % 7);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("plot.pdf")));
    m_window->printTo(&printer);
    QFile pdf(printer.outputFileName());
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // A PDF file starts with "%PDF"; more than 1000 bytes means the plot itself was drawn, not
    // just an empty page.
    QVERIFY(pdf.read(4) == "%PDF");
    QVERIFY(pdf.size() > 1000);

    QString error;
    // The suffix of the path decides the format, as the BM and PNG signatures checked below show.
    QVERIFY2(m_window->savePicture(dir.filePath(QStringLiteral("plot.bmp")), &error), qPrintable(error));
    QVERIFY2(m_window->savePicture(dir.filePath(QStringLiteral("plot.png")), &error), qPrintable(error));
    QFile bmp(dir.filePath(QStringLiteral("plot.bmp")));
    QVERIFY(bmp.open(QIODevice::ReadOnly));
    QCOMPARE(bmp.read(2), QByteArray("BM"));
    QFile png(dir.filePath(QStringLiteral("plot.png")));
    QVERIFY(png.open(QIODevice::ReadOnly));
    QCOMPARE(png.read(4), QByteArray("\x89PNG"));
    // A path into a folder that does not exist must return false and fill in the error text.
    QVERIFY(!m_window->savePicture(dir.filePath(QStringLiteral("missing/folder/plot.bmp")), &error));
    QVERIFY(!error.isEmpty());
}

void TestPlotWidgets::cancelHidesTheWindow()
{
    QVERIFY(m_window->isModal());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->findChild<QPushButton*>(QStringLiteral("ButtonCancel"))->click();
    QVERIFY(m_window->isHidden());
}

// 200000 readings 0.01 s apart are sine values except for spikes of +50 at index 123457 and -50 at
// index 7001. The sentinels 1e9 and -1e9 are replaced by the first point's y.
void TestPlotWidgets::manyPointsDrawFromTheSummary()
{
    // Far more points than pixels: the line is at most two vertices per column
    // and still reaches the extremes of the data.
    for (int i = 0; i < 200000; ++i)
        m_store->append(0, i * 0.01, (i == 123457) ? 50.0 : (i == 7001 ? -50.0 : std::sin(i * 0.001)));
    m_live->autoScale();
    const QVector<QPointF> points = m_live->channel(0)->screenPoints();
    // The limit is at most two vertices per pixel column, plus two.
    QVERIFY(points.size() <= 2 * m_live->axisRect()->width() + 2);
    double top = 1e9, bottom = -1e9;
    for (const QPointF& p : points) {
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // The smallest pixel y is the highest point on screen, so the top must hit the +50 spike and
    // the bottom the -50 spike; summarising must keep both extremes.
    QCOMPARE(qRound(top), qRound(m_live->yAxis->coordToPixel(50.0)));
    QCOMPARE(qRound(bottom), qRound(m_live->yAxis->coordToPixel(-50.0)));
}

// Each row gives the point count, the pause inserted before the middle reading and the expected
// number of line segments. With the extra 0.01 s step, 2.51 s must break the line and 1.91 s must
// not. 100000 points take the summarised drawing path.
void TestPlotWidgets::gapInReadingsBreaksTheLine_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("gapSeconds");
    QTest::addColumn<int>("segments");
    QTest::newRow("few points, 2.5 s without readings") << 20 << 2.5 << 2;
    QTest::newRow("few points, 1.9 s is no gap") << 20 << 1.9 << 1;
    QTest::newRow("summary drawing, 5 s without readings") << 100000 << 5.0 << 2;
    QTest::newRow("summary drawing, no gap") << 100000 << 0.0 << 1;
}

void TestPlotWidgets::gapInReadingsBreaksTheLine()
{
    // A link down for a while must not draw a ramp from the last reading to the next one.
    QFETCH(int, points);
    QFETCH(double, gapSeconds);
    QFETCH(int, segments);
    // For 20 points, readings 0..9 are 1.0 and readings 10..19 are 3.0, and only the step into
    // reading 10 carries the gap. A gap of 0.0 leaves every step at 0.01 s.
    double t = 0.0;
    for (int i = 0; i < points; ++i) {
        t += (i == points / 2) ? gapSeconds + 0.01 : 0.01;
        m_store->append(0, t, i < points / 2 ? 1.0 : 3.0);
    }
    m_live->autoScale();
    const QVector<QVector<QPointF>> drawn = m_live->channel(0)->screenSegments();
    QCOMPARE(drawn.size(), segments);
    if (segments == 2) {
        // Each side keeps its own level: nothing joins 1.0 to 3.0.
        const double y1 = m_live->yAxis->coordToPixel(1.0);
        const double y3 = m_live->yAxis->coordToPixel(3.0);
        for (const QPointF& p : drawn.first())
            QCOMPARE(qRound(p.y()), qRound(y1));
        for (const QPointF& p : drawn.last())
            QCOMPARE(qRound(p.y()), qRound(y3));
    }
}

// Showing the plot and waiting two refresh intervals lets start-up replots finish before the spy
// starts counting.
void TestPlotWidgets::redrawsAreCoalesced()
{
    m_live->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_live));
    QTest::qWait(2 * ReadingPlot::RefreshIntervalMs);
    QSignalSpy replots(m_live, &QCustomPlot::afterReplot);

    // A burst of readings between two passes of the event loop: one redraw.
    for (int i = 1; i <= 300; ++i)
        m_store->append(i % 3, i * 0.01, i);
    // Appending does not replot synchronously; the redraw waits for the event loop, and the whole
    // burst of 300 readings yields exactly one.
    QVERIFY(replots.isEmpty());
    QTRY_COMPARE(replots.count(), 1);
    QTest::qWait(2 * ReadingPlot::RefreshIntervalMs);
    QCOMPARE(replots.count(), 1);

    // Readings at polling pace: at most one redraw per refresh interval.
    replots.clear();
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer poll;
    int readings = 0;
    // Adds one reading every 2 ms for about 300 ms, much faster than the refresh interval.
    connect(&poll, &QTimer::timeout, this, [&] { m_store->append(0, 10 + ++readings * 0.01, 1.0); });
    poll.start(2);
    QTest::qWait(300);
    poll.stop();
    const qint64 ms = elapsed.elapsed();
    QTest::qWait(2 * ReadingPlot::RefreshIntervalMs);
    QVERIFY(readings > 0);
    // The redraw count may not exceed one per elapsed refresh interval, plus two for the partial
    // intervals at either end.
    QVERIFY2(replots.count() <= ms / ReadingPlot::RefreshIntervalMs + 2,
             qPrintable(QStringLiteral("%1 redraws for %2 readings in %3 ms").arg(replots.count()).arg(readings).arg(ms)));
    // While the newest time is below 100 the tracking view stays at 0 to 100, hence the max.
    QCOMPARE(m_live->xAxis->range().upper, std::max(100.0, m_store->series(0).lastTime()));
}

void TestPlotWidgets::noRedrawWhileHiddenOrMinimised()
{
    QCoreApplication::processEvents();  // QCustomPlot's own first replot, queued on construction
    QSignalSpy replots(m_live, &QCustomPlot::afterReplot);
    // The plot was never shown, so these readings must not trigger any replot.
    for (int i = 0; i <= 150; ++i)
        m_store->append(0, i, 1.0);
    QTest::qWait(2 * ReadingPlot::RefreshIntervalMs);
    QCOMPARE(replots.count(), 0);  // never shown

    m_live->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_live));
    // Showing the plot brings the axis up to the newest reading without further waiting.
    QCOMPARE(m_live->xAxis->range().upper, 150.0);

    // A minimised widget still reports isVisible, yet it must neither replot nor move its axis for
    // the readings added while minimised.
    m_live->setWindowState(Qt::WindowMinimized);
    QVERIFY(m_live->isVisible());
    QTest::qWait(2 * ReadingPlot::RefreshIntervalMs);
    replots.clear();
    for (int i = 151; i <= 300; ++i) {
        m_store->append(0, i, 1.0);
        QTest::qWait(1);
    }
    QTest::qWait(2 * ReadingPlot::RefreshIntervalMs);
    QCOMPARE(replots.count(), 0);
    QCOMPARE(m_live->xAxis->range().upper, 150.0);

    // Back on screen: the first paint already shows the newest readings.
    m_live->setWindowState(Qt::WindowNoState);
    m_live->repaint();
    QCOMPARE(m_live->xAxis->range().upper, 300.0);
    QVERIFY(replots.count() >= 1);
}

void TestPlotWidgets::windowOpenedAfterTenMinutesShowsEverything()
{
    // Ten minutes of polling at about 80 readings a second while the window is hidden.
    QCoreApplication::processEvents();  // QCustomPlot's own first replot, queued on construction
    QSignalSpy replots(m_window->plot(), &QCustomPlot::afterReplot);
    // 600 s × 80 readings/s ÷ 3 channels = 16000 readings per channel. Times (3i + c)/80
    // interleave the channels, so channel 2's last time is 47999/80 ≈ 599.99.
    const int perChannel = 600 * 80 / 3;
    for (int i = 0; i < perChannel; ++i)
        for (int c = 0; c < 3; ++c)
            m_store->append(c, (3 * i + c) / 80.0, c + (i % 100) * 0.01);
    const double newest = m_store->series(2).lastTime();
    QVERIFY(newest > 599.0);
    QTest::qWait(2 * ReadingPlot::RefreshIntervalMs);
    QCOMPARE(replots.count(), 0);

    // Showing the window after the readings arrived must give a tracking, 100 s view ending at the
    // newest time, with all 16000 readings per channel kept from the first time c/80.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    WindowPlot* plot = m_window->plot();
    QVERIFY(plot->isTracking());
    QCOMPARE(plot->xAxis->range().upper, newest);
    QCOMPARE(plot->xAxis->range().size(), 100.0);
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(plot->series(c)->size(), qint64(perChannel));
        QCOMPARE(plot->series(c)->firstTime(), c / 80.0);
    }
    QCOMPARE(plot->statsTable()->text(3, 1), PlotStatsTable::formatNumber(m_store->series(2).lastValue()));
    QCOMPARE(plot->statsTable()->text(3, 2), PlotStatsTable::formatNumber(2.99));
    m_window->hide();
}

// QTEST_MAIN supplies main() with an application object and runs the slots. The moc include is
// needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPlotWidgets)
#include "tst_PlotWidgets.moc"
