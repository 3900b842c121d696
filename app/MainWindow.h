#pragma once
#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace vd {

class AutoTestPage;
class HelpLauncher;
class HotKeyPanel;
class InstrumentState;
class KeypadPanel;
class LanguageController;
class Led;
class LinkEngine;
class LinkSetup;
class LivePlot;
class MainBackground;
class PageSwitcher;
class ProgramPage;
class ProgressGauge;
class TitleButton;
class PlotWindow;
class Poller;
class PowerCommands;
class ProportionalLayout;
class ReadingLogPanel;
class ReadingStore;
class Readouts;
class SetPointControls;
class MaximaFanOut;
class CapabilityFanOut;
class CommandConsoleDialog;
class ChannelSelector;
class ChannelStrip;
class OutputFanOut;
class ConsoleSession;
class SettingsSession;
class SettingsStore;
class TitleActions;
class StatusBar;
class VoltageSweepPanel;
class VoltageSweep;
class SwitchControls;
struct SystemParaStru;

// The main window is a shell: it builds the components, places them, wires
// their signals and runs the start-up and close sequences. State lives in
// the components.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindow(SettingsStore* settings, QWidget* parent = nullptr);
    ~MainWindow() override;

    void showStartUp();    // placement on the screen, then maximised
    static QPoint startupPosition(const QSize& screen, const QSize& window);

    // Components, for tests and the few cross-component calls.
    LinkEngine* engine() const { return m_engine; }
    InstrumentState* instrument() const { return m_instrument; }
    PowerCommands* commands() const { return m_commands; }
    Poller* poller() const { return m_poller; }
    LinkSetup* linkSetup() const { return m_linkSetup; }
    PageSwitcher* pages() const { return m_pages; }
    StatusBar* statusBar() const { return m_statusBar; }
    LanguageController* language() const { return m_language; }
    SetPointControls* setPoints() const { return m_setPoints; }
    PlotWindow* plotWindow() const { return m_plotWindow; }
    VoltageSweep* voltageSweep() const { return m_voltageSweep; }
    ProportionalLayout* proportionalLayout() const { return m_layout; }
    AutoTestPage* autoTest() const { return m_autoTest; }
    ProgramPage* programPage() const { return m_programPage; }
    ProgressGauge* gauge() const { return m_gauge; }

    void ChangeLanguage(quint8 language);
    void SetKnobVoltagePara();
    void SetKnobCurrentPara();
    void SetDisplayPlotPara();
    void SetListTestVoltageCurrentMAXPara();

    void ImageButtonSystemConfigClick();
    HelpLauncher& helpLauncher();
    TitleActions* titleActions() const { return m_titleActions.get(); }
    bool saveSnapshotTo(const QString& path);
    bool openSnapshotFrom(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupUi();
    void placeControls();              // MainWindowLayout.cpp
    void placeDependentLabels();       // MainWindowLayout.cpp
    void connectSignals();
    void FormCreate();
    void FormCloseQuery();
    void retranslate();
    void showPlotWindow();
    void showConsole();
    void selectChannel(int channel);
    QString consoleRefusal() const;
    void showSequenceStoppedNotice(std::function<QString()> text);
    void onMeasured(int channel, double value);
    void applyRecordServer();  // [RecordServer] decides where the auto test's runs go

    SettingsStore* m_settings;
    LanguageController* m_language;
    LinkEngine* m_engine;
    InstrumentState* m_instrument;
    PowerCommands* m_commands;
    Poller* m_poller;
    LinkSetup* m_linkSetup;
    ReadingStore* m_readings;
    QElapsedTimer m_plotClock;

    ProportionalLayout* m_layout = nullptr;
    MainBackground* m_background = nullptr;
    PageSwitcher* m_pages = nullptr;
    StatusBar* m_statusBar = nullptr;
    TitleButton* m_buttonConfig = nullptr;
    TitleButton* m_buttonSave = nullptr;
    TitleButton* m_buttonOpen = nullptr;
    TitleButton* m_buttonHelp = nullptr;
    TitleButton* m_buttonConsole = nullptr;
    ChannelSelector* m_channels = nullptr;
    ChannelStrip* m_channelStrip = nullptr;
    OutputFanOut* m_outputs = nullptr;
    ConsoleSession* m_console = nullptr;
    CommandConsoleDialog* m_consoleDialog = nullptr;
    Led* m_ledRx = nullptr;
    Led* m_ledTx = nullptr;
    QLabel* m_labelRx = nullptr;
    QLabel* m_labelTx = nullptr;
    LivePlot* m_livePlot = nullptr;
    PlotWindow* m_plotWindow = nullptr;
    ReadingLogPanel* m_readingLog = nullptr;
    SetPointControls* m_setPoints = nullptr;
    Readouts* m_readouts = nullptr;
    SwitchControls* m_switches = nullptr;
    KeypadPanel* m_keypad = nullptr;
    HotKeyPanel* m_hotKeys = nullptr;
    VoltageSweepPanel* m_sweep = nullptr;
    VoltageSweep* m_voltageSweep = nullptr;
    std::unique_ptr<SettingsSession> m_session;
    std::unique_ptr<MaximaFanOut> m_maxima;
    std::unique_ptr<CapabilityFanOut> m_capabilities;
    std::unique_ptr<TitleActions> m_titleActions;
    AutoTestPage* m_autoTest = nullptr;
    ProgramPage* m_programPage = nullptr;
    ProgressGauge* m_gauge = nullptr;
    bool m_closeHandled = false;
};

} // namespace vd
