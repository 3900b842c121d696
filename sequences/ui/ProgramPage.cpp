#include "ProgramPage.h"

#include "ListAreaExchange.h"
#include "ListDownload.h"
#include "ListLayout.h"
#include "ListProgramModel.h"
#include "ProgramEditorPanel.h"
#include "ProgramMessages.h"
#include "ProgramParaFile.h"
#include "ProgramRun.h"
#include "ProgramRunPanel.h"
#include "SettingsStore.h"

#include <QWidget>

namespace vd {

ProgramPage::ProgramPage(QWidget* window, LinkEngine* engine, PowerCommands* commands, Poller* poller,
                         InstrumentState* instrument, SetPointPath* setPoints)
    : QObject(window)
    , m_window(window)
    , m_model(new ListProgramModel(this))
    , m_editor(new ProgramEditorPanel(m_model, window))
    , m_runPanel(new ProgramRunPanel(window))
    , m_exchange(new ListAreaExchange(engine, commands, poller, instrument, this))
    , m_download(new ListDownload(m_exchange, m_model, this))
    , m_run(new ProgramRun(engine, setPoints, m_model, this))
{
    m_exchange->setAsker([this](ListQuestion q) { return ProgramMessages::ask(m_window, q); });
    m_run->setOtherActivity([this] { return m_exchange->busy() || m_download->isActive(); });

    connect(m_editor, &ProgramEditorPanel::areaModeChanged, this, &ProgramPage::onAreaModeChanged);
    connect(m_runPanel, &ProgramRunPanel::setAreaModeClicked, this, &ProgramPage::ButtonProgramSetAreaModeClick);
    connect(m_runPanel, &ProgramRunPanel::downloadClicked, this, &ProgramPage::ButtonProgramDownloadFileClick);
    connect(m_runPanel, &ProgramRunPanel::runClicked, this, &ProgramPage::ButtonProgramRunClick);
    connect(m_runPanel, &ProgramRunPanel::stopClicked, this, &ProgramPage::ButtonProgramStopClick);

    connect(m_exchange, &ListAreaExchange::busyChanged, this, &ProgramPage::updateActivity);
    connect(m_download, &ListDownload::started, this, [this] {
        emit gaugeChanged(true, 0.0);
        emit listDownloadActive(true);
        updateActivity();
    });
    connect(m_download, &ListDownload::stepSent, this, [this](int row, double fraction) {
        m_editor->showRow(row);
        emit gaugeChanged(true, fraction);
    });
    connect(m_download, &ListDownload::stopped, this,
            [this](ListDownload::StopReason reason) { onDownloadStopped(int(reason)); });

    connect(m_run, &ProgramRun::started, this, [this] {
        emit gaugeChanged(true, 0.0);
        emit programRunActive(true);
        updateActivity();
    });
    connect(m_run, &ProgramRun::rowShown, m_editor, &ProgramEditorPanel::showRow);
    connect(m_run, &ProgramRun::nextStepRow, m_editor, &ProgramEditorPanel::showRow);
    connect(m_run, &ProgramRun::rowApplied, this,
            [this](int, double, double, double fraction) { emit gaugeChanged(true, fraction); });
    connect(m_run, &ProgramRun::stopped, this, [this](ProgramRun::StopReason reason) { onRunStopped(int(reason)); });

    m_editor->InitAutoProgramGrd();
}

void ProgramPage::onAreaModeChanged(int areaIndex)
{
    m_runPanel->rebuildFiles(ListLayout::fileCount(areaIndex));
    m_editor->showRow(1);
}

void ProgramPage::setVoltageCurrentMaxima(double cvMax, double ccMax)
{
    m_editor->setMaxima(cvMax, ccMax);
}

void ProgramPage::settleRestoredValues(bool voltage, bool current)
{
    m_editor->settleRestoredValues(voltage, current);
}

void ProgramPage::updateActivity()
{
    using A = ProgramRunPanel::Activity;
    if (m_run->isRunning())
        m_runPanel->setActivity(A::Run);
    else if (m_download->isActive())
        m_runPanel->setActivity(A::Download);
    else if (m_exchange->busy())
        m_runPanel->setActivity(A::Exchange);
    else
        m_runPanel->setActivity(A::Idle);
}

void ProgramPage::ButtonProgramSetAreaModeClick()
{
    const ListExchangeResult result = m_exchange->setAreaMode(ListLayout::fileCount(m_editor->areaIndex()));
    tell(result);
}

void ProgramPage::ButtonProgramDownloadFileClick()
{
    ListDownload::Request request;
    request.areaIndex = m_editor->areaIndex();
    request.fileIndex = m_runPanel->fileIndex();
    request.stepCount = m_runPanel->stepCount();
    request.runMode = m_runPanel->runModeIndex();
    const ListExchangeResult result = m_download->start(request);
    if (result == ListExchangeResult::BadRow) {
        m_editor->showRow(m_download->badRow().row);
        ProgramMessages::showError(m_window, ProgramMessages::badRow(m_download->badRow(), m_model->cvMax(), m_model->ccMax()));
        return;
    }
    tell(result);
}

void ProgramPage::tell(ListExchangeResult result)
{
    if (result == ListExchangeResult::LinkLost)
        emit stoppedByLinkLoss(ProgramMessages::Activity::Exchange);
    else
        ProgramMessages::showError(m_window, ProgramMessages::exchangeResult(result));
}

void ProgramPage::ButtonProgramRunClick()
{
    ProgramRun::Request request;
    request.areaIndex = m_editor->areaIndex();
    request.fileIndex = m_runPanel->fileIndex();
    request.stepCount = m_runPanel->stepCount();
    request.mode = ProgramRun::Mode(m_runPanel->runModeIndex());
    request.gridCurrentRow = m_editor->currentRow();
    switch (m_run->run(request)) {
    case ProgramRun::Refusal::None:
    case ProgramRun::Refusal::Busy:
        break;
    case ProgramRun::Refusal::NotConnected:
        ProgramMessages::showError(m_window, ProgramMessages::notConnected());
        break;
    case ProgramRun::Refusal::BadRow:
        m_editor->showRow(m_run->badRow().row);
        ProgramMessages::showError(m_window, ProgramMessages::badRow(m_run->badRow(), m_model->cvMax(), m_model->ccMax()));
        break;
    }
}

void ProgramPage::ButtonProgramStopClick()
{
    m_run->stop(ProgramRun::StopReason::Operator);
}

void ProgramPage::onDownloadStopped(int reason)
{
    emit gaugeChanged(false, 0.0);
    emit listDownloadActive(false);
    updateActivity();
    if (ListDownload::StopReason(reason) == ListDownload::StopReason::LinkLost)
        emit stoppedByLinkLoss(ProgramMessages::Activity::Download);
}

void ProgramPage::onRunStopped(int reason)
{
    emit gaugeChanged(false, 0.0);
    emit programRunActive(false);
    updateActivity();
    if (ProgramRun::StopReason(reason) == ProgramRun::StopReason::LinkLost)
        emit stoppedByLinkLoss(ProgramMessages::Activity::Run);
}

void ProgramPage::ReadProgramPara(SettingsStore& settings)
{
    const ProgramParaStru para = ProgramParaFile::read(settings.iniFile());
    // The selectors rebuild one another: area mode first, then the edited file and its steps.
    m_editor->applySelections(para);
    m_editor->applyInputs(para);
    m_runPanel->applyRunOptions(para);
    // The file numbers follow from the area mode: a missing or stale GrdFileNumStr (a fresh
    // file, another program's) would blank or mislabel them.
    m_model->setColumnTexts(ListProgramModel::VoltageColumn, para.GrdV);
    m_model->setColumnTexts(ListProgramModel::CurrentColumn, para.GrdC);
    m_model->setColumnTexts(ListProgramModel::DelayColumn, para.GrdW);
}

bool ProgramPage::WriteProgramPara(SettingsStore& settings)
{
    return settings.writeNumberSections(programParaUpdates());
}

QList<IniFile::Update> ProgramPage::programParaUpdates() const
{
    ProgramParaStru para;
    m_editor->storeState(para);
    m_runPanel->storeState(para);
    para.GrdFileNumStr = m_model->columnTexts(ListProgramModel::FileColumn);
    para.GrdV = m_model->columnTexts(ListProgramModel::VoltageColumn);
    para.GrdC = m_model->columnTexts(ListProgramModel::CurrentColumn);
    para.GrdW = m_model->columnTexts(ListProgramModel::DelayColumn);
    return ProgramParaFile::updates(para);
}

} // namespace vd
