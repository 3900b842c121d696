// Every window and dialog in both languages: each caption, hint and header
// of the caption tables, and a live language switch with every window open
// that leaves no text of the other language behind.
#include "ShellFixture.h"
#include "InstrumentFamily.h"
#include "TitleActions.h"

#include "AboutDialog.h"
#include "HotKeyDialog.h"
#include "HotKeyPanel.h"
#include "LanguageController.h"
#include "PageSwitcher.h"
#include "PlotWindow.h"
#include "QueryReportWindow.h"
#include "RecordDatabase.h"
#include "ScrollingText.h"
#include "SysConfigDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

using namespace vd;
using namespace vd::test;

namespace {

bool hasCjk(const QString& text)
{
    for (const QChar c : text) {
        const char32_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x30ff) || (u >= 0x3400 && u <= 0x9fff) || (u >= 0xff00 && u <= 0xffef))
            return true;
    }
    return false;
}

bool hasLatinLetter(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 128 && c.isLetter())
            return true;
    return false;
}

// A control's caption: the text of a label, button or action, else its hint.
QString captionOf(const QObject* o)
{
    if (auto* a = qobject_cast<const QAction*>(o))
        return a->text();
    if (auto* l = qobject_cast<const QLabel*>(o))
        return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(o))
        return b->text().isEmpty() ? b->toolTip() : b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(o))
        return g->title();
    if (auto* w = qobject_cast<const QWidget*>(o))
        return w->isWindow() ? w->windowTitle() : w->toolTip();
    return QStringLiteral("<no caption>");
}

QObject* findIn(QWidget* window, const QString& name)
{
    if (window->objectName() == name)
        return window;
    for (QObject* o : window->findChildren<QObject*>(name)) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->window() == window)
            return o;
    }
    return nullptr;
}

struct Seen {
    QString where;
    QString text;
};

// Every text the operator can see in a window: captions, hints, list items,
// grid headers, the title, and the lines of the about box's scrolling text.
QList<Seen> visibleTexts(QWidget* window)
{
    QList<Seen> out;
    auto add = [&out](const QObject* o, const QString& kind, const QString& text) {
        if (!text.trimmed().isEmpty())
            out.append({(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName())
                             + QLatin1Char(' ') + kind,
                         text});
    };
    add(window, QStringLiteral("title"), window->windowTitle());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        add(w, QStringLiteral("hint"), w->toolTip());
        if (auto* l = qobject_cast<QLabel*>(w))
            add(w, QStringLiteral("text"), l->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            add(w, QStringLiteral("text"), b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            add(w, QStringLiteral("title"), g->title());
        else if (auto* c = qobject_cast<QComboBox*>(w); c && !c->isEditable())
            for (int i = 0; i < c->count(); ++i)
                add(w, QStringLiteral("item %1").arg(i), c->itemText(i));
        else if (auto* t = qobject_cast<QTableView*>(w); t && t->model()) {
            for (int col = 0; col < t->model()->columnCount(); ++col)
                if (!t->isColumnHidden(col) && t->horizontalHeader()->isVisible())
                    add(w, QStringLiteral("header %1").arg(col), t->model()->headerData(col, Qt::Horizontal).toString());
        } else if (auto* s = qobject_cast<ScrollingText*>(w))
            for (const auto& line : s->drawnLines())
                add(w, QStringLiteral("line"), line.text);
    }
    for (QAction* a : window->findChildren<QAction*>())
        add(a, QStringLiteral("action"), a->text());
    return out;
}

// Texts that are the same in both languages by design: unit labels, the
// channel names of the main plot, RX/TX, numbers, ports, the OK/Cancel of
// the hot key dialog, list items that name line settings, the measured items
// "V" and "C" of the auto test, the version, file and folder paths, and the
// makes and series of instrument families (proper names).
bool staysAsDesigned(const QString& text)
{
    for (int i = 0; i < InstrumentFamilies::count(); ++i)
        if (text == QLatin1String(InstrumentFamilies::at(i).name))
            return true;
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(V|A|C|S|W|DVM|DVM\(V\)|RX|TX|Voltage|Current|OK|Cancel|None|Odd|Even|)"
        R"(Power V[0-9.]*|[0-9.,:~ %/*×\-+VAS]*|/.*)\s*$)"));
    return pattern.match(text).hasMatch();
}

} // namespace

class TestLanguageAudit : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_f;
    QTemporaryDir m_records;

    MainWindow* window() { return m_f->window.get(); }
    void setLanguage(quint8 language)
    {
        window()->language()->setUiLanguage(language);
        window()->ChangeLanguage(language);
    }
    void checkCaption(QWidget* where, const QString& name, const QString& chinese, const QString& english)
    {
        for (quint8 language : {quint8(0), quint8(1)}) {
            setLanguage(language);
            QObject* o = findIn(where, name);
            QVERIFY2(o, qPrintable(name + QStringLiteral(" not found")));
            QCOMPARE(captionOf(o), language == 0 ? chinese : english);
        }
    }

    static void captionColumns()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");
    }
    static void row(const char* name, const QString& chinese, const char* english)
    {
        QTest::newRow(name) << QString::fromLatin1(name) << chinese << QString::fromUtf8(english);
    }

private slots:
    void initTestCase()
    {
        m_f = std::make_unique<ShellFixture>();
        QVERIFY(m_f->startWithSilentInstrument());
    }
    void cleanupTestCase()
    {
        m_f.reset();
        Translations::apply(1);
    }

    // ---- main window ------------------------------------------------------
    void mainWindow_data()
    {
        captionColumns();
        row("MainForm", QStringLiteral("电源监控软件"), "Power Monitor Software");
        row("PopupMenuPlotPowerResume", QStringLiteral("自动跟踪(&R)"), "Resume Tracking(&R)");
        row("PopupMenuPlotPowerZoomToFit", QStringLiteral("自动刻度(&S)"), "AutoScale(&S)");
        row("PopupMenuPlotPowerZoomIn", QStringLiteral("放大曲线(&I)"), "Zoom In(&I)");
        row("PopupMenuPlotPowerZoomOut", QStringLiteral("缩小曲线(&O)"), "Zoom Out(&O)");
        row("PopupMenuPlotPowerDisplayPlot", QStringLiteral("放大图表(&P)"), "Display Plot(&P)");
        row("LabelVoltageRealValue", QStringLiteral("实际值"), "Actual Value");
        row("LabelCurrentRealValue", QStringLiteral("实际值"), "Actual Value");
        row("LabelVoltageSetValue", QStringLiteral("设置值"), "Setting Value");
        row("LabelCurrentSetValue", QStringLiteral("设置值"), "Setting Value");
        row("LabelVoltageNotice", QStringLiteral("注意：你可以通过鼠标滚动及方向键或翻页键来设置值"),
            "Use Mouse wheel , Arrow or Page Up/Down key to change the setting value");
        row("LabelCurrentNotice", QStringLiteral("注意：你可以通过鼠标滚动及方向键或翻页键来设置值"),
            "Use Mouse wheel , Arrow or Page Up/Down key to change the setting value");
        row("LabelOutputStateON", QStringLiteral("输出打开"), "Output ON");
        row("LabelOutputStateOFF", QStringLiteral("输出关闭"), "Output OFF");
        row("LabelSenseStateON", QStringLiteral("远程量测"), "Remote Meas. ON");
        row("LabelSenseStateOFF", QStringLiteral("本地量测"), "Remote Meas. OFF");
        row("LabelPCControlNotice", QStringLiteral(" 所有控制必须在PC控制模式下进行"), " All control options must be on PC control mode");
        row("LabelSelectPage1", QStringLiteral("快速设置"), "QuickSet");
        row("LabelSelectPage2", QStringLiteral("程序"), "Program");
        row("LabelSelectPage3", QStringLiteral("自动测试"), "AutoTest");
        row("LabelHotKey", QStringLiteral("热键"), "HotKey");
        row("LabelVoltageSweep", QStringLiteral("电压扫描"), "Voltage Sweep");
        row("bsLabelVoltageSweepStart", QStringLiteral("开始值"), "Begin Value");
        row("bsLabelVoltageSweepStop", QStringLiteral("停止值"), "End Value");
        row("bsLabelVoltageSweepStep", QStringLiteral("电压步进"), "Step Value");
        row("bsLabelVoltageSweepDelay", QStringLiteral("延时"), "Delay");
        row("ButtonVoltageRun", QStringLiteral("运行"), "Run");
        row("ButtonVoltagePause", QStringLiteral("暂停"), "Pause");
        row("ButtonVoltageStop", QStringLiteral("停止"), "Stop");
        row("bsLabelVoltageSweepStepCount", QStringLiteral("所有步骤"), "All Steps");
        row("bsLabelVoltageSweepStepNow", QStringLiteral("当前步骤"), "Current Step");
        row("bsLabelVoltageSweepVoltageStepNow", QStringLiteral("当前电压"), "Current Voltage");
        row("LabelCustomSetValue", QStringLiteral("设置值"), "Set Value");
        row("RadioButtonCustomSetValueVoltage", QStringLiteral("设置电压"), "Set Voltage");
        row("RadioButtonCustomSetValueCurrent", QStringLiteral("设置电流"), "Set Current");
        row("ButtonCustomSetValue4", QStringLiteral("取消"), "ESC");
        row("ButtonCustomSetValueAffirm", QStringLiteral("设置"), "Enter");
    }
    void mainWindow()
    {
        QFETCH(QString, name);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        checkCaption(window(), name, chinese, english);
    }

    // ---- Program and AutoTest pages -----------------------------------------
    void programAndTestPages_data()
    {
        captionColumns();
        row("ButtonProgramRun", QStringLiteral("运行"), "Run");
        row("ButtonTestRun", QStringLiteral("运行"), "Run");
        row("ButtonProgramStop", QStringLiteral("停止"), "Stop");
        row("ButtonTestStop", QStringLiteral("停止"), "Stop");
        row("LabelProgramListMode", QStringLiteral("区域划分模式"), "Area Mode");
        row("LabelProgramEditFileNum", QStringLiteral("编辑文件号"), "Edit File No.");
        row("LabelProgramEditStepFrom", QStringLiteral("起始步骤"), "Begin Step");
        row("LabelTestEditStepFrom", QStringLiteral("起始步骤"), "Begin Step");
        row("LabelProgramEditStepTo", QStringLiteral("截止步骤"), "End Step");
        row("LabelTestEditStepTo", QStringLiteral("截止步骤"), "End Step");
        row("CheckRadioBoxProgramSetV", QStringLiteral("设置电压"), "Volt. set");
        row("CheckRadioBoxTestSetV", QStringLiteral("设置电压"), "Volt. set");
        row("CheckRadioBoxProgramSetC", QStringLiteral("设置电流"), "Curr. set");
        row("CheckRadioBoxTestSetC", QStringLiteral("设置电流"), "Curr. set");
        row("CheckRadioBoxProgramDelay", QStringLiteral("延时"), "Delay");
        row("CheckRadioBoxTestDelay", QStringLiteral("延时"), "Delay");
        row("ButtonProgramBatchSet", QStringLiteral("设置"), "Set");
        row("ButtonTestBatchSet", QStringLiteral("设置"), "Set");
        row("ButtonProgramBatchClear", QStringLiteral("清除"), "Clear");
        row("ButtonTestBatchClear", QStringLiteral("清除"), "Clear");
        row("LabelProgramRunTimes", QStringLiteral("工作模式"), "Work Mode");
        row("RadioButtonProgramRunOption1", QStringLiteral("单步"), "Step");
        row("RadioButtonProgramRunOption2", QStringLiteral("连续"), "Continuous");
        row("RadioButtonProgramRunOption3", QStringLiteral("循环"), "Loop");
        row("LabelProgramRunFileNum", QStringLiteral("操作文件号"), "Operate File No.");
        row("LabelProgramRunFileStepCount", QStringLiteral("文件步数"), "File Steps");
        row("ButtonProgramSetAreaMode", QStringLiteral("设置区域模式"), "Set Area Mode");
        row("ButtonProgramDownloadFile", QStringLiteral("下载文件到电源"), "Download File");
        row("LabelTestStepTotal", QStringLiteral("测试步骤总数"), "Total Steps");
        row("CheckRadioBoxTestType", QStringLiteral("测量项"), "Meas. Item");
        row("CheckRadioBoxTestMAX", QStringLiteral("最大值"), "Max Value");
        row("CheckRadioBoxTestMIN", QStringLiteral("最小值"), "Min Value");
        row("LabelTestDBName", QStringLiteral("保存的数据库名称"), "Database Filename");
        row("ButtonTestStep", QStringLiteral("单步"), "Step");
        row("ButtonTestClearRealValue", QStringLiteral("清除实测"), "Clear Result");
        row("ButtonTestOpenTestTable", QStringLiteral("打开方案"), "Open Scheme");
        row("ButtonTestSaveTestTable", QStringLiteral("保存方案"), "Save Scheme");
        row("ButtonTestReportManage", QStringLiteral("报表操作"), "Show Report");
        for (const char* name : {"LabelProgramSetVTo", "LabelProgramSetCTo", "LabelTestSetVTo", "LabelTestSetCTo",
                                 "LabelTestMAXTo", "LabelTestMINTo"})
            row(name, QStringLiteral(" ～"), " ~");
    }
    void programAndTestPages()
    {
        QFETCH(QString, name);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        checkCaption(window(), name, chinese, english);
    }

    // ---- configuration dialog ---------------------------------------------
    void configurationDialog_data()
    {
        captionColumns();
        row("LabelVoltage", QStringLiteral("电压"), "Voltage");
        row("LabelVoltage1", QStringLiteral("方向键"), "Key-Arrow");
        row("LabelCurrent1", QStringLiteral("方向键"), "Key-Arrow");
        row("LabelVoltage2", QStringLiteral("翻页键"), "Key-Page");
        row("LabelCurrent2", QStringLiteral("翻页键"), "Key-Page");
        row("LabelVoltage3", QStringLiteral("鼠标滚动"), "Mouse-Wheel");
        row("LabelCurrent3", QStringLiteral("鼠标滚动"), "Mouse-Wheel");
        row("LabelVoltage4", QStringLiteral("最大电压"), "Max Volt.");
        row("LabelCurrent", QStringLiteral("电流"), "Current");
        row("LabelCurrent4", QStringLiteral("最大电流"), "Max Curr.");
        row("LabelComm", QStringLiteral("通信端口"), "Comm Set");
        row("LabelComm1", QStringLiteral("波特率"), "BaudRate");
        row("LabelComm2", QStringLiteral("端口"), "CommPort");
        row("LabelComm3", QStringLiteral("校验位"), "Parity");
        row("LabelLanguage", QStringLiteral("语言设置"), "Language");
        row("RadioLanguageOptionSet1", QStringLiteral("自动设置"), "Auto Detect");
        row("RadioLanguageOptionSet2", QStringLiteral("手动设置"), "Manual  Set");
        row("RadioLanguageOptionChinese", QStringLiteral("中文"), "Chinese");
        row("RadioLanguageOptionEnglish", QStringLiteral("英文"), "English");
    }
    void configurationDialog()
    {
        QFETCH(QString, name);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        SysConfigDialog dialog(*m_f->settings, window());
        checkCaption(&dialog, name, chinese, english);
    }

    // ---- hot key dialog ---------------------------------------------------
    void hotKeyDialog_data()
    {
        captionColumns();
        row("LabelVoltage", QStringLiteral(" 电压"), " Voltage");
        row("LabelCurrent", QStringLiteral(" 电流"), " Current");
        row("ButtonOk", QStringLiteral("OK"), "OK");
        row("ButtonCancel", QStringLiteral("Cancel"), "Cancel");
    }
    void hotKeyDialog()
    {
        QFETCH(QString, name);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        HotKeyDialog dialog(*m_f->settings, 1, window());
        checkCaption(&dialog, name, chinese, english);
    }

    // ---- plot window ------------------------------------------------------
    void plotWindow_data()
    {
        captionColumns();
        row("ButtonCancel", QStringLiteral("取消"), "Cancel");
        row("ImageipamScroll", QStringLiteral("卷动坐标模式"), "Scroll Axis Mode");
        row("ImageipamScrollON", QStringLiteral("卷动坐标模式"), "Scroll Axis Mode");
        row("ImageipamZoom", QStringLiteral("缩放坐标模式"), "Zoom Axis Mode");
        row("ImageipamZoomON", QStringLiteral("缩放坐标模式"), "Zoom Axis Mode");
        row("ImageZoomIn", QStringLiteral("放大"), "Zoom In");
        row("ImageZoomOut", QStringLiteral("缩小"), "Zoom Out");
        row("ImageZoomBox", QStringLiteral("缩放范围"), "Zoom the selected area");
        row("ImageZoomBoxON", QStringLiteral("缩放范围"), "Zoom the selected area");
        row("ImageZoomToFit", QStringLiteral("自动刻度"), "Auto Scale");
        row("ImageResume", QStringLiteral("自动跟踪"), "Resume Tracking");
        row("ImagePrint", QStringLiteral("打印图表"), "Print Plot");
        row("ImageSaveBMP", QStringLiteral("保存图表为BMP图像"), "Save plot as a bmp format file");
        row("ImageOpen", QStringLiteral("从文件装载图表"), "Load plot from file");
        row("ImageSave", QStringLiteral("保存图表到文件"), "Save plot to file");
    }
    void plotWindow()
    {
        QFETCH(QString, name);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        checkCaption(window()->plotWindow(), name, chinese, english);
    }

    // ---- query and report window --------------------------------------------
    void queryWindow_data()
    {
        captionColumns();
        row("bsSkinLabelSelectFile", QStringLiteral(" 选择文件"), " Select File");
        row("ButtonDeleteFile", QStringLiteral(" 删除表文件"), " Delete Table");
        row("ButtonSaveToXLS", QStringLiteral("导出到Excel"), "Save To Excel");
        row("ButtonSaveToDOC", QStringLiteral("导出到Word"), "Save To Word");
        row("bsSkinLabelFromDate", QStringLiteral(" 起始日期"), " Begin Date");
        row("bsSkinLabelToDate", QStringLiteral(" 截止日期"), " End Date");
        row("ButtonQuery", QStringLiteral(" 重新查询"), " Query");
        row("ButtonDelete", QStringLiteral(" 删除记录"), " Delete Record");
        row("ButtonPreview", QStringLiteral(" 打印预览"), " Preview");
        row("ButtonPrint", QStringLiteral(" 快速打印"), " Print");
    }
    void queryWindow()
    {
        QFETCH(QString, name);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        const RecordDatabase db(m_records.path(), RecordDatabase::standardTemplateFile());
        QueryReportWindow query(db, window());
        checkCaption(&query, name, chinese, english);
    }

    // ---- dialog captions, set by the code that opens each dialog ------------
    void dialogCaptions_data()
    {
        QTest::addColumn<QString>("dialogClass");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");
        QTest::newRow("configuration dialog") << "vd::SysConfigDialog" << QStringLiteral("系统配置") << "System Config";
        QTest::newRow("hot key dialog") << "vd::HotKeyDialog" << QStringLiteral("设置热键") << "HotKey Setting";
        QTest::newRow("about box") << "vd::AboutDialog" << QStringLiteral("关于电源监控软件") << "About Power Software";
        QTest::newRow("query and report window") << "vd::QueryReportWindow" << QStringLiteral("查询打印") << "Query and Report";
        QTest::newRow("plot window") << "vd::PlotWindow" << QStringLiteral("图表") << "Plot";
    }
    void dialogCaptions()
    {
        QFETCH(QString, dialogClass);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        for (quint8 language : {quint8(0), quint8(1)}) {
            setLanguage(language);
            QString seen;
            QTimer closer;
            connect(&closer, &QTimer::timeout, this, [&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    auto* dialog = qobject_cast<QDialog*>(w);
                    if (dialog && dialog->isVisible() && QLatin1String(w->metaObject()->className()) == dialogClass) {
                        seen = dialog->windowTitle();
                        dialog->reject();
                    }
                }
            });
            closer.start(20);
            // Opened exactly the way the operator opens it.
            if (dialogClass == QLatin1String("vd::SysConfigDialog"))
                window()->ImageButtonSystemConfigClick();
            else if (dialogClass == QLatin1String("vd::HotKeyDialog"))
                window()->findChild<HotKeyPanel*>()->ModifyHotKeyPara();
            else if (dialogClass == QLatin1String("vd::AboutDialog"))
                window()->titleActions()->ImageButtonSystemHelpMouseDown();
            else if (dialogClass == QLatin1String("vd::QueryReportWindow"))
                QueryReportWindow::open(window());
            else
                window()->plotWindow()->exec();
            QCOMPARE(seen, language == 0 ? chinese : english);
        }
    }

    // ---- a live switch with every window open ------------------------------
    void liveSwitchLeavesNoTextOfTheOtherLanguage()
    {
        setLanguage(0);
        SysConfigDialog config(*m_f->settings, window());
        config.setWindowTitle(QCoreApplication::translate("vd::MainWindow", "System Config"));
        HotKeyDialog hotKey(*m_f->settings, 1, window());
        hotKey.setWindowTitle(QCoreApplication::translate("vd::HotKeyPanel", "HotKey Setting"));
        const RecordDatabase db(m_records.path(), RecordDatabase::standardTemplateFile());
        QueryReportWindow query(db, window());
        query.setWindowTitle(QueryReportWindow::caption());
        AboutDialog about(0, window());
        about.setWindowTitle(AboutDialog::caption());
        const QList<QWidget*> windows{window(), &config, &hotKey, window()->plotWindow(), &query, &about};
        for (QWidget* w : windows)
            w->show();

        QStringList wrong;
        int looked = 0;
        auto sweep = [&](quint8 language) {
            for (int page = 0; page < 3; ++page) {
                window()->pages()->SetPageControlShow(page);
                for (QWidget* w : windows) {
                    for (const Seen& seen : visibleTexts(w)) {
                        ++looked;
                        const bool bad = language == 1 ? hasCjk(seen.text)
                                                       : (hasLatinLetter(seen.text) && !hasCjk(seen.text)
                                                          && !staysAsDesigned(seen.text));
                        const QString entry = QStringLiteral("%1 / %2: \"%3\"")
                                                  .arg(QLatin1String(w->metaObject()->className()), seen.where, seen.text);
                        if (bad && !wrong.contains(entry))
                            wrong.append(entry);
                    }
                }
            }
            window()->pages()->SetPageControlShow(0);
        };
        setLanguage(1);
        sweep(1);
        const QStringList inEnglish = wrong;
        wrong.clear();
        setLanguage(0);
        sweep(0);
        const QStringList inChinese = wrong;
        for (QWidget* w : windows)
            if (w != window())
                w->hide();
        // Three pages of six windows in two languages: far more than a handful of texts.
        QVERIFY2(looked > 600, qPrintable(QString::number(looked)));
        QVERIFY2(inEnglish.isEmpty(), qPrintable(QStringLiteral("Chinese left in English:\n") + inEnglish.join(QLatin1Char('\n'))));
        QVERIFY2(inChinese.isEmpty(), qPrintable(QStringLiteral("English left in Chinese:\n") + inChinese.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestLanguageAudit)
#include "tst_languageaudit.moc"
