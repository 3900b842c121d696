#include "MainWindow.h"

#include "AutoTestPage.h"
#include "CapabilityFanOut.h"
#include "OutputFanOut.h"
#include "ChannelSelector.h"
#include "ChannelStrip.h"
#include "AutoTestRun.h"
#include "ListAreaExchange.h"
#include "ListDownload.h"
#include "ProgramRun.h"
#include "CommandConsoleDialog.h"
#include "ConsoleSession.h"
#include "ControlLocker.h"
#include "DataFolder.h"
#include "ErrorBox.h"
#include "Instance.h"
#include "HotKeyPanel.h"
#include "InstrumentState.h"
#include "KeypadPanel.h"
#include "LanguageController.h"
#include "Led.h"
#include "LinkEngine.h"
#include "LinkSetup.h"
#include "LivePlot.h"
#include "MaximaFanOut.h"
#include "MainBackground.h"
#include "PageSwitcher.h"
#include "PortOpenHint.h"
#include "PlotHistorySetup.h"
#include "PlotWindow.h"
#include "Poller.h"
#include "PowerCommands.h"
#include "ProgramEditorPanel.h"
#include "ProgramPage.h"
#include "ProgramRunPanel.h"
#include "ProgressGauge.h"
#include "ProportionalLayout.h"
#include "ReadingLogPanel.h"
#include "ReadingLogger.h"
#include "RecordServerSettings.h"
#include "RecordSpool.h"
#include "ServerProbe.h"
#include "Readouts.h"
#include "SetPointControls.h"
#include "SettingsSession.h"
#include "SettingsStore.h"
#include "StatusBar.h"
#include "VoltageSweep.h"
#include "VoltageSweepPanel.h"
#include "SwitchControls.h"
#include "SysConfigDialog.h"
#include "TestRunPanel.h"
#include "TestSetPanel.h"
#include "TitleActions.h"
#include "TitleButton.h"
#include "VoltdeckApplication.h"
#include "Waits.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>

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
    , m_readings(createReadingStore(*settings, this))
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
    m_buttonConsole = new TitleButton(TitleButton::Glyph::Console, this);
    m_buttonConsole->setObjectName(QStringLiteral("ImageButtonConsole"));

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
    m_channels = new ChannelSelector(this);
    m_channelStrip = new ChannelStrip(this);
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
    m_readingLog = new ReadingLogPanel(*m_settings, new ReadingLogger(this));
    m_plotWindow->setFooter(m_readingLog);
    m_maxima = std::make_unique<MaximaFanOut>(
        MaximaFanOut::Targets{m_settings, m_setPoints, m_sweep, m_livePlot, m_plotWindow, m_programPage, m_autoTest});
    m_console = new ConsoleSession(m_engine, m_commands, m_instrument,
                                   QDir(DataFolder::standard()).filePath(QStringLiteral("console-history.txt")), this);
    m_console->setRefusal([this] { return consoleRefusal(); });
    m_capabilities = std::make_unique<CapabilityFanOut>(
        CapabilityFanOut::Targets{m_readouts, m_switches, m_programPage, m_livePlot, m_plotWindow});
    m_outputs = new OutputFanOut(
        m_instrument, m_commands, m_channelStrip, m_readingLog->logger(),
        [this](int channel, double value) { m_readings->append(channel, m_plotClock.nsecsElapsed() / 1e9, value); },
        {m_livePlot, m_plotWindow->plot()}, this);
}

void MainWindow::connectSignals()
{
    connect(m_buttonConfig, &QAbstractButton::clicked, this, &MainWindow::ImageButtonSystemConfigClick);
    connect(m_buttonSave, &QAbstractButton::clicked, this, [this] { m_titleActions->ImageButtonSystemSaveClick(); });
    connect(m_buttonOpen, &QAbstractButton::clicked, this, [this] { m_titleActions->ImageButtonSystemOpenClick(); });
    connect(m_buttonConsole, &QAbstractButton::clicked, this, &MainWindow::showConsole);
    connect(m_buttonHelp, &QAbstractButton::clicked, this, [this] { m_titleActions->ImageButtonSystemHelpClick(); });
    connect(m_buttonHelp, &TitleButton::rightButtonPressed, this,
            [this] { m_titleActions->ImageButtonSystemHelpMouseDown(); });

    m_engine->setReplyHandler([this](quint8 kind, const QByteArray& line) { return m_instrument->handleReply(kind, line); });
    m_statusBar->followLink(m_engine);
    connect(m_engine, &LinkEngine::ledsChanged, this, [this](bool tx, bool rx) {
        m_ledTx->setOn(tx);
        m_ledRx->setOn(rx);
    });

    m_linkSetup->setConfigProvider([this] {
        const SystemParaStru& s = m_settings->system();
        LinkConfig config;
        config.port = LinkPortSettings{s.CommPort, s.CommBaud, s.CommParity};
        config.CV_MAX = s.CV_MAX;
        config.family = s.InstrumentFamily;
        config.channel = m_commands->channel();  // a reconnection keeps the chosen output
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
            [this](const QString& failure) { ErrorBox::inform(withChoosePortHint(failure), this); });

    connect(m_instrument, &InstrumentState::identified, this, [this] {
        m_settings->system().ModelVoltageLimit = m_instrument->ModelVoltageLimit;
        m_settings->system().ModelCurrentLimit = m_instrument->ModelCurrentLimit;
        LockFormControls(this, true);
    });
    // The family is known once the instrument has answered; its maxima follow.
    connect(m_linkSetup, &LinkSetup::maximaRead, this, [this] {
        m_capabilities->apply(m_instrument->Family->capabilities);
        m_channels->setChannelCount(m_instrument->Channels, m_commands->channel());
        m_outputs->outputsKnown();
    });
    connect(m_channels, &ChannelSelector::channelChosen, this, &MainWindow::selectChannel);
    connect(m_instrument, &InstrumentState::cvMaxReceived, this,
            [this](double volts) { m_maxima->instrumentVoltageMaximum(volts); });
    connect(m_instrument, &InstrumentState::ccMaxReceived, this,
            [this](double amperes) { m_maxima->instrumentCurrentMaximum(amperes); });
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
    connect(m_autoTest->recordSink(), &RecordSinkRouter::deliveryChanged, m_statusBar, &StatusBar::setRecordDelivery);
    connect(m_autoTest->recordSink(), &RecordSinkRouter::deliveryStopped, this, [this](const QString& text) { ErrorBox::inform(text, this); });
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
    SettingsSession::Steps steps;
    steps.readSystem = [this] { m_settings->ReadSystemPara(); };
    steps.applyMaxima = [this] {
        SetKnobVoltagePara();
        SetKnobCurrentPara();
        SetListTestVoltageCurrentMAXPara();
    };
    steps.readHotKeys = [this] {
        m_settings->ReadHotKeyPara();
        m_hotKeys->SetHotKeyPara();
    };
    steps.readSweep = [this] {
        m_settings->ReadVoltageSweepPara();
        const SystemParaStru& s = m_settings->system();
        m_sweep->setValues(s.VoltSweepStart, s.VoltSweepStop, s.VoltSweepStep, s.VoltSweepDelay);
    };
    steps.readProgramPara = [this] { m_programPage->ReadProgramPara(*m_settings); };
    steps.readTestPara = [this] { m_autoTest->ReadTestPara(m_settings->iniFile()); };
    steps.readRecordServer = [this] { applyRecordServer(); };
    steps.readLogging = [this] { m_readingLog->applySettings(); };
    steps.editorSections = [this] {
        return m_settings->voltageSweepUpdates(m_sweep->start(), m_sweep->stop(), m_sweep->step(), m_sweep->delay())
            + m_programPage->programParaUpdates() + m_autoTest->testParaUpdates();
    };
    m_session = std::make_unique<SettingsSession>(m_settings, std::move(steps));
    m_titleActions = std::make_unique<TitleActions>(this, m_session.get(), m_language);
    m_session->start();
    m_pages->SetPageControlShow(0);
    if (m_settings->usingFallbackFolder())
        m_statusBar->setSettingsFolderNote(QFileInfo(m_settings->SettingsFilePath()).absolutePath());
    if (SettingsStore::instanceStartedFromSharedSettings()) {
        const QString name = Instance::current();
        m_statusBar->showStartNote([name] { return tr("Instance %1 starts from a copy of the main settings").arg(name); });
    }
    m_linkSetup->schedule(100);
}

void MainWindow::ChangeLanguage(quint8 language)
{
    m_language->ChangeLanguage(language, this, [this] { retranslate(); });
}

void MainWindow::retranslate()
{
    setWindowTitle(tr("Power Monitor Software") + Instance::suffix(QStringLiteral(" - ")));
    m_buttonConfig->setText(tr("System Config"));
    m_buttonSave->setText(tr("Save Config"));
    m_buttonOpen->setText(tr("Open Config"));
    m_buttonHelp->setText(tr("Help"));
    m_buttonConsole->setText(tr("Console"));
    // Widgets and the panel components re-apply their own captions on
    // LanguageChange; these two hold texts that depend on state.
    m_pages->retranslate();
    m_statusBar->retranslate();
}

void MainWindow::SetKnobVoltagePara()
{
    m_maxima->applyVoltage();
}

void MainWindow::SetKnobCurrentPara()
{
    m_maxima->applyCurrent();
}

void MainWindow::SetDisplayPlotPara()
{
    m_maxima->applyToPlotWindow();
}

void MainWindow::SetListTestVoltageCurrentMAXPara()
{
    m_maxima->applyToEditors();
}

void MainWindow::onMeasured(int channel, double value)
{
    m_readouts->showMeasured(channel, value);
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

void MainWindow::selectChannel(int channel)
{
    if (!m_engine->admitCommand() || !consoleRefusal().isEmpty()) {
        m_channels->showChannel(m_commands->channel());
        return;
    }
    // The knobs, switches and readouts take the chosen output's state before anything is sent
    // to it: its maxima, set-points and output are read first.
    m_poller->setPollingEnabled(false);
    // A reading still on its way belongs to the output it was asked of, not to the new one.
    WaitReplyWithMessages(LinkEngine::ReplyTimeout, [this] { return m_engine->readyForQuery() || !m_engine->isOpen(); });
    m_commands->setChannel(channel);
    m_channelStrip->setSelected(m_commands->channel());
    if (!m_instrument->Family->maximaByQuery)
        m_instrument->applyTableMaxima(channel);
    m_commands->SendPowerReadOutputState(LinkSetup::QueryWait);
    m_commands->SendPowerReadPreSetVoltage(LinkSetup::QueryWait);
    m_commands->SendPowerReadPreSetCurrent(LinkSetup::QueryWait);
    m_switches->showStates(m_instrument->OutputState, m_instrument->SenseState);
    m_poller->setPollQueryIndex(0);
    m_poller->setPollingEnabled(true);
}

void MainWindow::showConsole()
{
    if (!m_consoleDialog)
        m_consoleDialog = new CommandConsoleDialog(m_console, this);
    m_consoleDialog->show();
    m_consoleDialog->raise();
    m_consoleDialog->activateWindow();
}

QString MainWindow::consoleRefusal() const
{
    // A typed line in the middle of a sequence could change what the sequence measures.
    const bool running = m_voltageSweep->state() != VoltageSweep::State::Idle || m_programPage->run()->isRunning()
        || m_programPage->download()->isActive() || m_programPage->exchange()->busy()
        || m_autoTest->testRun()->mode() != AutoTestRun::Mode::Idle;
    return running ? tr("Not sent: a sweep, list or auto test is running.") : QString();
}

void MainWindow::ImageButtonSystemConfigClick()
{
    SysConfigDialog dialog(*m_settings, this);
    dialog.setWindowTitle(tr("System Config"));
    dialog.setRecordServerTester(probeRecordServer);
    dialog.setRecordServerSetUp(setUpRecordServerText);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (dialog.recordServerChanged())
        applyRecordServer();
    if (!accepted)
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

void MainWindow::applyRecordServer()
{
    m_autoTest->recordSink()->setServer(RecordServerSettings::read(m_settings->iniFile()),
                                        QDir(DataFolder::standard()).filePath(RecordSpool::fileName()));
}

bool MainWindow::saveSnapshotTo(const QString& path)
{
    return m_titleActions->saveSnapshotTo(path);
}

bool MainWindow::openSnapshotFrom(const QString& path)
{
    return m_titleActions->openSnapshotFrom(path);
}

HelpLauncher& MainWindow::helpLauncher()
{
    return m_titleActions->helpLauncher();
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
    m_session->close();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(0, 0, width(), height() + 1);
    placeDependentLabels();
}

} // namespace vd
