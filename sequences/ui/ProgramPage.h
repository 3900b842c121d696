#pragma once
#include "IniFile.h"
#include "ProgramMessages.h"

#include <QObject>

class QWidget;

namespace vd {

class InstrumentState;
class LinkEngine;
class ListAreaExchange;
class ListDownload;
class ListProgramModel;
class Poller;
class PowerCommands;
class ProgramEditorPanel;
class ProgramRun;
class ProgramRunPanel;
class SetPointPath;
class SettingsStore;

// The Program page: the list editor and the run panel on the main window, the grid they
// share, and the list sequences (partition exchange, download, run) they drive. The window
// places the two panels, locks itself while a download or a run says so, and passes the
// instrument's maxima and the settings file.
class ProgramPage : public QObject
{
    Q_OBJECT
public:
    ProgramPage(QWidget* window, LinkEngine* engine, PowerCommands* commands, Poller* poller,
                InstrumentState* instrument, SetPointPath* setPoints);

    ProgramEditorPanel* editorPanel() const { return m_editor; }
    ProgramRunPanel* runPanel() const { return m_runPanel; }
    ListProgramModel* model() const { return m_model; }
    ListAreaExchange* exchange() const { return m_exchange; }
    ListDownload* download() const { return m_download; }
    ProgramRun* run() const { return m_run; }

    // CV_MAX and CC_MAX: bound the batch-fill inputs and the values a download or run sends.
    void setVoltageCurrentMaxima(double cvMax, double ccMax);
    // The instrument's own maximum arrived: restored inputs kept beyond it become the bound.
    void settleRestoredValues(bool voltage, bool current);

    // Section ProgramPara: restores the page (missing keys give the defaults) and writes it
    // in one atomic update of the file.
    void ReadProgramPara(SettingsStore& settings);
    bool WriteProgramPara(SettingsStore& settings);
    // The ProgramPara keys of what the page holds now, for a write together with other sections.
    QList<IniFile::Update> programParaUpdates() const;

    void ButtonProgramSetAreaModeClick();
    void ButtonProgramDownloadFileClick();
    void ButtonProgramRunClick();
    void ButtonProgramStopClick();

signals:
    // SetGaugeProgressPara of the shared progress gauge.
    void gaugeChanged(bool visible, double fraction);
    // The window locks every control group but the run panel while either is active.
    void listDownloadActive(bool active);
    void programRunActive(bool active);
    // A lost link stopped an exchange, a download or a run; the window says so with the
    // other sequences' notices (ProgramMessages::linkLost).
    void stoppedByLinkLoss(vd::ProgramMessages::Activity activity);

private:
    void onAreaModeChanged(int areaIndex);
    void onDownloadStopped(int reason);
    void onRunStopped(int reason);
    void updateActivity();
    void tell(ListExchangeResult result);

    QWidget* m_window;
    ListProgramModel* m_model;
    ProgramEditorPanel* m_editor;
    ProgramRunPanel* m_runPanel;
    ListAreaExchange* m_exchange;
    ListDownload* m_download;
    ProgramRun* m_run;
};

} // namespace vd
