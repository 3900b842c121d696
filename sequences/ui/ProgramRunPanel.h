#pragma once
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace vd {

struct ProgramParaStru;

// The run panel `PanelProgramRunMain`: the work mode and the file and step count to download
// or run (in `PanelProgramRunOption`), and the Set Area Mode, Download File, Run and Stop
// buttons.
class ProgramRunPanel : public QWidget
{
    Q_OBJECT
public:
    // What the buttons allow: idle; a partition exchange or the checking part of a download
    // (nothing); a download (nothing: it cannot be cancelled); a run (Stop only).
    enum class Activity { Idle, Exchange, Download, Run };

    explicit ProgramRunPanel(QWidget* parent = nullptr);

    // Refills the file list with "1" to the file count, first selected, and the step counts.
    void rebuildFiles(int files);
    // Fills the step counts "2" to the steps per file, the last selected.
    void bsComboBoxProgramRunFileNumChange(int stepsPerFile);

    int runModeIndex() const;    // 0 step, 1 continuous, 2 loop
    int fileIndex() const;       // 0-based
    int stepCount() const;
    void setActivity(Activity activity);
    // An instrument without list memory runs lists from the PC only: Set Area Mode and
    // Download are disabled, with the reason as their tooltip.
    void setHardwareLists(bool available);
    static QString noListMemoryText();

    void applyRunOptions(const ProgramParaStru& para);
    void storeState(ProgramParaStru& para) const;

signals:
    void setAreaModeClicked();
    void downloadClicked();
    void runClicked();
    void stopClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QWidget* m_options;
    QLabel* m_labelRunTimes;
    QLabel* m_labelFileNum;
    QLabel* m_labelStepCount;
    QRadioButton* m_modes[3];
    QComboBox* m_fileNum;
    QComboBox* m_stepCount;
    QPushButton* m_setAreaMode;
    bool m_hardwareLists = true;
    Activity m_activity = Activity::Idle;
    QPushButton* m_download;
    QPushButton* m_run;
    QPushButton* m_stop;
};

} // namespace vd
