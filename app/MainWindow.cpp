#include "MainWindow.h"

#include "AutoTestPage.h"
#include "ControlLocker.h"
#include "DataFolder.h"
#include "AboutDialog.h"
#include "HelpLauncher.h"
#include "HotKeyPanel.h"
#include "InstrumentState.h"
#include "KeypadPanel.h"
#include "LanguageController.h"
#include "Led.h"
#include "LinkEngine.h"
#include "LinkSetup.h"
#include "LivePlot.h"
#include "MainBackground.h"
#include "PageSwitcher.h"
#include "PortOpenHint.h"
#include "PlotWindow.h"
#include "Poller.h"
#include "PowerCommands.h"
#include "ProgramEditorPanel.h"
#include "ProgramPage.h"
#include "ProgramRunPanel.h"
#include "ProgressGauge.h"
#include "ProportionalLayout.h"
#include "ReadingStore.h"
#include "Readouts.h"
#include "SetPointControls.h"
#include "SettingsStore.h"
#include "StatusBar.h"
#include "VoltageSweep.h"
#include "VoltageSweepPanel.h"
#include "SwitchControls.h"
#include "SysConfigDialog.h"
#include "TestRunPanel.h"
#include "TestSetPanel.h"
#include "TitleButton.h"
#include "VoltdeckApplication.h"
#include "Waits.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <algorithm>

namespace vd {

MainWindow::MainWindow(SettingsStore* settings, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_language(new LanguageController(this))
    , m_engine(new LinkEngine(this))
    , m_instrument(new InstrumentState(this))
    , m_commands(new PowerCommands(m_engine, this))
    , m_poller(new Poller(m_engine, m_commands, m_instrument, this))
    , m_linkSetup(new LinkSetup(m_engine, m_commands, m_instrument, m_poller, this))
    , m_readings(new ReadingStore(this))
    , m_helpLauncher(std::make_unique<HelpLauncher>())
{
    m_plotClock.start();
    setupUi();
    placeControls();
    connectSignals();
    FormCreate();
}

MainWindow::~MainWindow() = default;

void MainWindow::setupUi()
{
    setObjectName(QStringLiteral("MainForm"));
    setMinimumSize(790, 560);
    // The design font: sized so every caption fits at the minimum window size.
    QFont design = font();
    design.setPointSizeF(9);
    setFont(design);
    m_background = new MainBackground(this);
    m_pages = new PageSwitcher(this);
    m_statusBar = new StatusBar(this);

    m_buttonConfig = new TitleButton(TitleButton::Glyph::Config, this);
    m_buttonConfig->setObjectName(QStringLiteral("ImageButtonSystemConfig"));
    m_buttonSave = new TitleButton(TitleButton::Glyph::Save, this);
    m_buttonSave->setObjectName(QStringLiteral("ImageButtonSystemSave"));
    m_buttonOpen = new TitleButton(TitleButton::Glyph::Open, this);
    m_buttonOpen->setObjectName(QStringLiteral("ImageButtonSystemOpen"));
    m_buttonHelp = new TitleButton(TitleButton::Glyph::Help, this);
    m_buttonHelp->setObjectName(QStringLiteral("ImageButtonSystemHelp"));

    m_ledRx = new Led(QColor(80, 230, 110), this);
    m_ledRx->setObjectName(QStringLiteral("iLedRX"));
    m_ledTx = new Led(QColor(255, 176, 60), this);
    m_ledTx->setObjectName(QStringLiteral("iLedTX"));
    m_labelRx = new QLabel(QStringLiteral("RX"), this);
    m_labelRx->setObjectName(QStringLiteral("LabelRX"));
    m_labelTx = new QLabel(QStringLiteral("TX"), this);
    m_labelTx->setObjectName(QStringLiteral("LabelTX"));
    for (QLabel* l : {m_labelRx, m_labelTx})
        l->setStyleSheet(QStringLiteral("color: #c9d6e2;"));

    m_livePlot = new LivePlot(m_readings, this);
    m_readouts = new Readouts(this);
    m_keypad = new KeypadPanel(this);
    m_setPoints = new SetPointControls(this, m_commands, m_poller);
    m_setPoints->attachKeypad(m_keypad);
    m_switches = new SwitchControls(this, m_engine, m_commands, m_poller, m_instrument);
    m_hotKeys = new HotKeyPanel(*m_settings, *m_setPoints, *m_engine, *m_poller, *m_commands, *m_instrument, this);
    m_sweep = new VoltageSweepPanel(this);
    m_voltageSweep = new VoltageSweep(m_engine, m_poller, m_instrument, m_setPoints, this);
    m_sweep->setSweep(m_voltageSweep);

    // The list-program and auto-test pages: each builds its own panels.
    m_programPage = new ProgramPage(this, m_engine, m_commands, m_poller, m_instrument, m_setPoints);
    m_autoTest = new AutoTestPage(this, m_engine, m_instrument, m_poller, m_setPoints);
    m_gauge = new ProgressGauge(this);

    m_pages->addPagePanel(0, m_hotKeys);
    m_pages->addPagePanel(0, m_sweep);
    m_pages->addPagePanel(0, m_keypad);
    m_pages->addPagePanel(1, m_programPage->editorPanel());
    m_pages->addPagePanel(1, m_programPage->runPanel());
    m_pages->addPagePanel(2, m_autoTest->setPanel());
    m_pages->addPagePanel(2, m_autoTest->runPanel());

    // The plot window lives for the whole run and receives every reading while hidden.
    m_plotWindow = new PlotWindow(m_readings, this);
}

void MainWindow::connectSignals()
{
    connect(m_buttonConfig, &QAbstractButton::clicked, this, &MainWindow::ImageButtonSystemConfigClick);
    connect(m_buttonSave, &QAbstractButton::clicked, this, &MainWindow::ImageButtonSystemSaveClick);
    connect(m_buttonOpen, &QAbstractButton::clicked, this, &MainWindow::ImageButtonSystemOpenClick);
    connect(m_buttonHelp, &QAbstractButton::clicked, this, &MainWindow::ImageButtonSystemHelpClick);
    connect(m_buttonHelp, &TitleButton::rightButtonPressed, this, &MainWindow::ImageButtonSystemHelpMouseDown);
    auto* actionHelp = new QAction(this);
    actionHelp->setObjectName(QStringLiteral("ActionHelp"));
    actionHelp->setShortcut(QKeySequence(Qt::Key_F1));
    actionHelp->setShortcutContext(Qt::WindowShortcut);
    addAction(actionHelp);
    connect(actionHelp, &QAction::triggered, this, &MainWindow::ImageButtonSystemHelpClick);

    m_engine->setReplyHandler([this](quint8 kind, const QByteArray& line) { return m_instrument->handleReply(kind, line); });
    connect(m_engine, &LinkEngine::linkOkChanged, m_statusBar, &StatusBar::SetStatusBarComm);
    connect(m_engine, &LinkEngine::connectionStateChanged, m_statusBar, &StatusBar::setConnectionState);
    connect(m_engine, &LinkEngine::commandRefused, m_statusBar, &StatusBar::showCommandRefused);
    connect(m_engine, &LinkEngine::ledsChanged, this, [this](bool tx, bool rx) {
        m_ledTx->setOn(tx);
        m_ledRx->setOn(rx);
    });

    m_linkSetup->setConfigProvider([this] {
        const SystemParaStru& s = m_settings->system();
        LinkConfig config;
        config.port = LinkPortSettings{s.CommPort, s.CommBaud, s.CommParity};
        config.CV_MAX = s.CV_MAX;
        return config;
    });
    connect(m_linkSetup, &LinkSetup::setupBegan, this, [this] { m_statusBar->setSystemNormal(false); });
    connect(m_linkSetup, &LinkSetup::portOpened, this, [this] {
        // Until the instrument is identified only the settings buttons, the
        // plot and the two editors stay usable.
        LockFormControls(this, LockReason::AwaitingIdentification, true);
    });
    connect(m_linkSetup, &LinkSetup::modelTextChanged, this,
            [this] { m_statusBar->SetStatusBarModel(!m_instrument->InstrumentModel.isEmpty()); });
    connect(m_linkSetup, &LinkSetup::maximaRead, this, [this] { m_settings->WriteSystemPara(); });
    connect(m_linkSetup, &LinkSetup::statesRead, m_switches, &SwitchControls::showStates);
    connect(m_linkSetup, &LinkSetup::setupCompleted, this, [this] { m_statusBar->setSystemNormal(true); });
    connect(m_linkSetup, &LinkSetup::openFailed, this,
            [this](const QString& failure) { showError(withChoosePortHint(failure)); });

    connect(m_instrument, &InstrumentState::identified, this, [this] {
        m_settings->system().ModelVoltageLimit = m_instrument->ModelVoltageLimit;
        m_settings->system().ModelCurrentLimit = m_instrument->ModelCurrentLimit;
        LockFormControls(this, true);
    });
    connect(m_instrument, &InstrumentState::cvMaxReceived, this, &MainWindow::onCvMaxReceived);
    connect(m_instrument, &InstrumentState::ccMaxReceived, this, &MainWindow::onCcMaxReceived);
    connect(m_instrument, &InstrumentState::presetVoltageReceived, m_setPoints, &SetPointControls::setVoltageSetPoint);
    connect(m_instrument, &InstrumentState::presetCurrentReceived, m_setPoints, &SetPointControls::setCurrentSetPoint);
    connect(m_instrument, &InstrumentState::measured, this, &MainWindow::onMeasured);

    connect(m_livePlot, &LivePlot::displayPlotRequested, this, &MainWindow::showPlotWindow);

    connect(m_voltageSweep, &VoltageSweep::started, this,
            [this] { LockFormControls(this, LockReason::VoltageSweep, true); });
    connect(m_voltageSweep, &VoltageSweep::stopped, this, [this](VoltageSweep::StopReason reason) {
        LockFormControls(this, LockReason::VoltageSweep, false);
        if (reason == VoltageSweep::StopReason::LinkLost)
            showSequenceStoppedNotice([] { return tr("Sweep stopped: the link to the instrument was lost"); });
    });

    connect(m_autoTest, &AutoTestPage::lockChanged, this, [this](AutoTestPage::Lock lock) {
        LockFormControls(this, lock == AutoTestPage::Lock::Run ? LockReason::TestRun : LockReason::TestStep,
                         lock != AutoTestPage::Lock::None);
    });
    connect(m_autoTest, &AutoTestPage::gaugeChanged, m_gauge, &ProgressGauge::SetGaugeProgressPara);
    connect(m_programPage, &ProgramPage::gaugeChanged, m_gauge, &ProgressGauge::SetGaugeProgressPara);
    connect(m_programPage, &ProgramPage::listDownloadActive, this,
            [this](bool active) { LockFormControls(this, LockReason::ListDownload, active); });
    connect(m_programPage, &ProgramPage::programRunActive, this,
            [this](bool active) { LockFormControls(this, LockReason::ProgramRun, active); });
    connect(m_programPage, &ProgramPage::stoppedByLinkLoss, this, [this](ProgramMessages::Activity activity) {
        showSequenceStoppedNotice([activity] { return ProgramMessages::linkLost(activity); });
    });
}

void MainWindow::FormCreate()
{
    m_statusBar->setSystemNormal(false);
    try {
        m_settings->ReadSysDecimalPara();
        m_keypad->retranslate();  // the decimal-point key shows the locale's separator
        m_language->setUiLanguage(m_settings->GetSysLanguage());
        ChangeLanguage(m_language->UiLanguage());
    } catch (...) {
        // A broken locale or settings file leaves the captions as they are.
    }
    m_settings->ReadSystemPara();
    SetKnobVoltagePara();
    SetKnobCurrentPara();
    m_settings->ReadHotKeyPara();
    m_hotKeys->SetHotKeyPara();
    ReadVoltageSweepPara();
    // The saved maxima bound the editors before their saved values come back, so no value
    // is clamped to a stand-in bound.
    SetListTestVoltageCurrentMAXPara();
    m_programPage->ReadProgramPara(*m_settings);
    m_autoTest->ReadTestPara(m_settings->iniFile());
    m_pages->SetPageControlShow(0);
    if (m_settings->usingFallbackFolder())
        m_statusBar->setSettingsFolderNote(QFileInfo(m_settings->SettingsFilePath()).absolutePath());
    m_linkSetup->schedule(100);
}

QPoint MainWindow::startupPosition(const QSize& screen, const QSize& window)
{
    // Small screens get the window in the corner, larger ones centred.
    if (screen.width() <= 1024 || screen.height() <= 768)
        return {0, 0};
    return {(screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2};
}

void MainWindow::showStartUp()
{
    resize(1014, 704);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(startupPosition(screen->geometry().size(), size()));
    showMaximized();
}

void MainWindow::ChangeLanguage(quint8 language)
{
    m_language->ChangeLanguage(language, this, [this] { retranslate(); });
}

void MainWindow::retranslate()
{
    const QString title = tr("Power Monitor Software");
    setWindowTitle(title);
    m_buttonConfig->setText(tr("System Config"));
    m_buttonSave->setText(tr("Save Config"));
    m_buttonOpen->setText(tr("Open Config"));
    m_buttonHelp->setText(tr("Help"));
    // Widgets and the panel components re-apply their own captions on
    // LanguageChange; these two hold texts that depend on state.
    m_pages->retranslate();
    m_statusBar->retranslate();
}

void MainWindow::SetKnobVoltagePara()
{
    const SystemParaStru& s = m_settings->system();
    m_setPoints->SetKnobVoltagePara(s);
    m_sweep->setVoltageBound(s.CV_MAX);
    m_livePlot->setValueAxis(-5.0, std::max(s.CV_MAX, s.CC_MAX) + 10.0);
}

void MainWindow::SetKnobCurrentPara()
{
    const SystemParaStru& s = m_settings->system();
    m_setPoints->SetKnobCurrentPara(s);
    m_livePlot->setValueAxis(-5.0, std::max(s.CV_MAX, s.CC_MAX) + 10.0);
}

void MainWindow::SetDisplayPlotPara()
{
    m_plotWindow->SetDisplayPlotPara(m_livePlot->valueAxisMin(), m_livePlot->valueAxisSpan());
}

void MainWindow::SetListTestVoltageCurrentMAXPara()
{
    // Each page bounds its own voltage and current inputs, clamping larger values.
    const SystemParaStru& s = m_settings->system();
    m_programPage->setVoltageCurrentMaxima(s.CV_MAX, s.CC_MAX);
    m_autoTest->SetListTestVoltageCurrentMAXPara(s.CV_MAX, s.CC_MAX);
}

void MainWindow::onCvMaxReceived(double value)
{
    m_settings->system().CV_MAX = value;
    SetKnobVoltagePara();
    SetDisplayPlotPara();
    SetListTestVoltageCurrentMAXPara();
    m_programPage->settleRestoredValues(true, false);
    m_autoTest->settleRestoredValues(true, false);
}

void MainWindow::onCcMaxReceived(double value)
{
    m_settings->system().CC_MAX = value;
    SetKnobCurrentPara();
    SetDisplayPlotPara();
    SetListTestVoltageCurrentMAXPara();
    m_programPage->settleRestoredValues(false, true);
    m_autoTest->settleRestoredValues(false, true);
}

void MainWindow::onMeasured(int channel, double value)
{
    m_readouts->showMeasured(channel, value);
    m_readings->append(channel, m_plotClock.nsecsElapsed() / 1e9, value);
}

void MainWindow::showSequenceStoppedNotice(std::function<QString()> text)
{
    // After the state change that stopped the sequence has cleared the older notice.
    QMetaObject::invokeMethod(
        this, [this, text = std::move(text)] { m_statusBar->showNotice(text, true); }, Qt::QueuedConnection);
}

void MainWindow::showPlotWindow()
{
    m_plotWindow->exec();
}

void MainWindow::showError(const QString& message)
{
    VoltdeckApplication::MyErrorProc(message);
}

void MainWindow::ImageButtonSystemConfigClick()
{
    SysConfigDialog dialog(*m_settings, this);
    dialog.setWindowTitle(tr("System Config"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_language->setUiLanguage(m_settings->GetSysLanguage());
    ChangeLanguage(m_language->UiLanguage());
    SetKnobVoltagePara();
    SetKnobCurrentPara();
    SetDisplayPlotPara();
    SetListTestVoltageCurrentMAXPara();
    m_linkSetup->setCvMaxChanged(dialog.cvMaxChanged());
    m_linkSetup->schedule(1000);
}

void MainWindow::ReadVoltageSweepPara()
{
    m_settings->ReadVoltageSweepPara();
    const SystemParaStru& s = m_settings->system();
    m_sweep->setValues(s.VoltSweepStart, s.VoltSweepStop, s.VoltSweepStep, s.VoltSweepDelay);
}

bool MainWindow::writeEditorState()
{
    return m_settings->WriteVoltageSweepPara(m_sweep->start(), m_sweep->stop(), m_sweep->step(), m_sweep->delay())
        && m_programPage->WriteProgramPara(*m_settings)
        && m_autoTest->WriteTestPara(*m_settings);
}

bool MainWindow::saveSnapshotTo(const QString& path)
{
    QString error;
    if (!writeEditorState() || !m_settings->WriteSysDecimalPara()) {
        showError(m_settings->lastError());
        return false;
    }
    if (!m_settings->saveSnapshot(SettingsStore::snapshotFileName(path), &error)) {
        showError(error);
        return false;
    }
    return true;
}

bool MainWindow::openSnapshotFrom(const QString& path)
{
    QString error;
    if (!m_settings->openSnapshot(path, &error)) {
        showError(error);
        return false;
    }
    m_settings->ReadSystemPara();
    m_settings->ReadHotKeyPara();
    m_hotKeys->SetHotKeyPara();
    // Knobs and maxima first, then the editors, as at start.
    SetKnobVoltagePara();
    SetKnobCurrentPara();
    SetListTestVoltageCurrentMAXPara();
    ReadVoltageSweepPara();
    m_programPage->ReadProgramPara(*m_settings);
    m_autoTest->ReadTestPara(m_settings->iniFile());
    return true;
}

void MainWindow::ImageButtonSystemSaveClick()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save System Config As"),
                                                      DataFolder::standard(),
                                                      QStringLiteral("Param files (*.Par)"));
    if (!path.isEmpty())
        saveSnapshotTo(path);
}

void MainWindow::ImageButtonSystemOpenClick()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open System Config File"),
                                                      DataFolder::standard(),
                                                      QStringLiteral("Param files (*.Par)"));
    if (!path.isEmpty())
        openSnapshotFrom(path);
}

void MainWindow::ImageButtonSystemHelpClick()
{
    QString error;
    if (!m_helpLauncher->open(m_language->UiLanguage(), &error))
        showError(error);
}

void MainWindow::ImageButtonSystemHelpMouseDown()
{
    AboutDialog about(m_language->UiLanguage(), this);
    about.setWindowTitle(AboutDialog::caption());
    about.exec();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    FormCloseQuery();
    QWidget::closeEvent(event);
}

void MainWindow::FormCloseQuery()
{
    if (m_closeHandled)
        return;
    m_closeHandled = true;
    AppClosing::set(true);
    if (m_livePlot->isEnabled())
        m_livePlot->setFocus();
    // Dialogs and message boxes still open (a signal can end the program at
    // any moment) end with the window, so their waits return.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            dialog->reject();
    }
    try {
        // A failed write skips the remaining ones; the window closes anyway.
        if (writeEditorState())
            m_settings->WriteSysDecimalPara();
    } catch (...) {
        // Saving at close must never keep the window open.
    }
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(0, 0, width(), height() + 1);
    placeDependentLabels();
}

} // namespace vd
