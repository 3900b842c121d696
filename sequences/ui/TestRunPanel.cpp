/*
 * Builds the auto-test run controls under fixed object names, places them as fractions of the
 * panel size on every resize, and sets their texts at construction and on each language change.
 * Run and Stop each sit alone in their own container. Both containers get the same rectangle, so
 * showRunning chooses which button is seen just by swapping the containers' visibility.
 * setIdleControlsEnabled covers every other input.
 */
#include "TestRunPanel.h"

#include "NamedWidget.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace vd {

TestRunPanel::TestRunPanel(QWidget* parent)
    : QWidget(parent)
    , m_panelRun(new QWidget(this))
    , m_panelStop(new QWidget(this))
    , m_run(makeNamed<QPushButton>(m_panelRun, "ButtonTestRun"))
    , m_stop(makeNamed<QPushButton>(m_panelStop, "ButtonTestStop"))
    , m_step(makeNamed<QPushButton>(this, "ButtonTestStep"))
    , m_clear(makeNamed<QPushButton>(this, "ButtonTestClearRealValue"))
    , m_open(makeNamed<QPushButton>(this, "ButtonTestOpenTestTable"))
    , m_save(makeNamed<QPushButton>(this, "ButtonTestSaveTestTable"))
    , m_report(makeNamed<QPushButton>(this, "ButtonTestReportManage"))
    , m_dbLabel(new QLabel(this))
    , m_dbName(new QLineEdit(QStringLiteral("GoNG"), this))
{
    setObjectName(QStringLiteral("PanelTestRunMain"));
    m_panelRun->setObjectName(QStringLiteral("PanelButtonTestRun"));
    m_panelStop->setObjectName(QStringLiteral("PanelButtonTestStop"));
    m_dbLabel->setObjectName(QStringLiteral("LabelTestDBName"));
    m_dbName->setObjectName(QStringLiteral("EditTestDBName"));
    QFont bold = m_run->font();
    bold.setBold(true);
    m_run->setFont(bold);
    m_stop->setFont(bold);
    // Starts idle, with only the Run container visible.
    m_panelStop->hide();
    retranslate();
}

void TestRunPanel::showRunning(bool running)
{
    m_panelRun->setVisible(!running);
    m_panelStop->setVisible(running);
}

void TestRunPanel::setIdleControlsEnabled(bool enabled)
{
    // Run and Stop are left out; only showRunning changes them.
    for (QWidget* w : {static_cast<QWidget*>(m_dbName), static_cast<QWidget*>(m_step),
                       static_cast<QWidget*>(m_clear), static_cast<QWidget*>(m_open),
                       static_cast<QWidget*>(m_save), static_cast<QWidget*>(m_report)})
        w->setEnabled(enabled);
}

void TestRunPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const double w = width();
    const double h = height();
    // Turns a fractional rectangle into pixels, rounding each value: at 400 by 200 pixels, runRect
    // (0.01, 0.04, 0.31, 0.25) becomes x 4, y 8, width 124, height 50.
    auto rect = [w, h](double left, double top, double width, double height) {
        return QRect(int(std::lround(w * left)), int(std::lround(h * top)), int(std::lround(w * width)),
                     int(std::lround(h * height)));
    };
    const QRect runRect = rect(0.01, 0.04, 0.31, 0.25);
    m_panelRun->setGeometry(runRect);
    m_panelStop->setGeometry(runRect);
    // Each button sits at 0,0 of its container and fills it, so it follows the shared rectangle.
    m_run->setGeometry(0, 0, runRect.width(), runRect.height());
    m_stop->setGeometry(0, 0, runRect.width(), runRect.height());
    // Step and Clear Result complete a top row of three 0.31-wide columns starting at 0.01, 0.345
    // and 0.68; the next three buttons repeat those columns at 0.36.
    m_step->setGeometry(rect(0.345, 0.04, 0.31, 0.25));
    m_clear->setGeometry(rect(0.68, 0.04, 0.31, 0.25));
    m_open->setGeometry(rect(0.01, 0.36, 0.31, 0.25));
    m_save->setGeometry(rect(0.345, 0.36, 0.31, 0.25));
    m_report->setGeometry(rect(0.68, 0.36, 0.31, 0.25));
    m_dbLabel->setGeometry(rect(0.01, 0.70, 0.45, 0.22));
    // The name field starts slightly higher than its label and is slightly taller.
    m_dbName->setGeometry(rect(0.47, 0.69, 0.52, 0.24));
}

void TestRunPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Called from the constructor and on every LanguageChange, so the texts always follow the current
// language.
void TestRunPanel::retranslate()
{
    m_run->setText(tr("Run"));
    m_stop->setText(tr("Stop"));
    m_step->setText(tr("Step"));
    m_clear->setText(tr("Clear Result"));
    m_open->setText(tr("Open Scheme"));
    m_save->setText(tr("Save Scheme"));
    m_report->setText(tr("Show Report"));
    m_dbLabel->setText(tr("Database Filename"));
}

} // namespace vd
