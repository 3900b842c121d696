#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vd {

// The auto-test run controls (`PanelTestRunMain`): Run (in `PanelButtonTestRun`) or Stop (in
// `PanelButtonTestStop`, shown only during a run), Step, the database name, Clear Result,
// Open Scheme, Save Scheme and Show Report. It only holds the controls; AutoTestPage gives
// them their behaviour.
class TestRunPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TestRunPanel(QWidget* parent = nullptr);

    QPushButton* run() const { return m_run; }
    QPushButton* stop() const { return m_stop; }
    QPushButton* step() const { return m_step; }
    QPushButton* clearResults() const { return m_clear; }
    QPushButton* openScheme() const { return m_open; }
    QPushButton* saveScheme() const { return m_save; }
    QPushButton* report() const { return m_report; }
    QLineEdit* databaseName() const { return m_dbName; }

    // Run shown (idle) or Stop shown (continuous run).
    void showRunning(bool running);
    // The six controls a test disables besides Run/Step: the name field, Step, Clear Result,
    // Open Scheme, Save Scheme and Show Report.
    void setIdleControlsEnabled(bool enabled);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QWidget* m_panelRun;
    QWidget* m_panelStop;
    QPushButton* m_run;
    QPushButton* m_stop;
    QPushButton* m_step;
    QPushButton* m_clear;
    QPushButton* m_open;
    QPushButton* m_save;
    QPushButton* m_report;
    QLabel* m_dbLabel;
    QLineEdit* m_dbName;
};

} // namespace vd
