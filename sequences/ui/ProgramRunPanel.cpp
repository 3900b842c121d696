#include "ProgramRunPanel.h"

#include "NamedWidget.h"
#include "ProgramParaStru.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace vd {

ProgramRunPanel::ProgramRunPanel(QWidget* parent)
    : QWidget(parent)
    , m_options(new QWidget(this))
    , m_labelRunTimes(makeNamed<QLabel>(m_options, "LabelProgramRunTimes"))
    , m_labelFileNum(makeNamed<QLabel>(m_options, "LabelProgramRunFileNum"))
    , m_labelStepCount(makeNamed<QLabel>(m_options, "LabelProgramRunFileStepCount"))
    , m_fileNum(makeNamedSelector(m_options, "bsComboBoxProgramRunFileNum"))
    , m_stepCount(makeNamedSelector(m_options, "bsComboBoxProgramRunFileStepCount"))
    , m_setAreaMode(makeNamed<QPushButton>(this, "ButtonProgramSetAreaMode"))
    , m_download(makeNamed<QPushButton>(this, "ButtonProgramDownloadFile"))
    , m_run(makeNamed<QPushButton>(this, "ButtonProgramRun"))
    , m_stop(makeNamed<QPushButton>(this, "ButtonProgramStop"))
{
    setObjectName(QStringLiteral("PanelProgramRunMain"));
    m_options->setObjectName(QStringLiteral("PanelProgramRunOption"));
    const char* const modeNames[3] = {"RadioButtonProgramRunOption1", "RadioButtonProgramRunOption2",
                                      "RadioButtonProgramRunOption3"};
    auto* modes = new QHBoxLayout;
    modes->setSpacing(4);
    modes->addWidget(m_labelRunTimes);
    for (int i = 0; i < 3; ++i) {
        m_modes[i] = new QRadioButton(m_options);
        m_modes[i]->setObjectName(QLatin1String(modeNames[i]));
        modes->addWidget(m_modes[i]);
    }
    modes->addStretch(1);
    m_modes[0]->setChecked(true);

    auto* options = new QGridLayout(m_options);
    options->setContentsMargins(0, 0, 0, 0);
    options->setHorizontalSpacing(3);
    options->setVerticalSpacing(2);
    options->addLayout(modes, 0, 0, 1, 2);
    options->addWidget(m_labelFileNum, 1, 0);
    options->addWidget(m_fileNum, 1, 1);
    options->addWidget(m_labelStepCount, 2, 0);
    options->addWidget(m_stepCount, 2, 1);
    options->setColumnStretch(1, 1);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(3);
    layout->addWidget(m_options, 0, 0, 1, 2);
    layout->addWidget(m_setAreaMode, 1, 0);
    layout->addWidget(m_download, 1, 1);
    layout->addWidget(m_run, 2, 0);
    layout->addWidget(m_stop, 2, 1);

    connect(m_setAreaMode, &QPushButton::clicked, this, &ProgramRunPanel::setAreaModeClicked);
    connect(m_download, &QPushButton::clicked, this, &ProgramRunPanel::downloadClicked);
    connect(m_run, &QPushButton::clicked, this, &ProgramRunPanel::runClicked);
    connect(m_stop, &QPushButton::clicked, this, &ProgramRunPanel::stopClicked);
    setActivity(Activity::Idle);
    retranslate();
}

void ProgramRunPanel::rebuildFiles(int files)
{
    {
        const QSignalBlocker block(m_fileNum);
        m_fileNum->clear();
        for (int f = 1; f <= files; ++f)
            m_fileNum->addItem(QString::number(f));
        m_fileNum->setCurrentIndex(0);
    }
    bsComboBoxProgramRunFileNumChange(200 / std::max(1, files));
}

void ProgramRunPanel::bsComboBoxProgramRunFileNumChange(int stepsPerFile)
{
    setUpdatesEnabled(false);
    QStringList counts;
    for (int n = 2; n <= stepsPerFile; ++n)
        counts << QString::number(n);
    const QSignalBlocker block(m_stepCount);
    m_stepCount->clear();
    m_stepCount->addItems(counts);
    m_stepCount->setCurrentIndex(m_stepCount->count() - 1);
    setUpdatesEnabled(true);
}

int ProgramRunPanel::runModeIndex() const
{
    // The download's mode text follows the same rule: loop, else continuous, else step.
    if (m_modes[2]->isChecked())
        return 2;
    return m_modes[1]->isChecked() ? 1 : 0;
}

int ProgramRunPanel::fileIndex() const
{
    return std::max(0, m_fileNum->currentIndex());
}

int ProgramRunPanel::stepCount() const
{
    return m_stepCount->currentText().toInt();
}

void ProgramRunPanel::setActivity(Activity activity)
{
    m_activity = activity;
    const bool idle = activity == Activity::Idle;
    m_setAreaMode->setEnabled(idle && m_hardwareLists);
    m_download->setEnabled(idle && m_hardwareLists);
    m_run->setEnabled(idle);
    m_stop->setEnabled(activity == Activity::Run);
}

void ProgramRunPanel::applyRunOptions(const ProgramParaStru& para)
{
    if (para.RunListModeIndex >= 0 && para.RunListModeIndex <= 2)
        m_modes[para.RunListModeIndex]->setChecked(true);
    if (para.RunFileNumIndex >= 0 && para.RunFileNumIndex < m_fileNum->count())
        m_fileNum->setCurrentIndex(para.RunFileNumIndex);
    if (para.RunFileStepCountIndex >= 0 && para.RunFileStepCountIndex < m_stepCount->count())
        m_stepCount->setCurrentIndex(para.RunFileStepCountIndex);
}

void ProgramRunPanel::storeState(ProgramParaStru& para) const
{
    para.RunListModeIndex = runModeIndex();
    para.RunFileNumIndex = m_fileNum->currentIndex();
    para.RunFileStepCountIndex = m_stepCount->currentIndex();
}

void ProgramRunPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ProgramRunPanel::setHardwareLists(bool available)
{
    m_hardwareLists = available;
    for (QPushButton* b : {m_setAreaMode, m_download})
        b->setToolTip(available ? QString() : noListMemoryText());
    setActivity(m_activity);
}

QString ProgramRunPanel::noListMemoryText()
{
    return tr("This instrument keeps no lists: Run plays the list from the PC");
}

void ProgramRunPanel::retranslate()
{
    if (!m_hardwareLists)
        setHardwareLists(false);
    m_labelRunTimes->setText(tr("Work Mode"));
    m_modes[0]->setText(tr("Step"));
    m_modes[1]->setText(tr("Continuous"));
    m_modes[2]->setText(tr("Loop"));
    m_labelFileNum->setText(tr("Operate File No."));
    m_labelStepCount->setText(tr("File Steps"));
    m_setAreaMode->setText(tr("Set Area Mode"));
    m_download->setText(tr("Download File"));
    m_run->setText(tr("Run"));
    m_stop->setText(tr("Stop"));
}

} // namespace vd
