#include "AutoTestPage.h"

#include "AutoTestMessages.h"
#include "DataFolder.h"
#include "ErrorBox.h"
#include "IniFile.h"
#include "QueryReportWindow.h"
#include "ServerRecordQueries.h"
#include "SettingsStore.h"
#include "TestGridModel.h"
#include "TestGridView.h"
#include "TestParaFile.h"
#include "TestRunPanel.h"
#include "TestSchemeFile.h"
#include "TestSetPanel.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace vd {

AutoTestPage::AutoTestPage(QWidget* window, LinkEngine* engine, const InstrumentState* instrument,
                           Poller* poller, SetPointPath* setPoints)
    : QObject(window)
    , m_window(window)
    , m_setPanel(new TestSetPanel(window))
    , m_runPanel(new TestRunPanel(window))
    , m_sink(RecordDatabase::standard())
    , m_run(new AutoTestRun(engine, instrument, poller, setPoints, &m_sink, this))
{
    m_run->setLimits(m_cvMax, m_ccMax);
    connect(m_runPanel->step(), &QPushButton::clicked, this, &AutoTestPage::ButtonTestStepClick);
    connect(m_runPanel->run(), &QPushButton::clicked, this, &AutoTestPage::ButtonTestRunClick);
    connect(m_runPanel->stop(), &QPushButton::clicked, this, &AutoTestPage::ButtonTestStopClick);
    connect(m_runPanel->clearResults(), &QPushButton::clicked, this, &AutoTestPage::ButtonTestClearRealValueClick);
    connect(m_runPanel->saveScheme(), &QPushButton::clicked, this, &AutoTestPage::ButtonTestSaveTestTableClick);
    connect(m_runPanel->openScheme(), &QPushButton::clicked, this, &AutoTestPage::ButtonTestOpenTestTableClick);
    connect(m_runPanel->report(), &QPushButton::clicked, this, &AutoTestPage::ButtonTestReportManageClick);
    connect(m_runPanel->databaseName(), &QLineEdit::editingFinished, this, &AutoTestPage::normalizeDatabaseName);
    connect(m_run, &AutoTestRun::stepApplied, this, &AutoTestPage::onStepApplied);
    connect(m_run, &AutoTestRun::stepJudged, this, &AutoTestPage::onStepJudged);
    connect(m_run, &AutoTestRun::progressChanged, this, [this](double f) { emit gaugeChanged(true, f); });
    connect(m_run, &AutoTestRun::finished, this, &AutoTestPage::onFinished);
}

void AutoTestPage::setRecordDatabase(const RecordDatabase& database)
{
    m_sink.setDatabase(database);
}

void AutoTestPage::SetListTestVoltageCurrentMAXPara(double cvMax, double ccMax)
{
    m_cvMax = cvMax;
    m_ccMax = ccMax;
    m_setPanel->SetListTestVoltageCurrentMAXPara(cvMax, ccMax);
    m_run->setLimits(cvMax, ccMax);
}

void AutoTestPage::settleRestoredValues(bool voltage, bool current)
{
    m_setPanel->settleRestoredValues(voltage, current);
}

void AutoTestPage::ReadTestPara(const IniFile& ini)
{
    applyTestPara(TestParaFile::read(ini));
}

bool AutoTestPage::WriteTestPara(SettingsStore& settings) const
{
    return settings.writeNumberSections(testParaUpdates());
}

QList<IniFile::Update> AutoTestPage::testParaUpdates() const
{
    return TestParaFile::updates(testPara());
}

TestParaStru AutoTestPage::testPara() const
{
    TestParaStru p;
    m_setPanel->collect(&p);
    p.TestDBName = RecordDatabase::normalizedName(m_runPanel->databaseName()->text());
    return p;
}

void AutoTestPage::applyTestPara(const TestParaStru& para)
{
    m_setPanel->apply(para);
    m_runPanel->databaseName()->setText(RecordDatabase::normalizedName(para.TestDBName));
}

TestScheme AutoTestPage::scheme() const
{
    return TestSchemeFile::fromTestPara(testPara());
}

void AutoTestPage::normalizeDatabaseName()
{
    QLineEdit* edit = m_runPanel->databaseName();
    const QString name = RecordDatabase::normalizedName(edit->text());
    if (edit->text() != name)
        edit->setText(name);
}

void AutoTestPage::showError(const QString& message)
{
    ErrorBox::MyErrorProc(message, m_window);
}

void AutoTestPage::showRefusal(const AutoTestRun::Check& check)
{
    const QString text = AutoTestMessages::refusal(check, m_cvMax, m_ccMax);
    if (!text.isEmpty())
        showError(text);
}

void AutoTestPage::ButtonTestStepClick()
{
    normalizeDatabaseName();
    const TestScheme s = scheme();
    const int row = m_setPanel->grid()->selectedStep();
    const AutoTestRun::Check check = m_run->checkStep(s, row);
    if (check.refusal != AutoTestRun::Refusal::None) {
        showRefusal(check);
        return;
    }
    m_runPanel->step()->setEnabled(false);
    emit lockChanged(Lock::SingleStep);
    m_runPanel->setIdleControlsEnabled(false);
    m_runPanel->run()->setEnabled(false);
    m_run->step(s, row);
}

void AutoTestPage::ButtonTestRunClick()
{
    normalizeDatabaseName();
    const TestScheme s = scheme();
    const AutoTestRun::Check check = m_run->checkRun(s);
    if (check.refusal != AutoTestRun::Refusal::None) {
        showRefusal(check);
        return;
    }
    m_setPanel->grid()->setTopStep(0);
    m_setPanel->grid()->selectStep(0);
    emit lockChanged(Lock::Run);
    m_runPanel->showRunning(true);
    m_runPanel->setIdleControlsEnabled(false);
    m_run->run(s);
}

void AutoTestPage::ButtonTestStopClick()
{
    m_run->stop();
}

void AutoTestPage::onStepApplied(int row)
{
    // The step being applied is selected, with the one before it at the top.
    m_setPanel->grid()->selectStep(row);
    m_setPanel->grid()->setTopStep(row - 1);
}

void AutoTestPage::onStepJudged(const AutoTestRun::StepResult& result)
{
    TestGridModel* model = m_setPanel->model();
    model->setCell(result.row, TestStep::ActualValue,
                   result.hasReading ? TestStep::numberText(result.reading, 4) : tr("No reading"));
    model->setCell(result.row, TestStep::Verdict, result.verdict());
}

void AutoTestPage::showRecordFailure(const AutoTestRun::Outcome& outcome)
{
    showError(AutoTestMessages::recordFailure(outcome));
}

void AutoTestPage::showVerdict(bool passed)
{
    QMessageBox box(passed ? QMessageBox::Information : QMessageBox::Critical, m_window->window()->windowTitle(),
                    AutoTestMessages::verdict(passed), QMessageBox::Ok, m_window);
    box.setObjectName(QStringLiteral("TestVerdictBox"));
    box.exec();
}

void AutoTestPage::onFinished(const AutoTestRun::Outcome& outcome)
{
    const bool completed = outcome.reason == AutoTestRun::EndReason::Completed;
    const bool recordOk = outcome.recorded && outcome.recordStatus == RecordStatus::Ok;
    if (completed && outcome.recorded && !recordOk)
        showRecordFailure(outcome);
    if (outcome.reason == AutoTestRun::EndReason::LinkLost)
        showError(AutoTestMessages::linkLost());

    if (outcome.mode == AutoTestRun::Mode::SingleStep) {
        if (completed && recordOk) {
            TestGridView* grid = m_setPanel->grid();
            const int last = m_setPanel->model()->stepCount() - 1;
            grid->setTopStep(outcome.row < last ? outcome.row : 0);
            grid->selectStep(outcome.row < last ? outcome.row + 1 : 0);
        }
        m_runPanel->run()->setEnabled(true);
        m_runPanel->setIdleControlsEnabled(true);
        emit lockChanged(Lock::None);
        return;
    }
    // The verdict is shown even when recording failed: the operator must know it.
    if (completed)
        showVerdict(outcome.allPassed);
    m_runPanel->showRunning(false);
    m_runPanel->setIdleControlsEnabled(true);
    emit lockChanged(Lock::None);
    emit gaugeChanged(false, 0.0);
}

void AutoTestPage::ButtonTestClearRealValueClick()
{
    m_setPanel->model()->clearResults();
}

bool AutoTestPage::saveSchemeTo(const QString& path)
{
    QString error;
    if (TestParaFile::saveScheme(TestParaFile::schemeFileName(path), testPara(), &error))
        return true;
    showError(error);
    return false;
}

bool AutoTestPage::openSchemeFrom(const QString& path)
{
    TestParaStru para;
    QString error;
    if (!TestParaFile::openScheme(path, &para, &error)) {
        showError(error);
        return false;
    }
    applyTestPara(para);
    return true;
}

void AutoTestPage::ButtonTestSaveTestTableClick()
{
    const QString path = QFileDialog::getSaveFileName(m_window, tr("Save Auto Test Scheme As"),
                                                      DataFolder::standard(),
                                                      QStringLiteral("Param files (*.Gng)"));
    if (!path.isEmpty())
        saveSchemeTo(path);
}

void AutoTestPage::ButtonTestOpenTestTableClick()
{
    const QString path = QFileDialog::getOpenFileName(m_window, tr("Open Auto Test Scheme File"),
                                                      DataFolder::standard(),
                                                      QStringLiteral("Param files (*.Gng)"));
    if (!path.isEmpty())
        openSchemeFrom(path);
}

void AutoTestPage::ButtonTestReportManageClick()
{
    // With a record server the window browses the whole line's records there, asking on a
    // thread of its own.
    if (m_sink.usingServer())
        QueryReportWindow::open(m_window, std::make_unique<ServerRecordQueries>(m_sink.server()->config()));
    else
        QueryReportWindow::open(m_window);
}

} // namespace vd
