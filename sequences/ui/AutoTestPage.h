#pragma once

#include "AutoTestRun.h"
#include "IniFile.h"
#include "TestParaStru.h"
#include "RecordSinkRouter.h"
#include "TestRecordSink.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace vd {

class IniFile;
class InstrumentState;
class LinkEngine;
class Poller;
class SetPointPath;
class SettingsStore;
class TestRunPanel;
class TestSetPanel;

// The auto-test page: the scheme editor (`PanelTestSetMain`) and the run controls
// (`PanelTestRunMain`), both placed in the main window, with the run (AutoTestRun), the
// record files and the ".Gng" scheme files behind them. The window only places the two
// panels, locks itself when asked, drives the progress gauge and passes the maxima.
class AutoTestPage : public QObject
{
    Q_OBJECT
public:
    // What the window locks while a test runs (nothing, or all but the run panel).
    enum class Lock { None, SingleStep, Run };

    AutoTestPage(QWidget* window, LinkEngine* engine, const InstrumentState* instrument, Poller* poller,
                 SetPointPath* setPoints);

    TestSetPanel* setPanel() const { return m_setPanel; }
    TestRunPanel* runPanel() const { return m_runPanel; }
    AutoTestRun* testRun() const { return m_run; }
    // Where records go (RecordDatabase::standard() unless replaced).
    void setRecordDatabase(const RecordDatabase& database);
    const RecordDatabase& recordDatabase() const { return m_sink.database(); }
    // Where the runs go: the record files or the record server.
    RecordSinkRouter* recordSink() { return &m_sink; }

    // CV_MAX and CC_MAX: the bounds of the page's inputs, and what Step and Run accept.
    void SetListTestVoltageCurrentMAXPara(double cvMax, double ccMax);
    // The instrument's own maximum arrived: restored inputs kept beyond it become the bound.
    void settleRestoredValues(bool voltage, bool current);

    // Section TestPara of the settings file: read at start and after a snapshot is opened,
    // written at close and before a snapshot is saved.
    void ReadTestPara(const IniFile& ini);
    bool WriteTestPara(SettingsStore& settings) const;
    // The TestPara keys of what the page holds now, for a write together with other sections.
    QList<IniFile::Update> testParaUpdates() const;
    TestParaStru testPara() const;
    void applyTestPara(const TestParaStru& para);

    // The scheme as it would run now.
    TestScheme scheme() const;

    // ".Gng" files; the buttons ask for the path first. Failures are shown and change nothing.
    bool saveSchemeTo(const QString& path);
    bool openSchemeFrom(const QString& path);

    void ButtonTestStepClick();
    void ButtonTestRunClick();
    void ButtonTestStopClick();
    void ButtonTestClearRealValueClick();
    void ButtonTestSaveTestTableClick();
    void ButtonTestOpenTestTableClick();
    void ButtonTestReportManageClick();

signals:
    void lockChanged(vd::AutoTestPage::Lock lock);
    // SetGaugeProgressPara for the shared progress gauge.
    void gaugeChanged(bool visible, double fraction);

private:
    void onStepApplied(int row);
    void onStepJudged(const vd::AutoTestRun::StepResult& result);
    void onFinished(const vd::AutoTestRun::Outcome& outcome);
    void showRefusal(const AutoTestRun::Check& check);
    void showRecordFailure(const AutoTestRun::Outcome& outcome);
    void showVerdict(bool passed);
    void normalizeDatabaseName();
    void showError(const QString& message);

    QWidget* m_window;
    TestSetPanel* m_setPanel;
    TestRunPanel* m_runPanel;
    RecordSinkRouter m_sink;
    AutoTestRun* m_run;
    double m_cvMax = 120.0;
    double m_ccMax = 30.0;
};

} // namespace vd
