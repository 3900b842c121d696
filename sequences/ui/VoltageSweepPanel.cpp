/*
 * Builds the voltage sweep panel: four inputs with labels and units, an overlay shown while a
 * sweep runs, and Run, Pause and Stop buttons. Once setSweep connects a VoltageSweep, the sweep
 * reads the inputs through a provider lambda and drives the overlay through its started, stepSent
 * and stateChanged signals. The buttons only forward to run, pauseOrResume and stop. State changes
 * swap Run for Pause and enable Stop. Geometry is proportional to the panel size and recomputed on
 * every resize, and texts are set again on each language change.
 */
#include "VoltageSweepPanel.h"

#include "BoundedSpinBox.h"
#include "ErrorBox.h"
#include "NamedWidget.h"
#include "SegmentDisplay.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace vd {
namespace {
// The index order is start, stop, step, delay and matches m_inputs, which the getters, setValues
// and setVoltageBound all index by position.
const char* const kInputNames[4] = {"iAnalogVoltageSweepStart", "iAnalogVoltageSweepStop",
                                    "iAnalogVoltageSweepStep", "iAnalogVoltageSweepDelay"};
const char* const kLabelNames[4] = {"bsLabelVoltageSweepStart", "bsLabelVoltageSweepStop",
                                    "bsLabelVoltageSweepStep", "bsLabelVoltageSweepDelay"};

// Buttons take focus only by Tab, not by click, so clicking Run or Stop leaves keyboard focus
// where it was.
QPushButton* namedButton(QWidget* parent, const char* name)
{
    auto* button = makeNamed<QPushButton>(parent, name);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Rounds a fraction of a size to the nearest pixel, e.g. px(0.125, 200) gives 25.
int px(double fraction, int size)
{
    return int(std::lround(fraction * size));
}
} // namespace

// m_sweep is still null here, so retranslate at the end labels the pause button "Pause".
VoltageSweepPanel::VoltageSweepPanel(QWidget* parent)
    : QWidget(parent)
    , m_title(makeNamed<QLabel>(this, "LabelVoltageSweep"))
{
    setObjectName(QStringLiteral("PanelVoltageSweepMain"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    // Start 1 V, stop 10 V, step 1 V and delay 1 s, shown until setValues restores other values.
    const double defaults[4] = {1.0, 10.0, 1.0, 1.0};
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = makeNamed<QLabel>(this, kLabelNames[i]);
        m_inputs[i] = new BoundedSpinBox(this);
        m_inputs[i]->setObjectName(QLatin1String(kInputNames[i]));
        // The delay takes two decimals and the sweep's delay limits; the three voltages take three
        // decimals and 0 to 120 V until setVoltageBound narrows them.
        m_inputs[i]->setDecimals(i == 3 ? 2 : 3);
        m_inputs[i]->setRange(i == 3 ? VoltageSweep::MinDelaySeconds : 0.0, i == 3 ? VoltageSweep::MaxDelaySeconds : 120.0);
        m_inputs[i]->setValue(defaults[i]);
        m_inputs[i]->setAlignment(Qt::AlignRight);
        m_units[i] = new QLabel(i == 3 ? QStringLiteral("S") : QStringLiteral("V"), this);
    }

    // The running state lies over the inputs: they keep their values (begin and end are read
    // again at every step) but cannot be reached while the overlay is up.
    m_running = new QWidget(this);
    // The object name is the stylesheet's selector, so the colours apply only to this overlay and
    // its labels. WA_StyledBackground is needed for a plain QWidget to paint a stylesheet
    // background.
    m_running->setObjectName(QStringLiteral("PanelVoltageSweeping"));
    m_running->setAttribute(Qt::WA_StyledBackground, true);
    m_running->setStyleSheet(QStringLiteral(
        "#PanelVoltageSweeping { background: #1b2733; border: 1px solid #3d5266; border-radius: 3px; }"
        "#PanelVoltageSweeping QLabel { color: #dfe8f0; }"));
    m_stepCountCaption = makeNamed<QLabel>(m_running, "bsLabelVoltageSweepStepCount");
    m_stepCountValue = makeNamed<QLabel>(m_running, "bsLabelVoltageSweepStepCountValue");
    m_stepNowCaption = makeNamed<QLabel>(m_running, "bsLabelVoltageSweepStepNow");
    m_stepNowValue = makeNamed<QLabel>(m_running, "bsLabelVoltageSweepStepNowValue");
    m_voltageNowCaption = makeNamed<QLabel>(m_running, "bsLabelVoltageSweepVoltageStepNow");
    m_voltageNow = new SegmentDisplay(4, m_running);
    m_voltageNow->setObjectName(QStringLiteral("iAnalogVoltageSweepStepNow"));
    for (QLabel* value : {m_stepCountValue, m_stepNowValue})
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Hidden until stateChanged reports a state other than Idle.
    m_running->hide();

    m_run = namedButton(this, "ButtonVoltageRun");
    m_pause = namedButton(this, "ButtonVoltagePause");
    m_stop = namedButton(this, "ButtonVoltageStop");
    // This is the idle layout: Pause is hidden behind the same rectangle as Run, and Stop is
    // disabled. showRunning reverses it.
    m_pause->hide();
    m_stop->setEnabled(false);
    connect(m_run, &QPushButton::clicked, this, &VoltageSweepPanel::ButtonVoltageRunClick);
    connect(m_pause, &QPushButton::clicked, this, &VoltageSweepPanel::ButtonVoltagePauseClick);
    connect(m_stop, &QPushButton::clicked, this, &VoltageSweepPanel::ButtonVoltageStopClick);
    retranslate();
}

// sweep must not be null; it is used right away. The provider lambda reads the spin boxes at each
// call, so the sweep always sees their current values.
void VoltageSweepPanel::setSweep(VoltageSweep* sweep)
{
    m_sweep = sweep;
    m_sweep->setInputsProvider([this] { return inputs(); });
    connect(m_sweep, &VoltageSweep::started, this, &VoltageSweepPanel::onStarted);
    connect(m_sweep, &VoltageSweep::stepSent, this, &VoltageSweepPanel::onStepSent);
    connect(m_sweep, &VoltageSweep::stateChanged, this, &VoltageSweepPanel::onStateChanged);
}

// A NaN or infinite value, as from a damaged settings file, becomes 0 before it reaches the input.
void VoltageSweepPanel::setValues(double start, double stop, double step, double delay)
{
    const double v[4] = {start, stop, step, delay};
    for (int i = 0; i < 4; ++i)
        m_inputs[i]->setValue(std::isfinite(v[i]) ? v[i] : 0.0);
}

double VoltageSweepPanel::start() const { return m_inputs[0]->value(); }
double VoltageSweepPanel::stop() const { return m_inputs[1]->value(); }
double VoltageSweepPanel::step() const { return m_inputs[2]->value(); }
double VoltageSweepPanel::delay() const { return m_inputs[3]->value(); }

VoltageSweep::Inputs VoltageSweepPanel::inputs() const
{
    return {start(), stop(), step(), delay()};
}

// Only start, stop and step take the bound; the delay keeps its own seconds range.
void VoltageSweepPanel::setVoltageBound(double cvMax)
{
    for (int i = 0; i < 3; ++i)
        m_inputs[i]->setMaximum(cvMax);
}

// With no sweep set, the click does nothing. A refusal is shown with the start input's maximum,
// which setVoltageBound keeps equal to cvMax.
void VoltageSweepPanel::ButtonVoltageRunClick()
{
    if (!m_sweep)
        return;
    const VoltageSweep::Refusal refusal = m_sweep->run();
    if (refusal != VoltageSweep::Refusal::None)
        ErrorBox::MyErrorProc(VoltageSweep::refusalText(refusal, m_inputs[0]->maximum()), window());
}

void VoltageSweepPanel::ButtonVoltagePauseClick()
{
    if (m_sweep)
        m_sweep->pauseOrResume();
}

void VoltageSweepPanel::ButtonVoltageStopClick()
{
    if (m_sweep)
        m_sweep->stop();
}

// The step counter shows 1 from the start; later steps arrive through onStepSent.
void VoltageSweepPanel::onStarted(int stepCount, double firstVoltage)
{
    m_stepCountValue->setText(QString::number(stepCount));
    m_stepNowValue->setText(QStringLiteral("1"));
    m_voltageNow->setValue(firstVoltage);
}

void VoltageSweepPanel::onStepSent(int stepIndex, double volts)
{
    m_voltageNow->setValue(volts);
    m_stepNowValue->setText(QString::number(stepIndex));
}

// Running and Paused both keep the overlay up; only Paused relabels the button "Resume".
void VoltageSweepPanel::onStateChanged(VoltageSweep::State state)
{
    showRunning(state != VoltageSweep::State::Idle);
    m_pause->setText(state == VoltageSweep::State::Paused ? tr("Resume") : tr("Pause"));
}

// raise keeps the overlay above the input rows it covers. Run and Pause share one rectangle, so
// exactly one of them is visible.
void VoltageSweepPanel::showRunning(bool running)
{
    m_running->setVisible(running);
    if (running)
        m_running->raise();
    m_run->setVisible(!running);
    m_pause->setVisible(running);
    m_stop->setEnabled(running);
}

// With a height of 200 the title is 22 px high, and the input rows start at 24, 54, 84 and 114,
// each 25 px high.
void VoltageSweepPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    m_title->setGeometry(2, 0, w - 4, px(0.11, h));
    for (int i = 0; i < 4; ++i) {
        const int top = px(0.12 + 0.15 * i, h);
        const int rowH = px(0.125, h);
        m_labels[i]->setGeometry(px(0.09, w), top, px(0.4, w), rowH);
        m_inputs[i]->setGeometry(px(0.52, w), top, px(0.36, w), rowH);
        m_units[i]->setGeometry(px(0.9, w), top, px(0.09, w), rowH);
    }
    // The overlay spans from 0.12 to 0.72 of the height, which covers all four input rows; the
    // last row ends at 0.695. Its own rows are placed relative to the overlay's size.
    const QRect overlay(px(0.02, w), px(0.12, h), w - px(0.04, w), px(0.6, h));
    m_running->setGeometry(overlay);
    const int ow = overlay.width();
    const int oh = overlay.height();
    const int rowH = px(0.22, oh);
    m_stepCountCaption->setGeometry(px(0.06, ow), px(0.02, oh), px(0.5, ow), rowH);
    m_stepCountValue->setGeometry(px(0.56, ow), px(0.02, oh), px(0.36, ow), rowH);
    m_stepNowCaption->setGeometry(px(0.06, ow), px(0.26, oh), px(0.5, ow), rowH);
    m_stepNowValue->setGeometry(px(0.56, ow), px(0.26, oh), px(0.36, ow), rowH);
    m_voltageNowCaption->setGeometry(px(0.06, ow), px(0.52, oh), px(0.4, ow), px(0.4, oh));
    m_voltageNow->setGeometry(px(0.46, ow), px(0.52, oh), px(0.5, ow), px(0.4, oh));
    const int buttonTop = px(0.76, h);
    const int buttonH = px(0.18, h);
    const QRect left(px(0.09, w), buttonTop, px(0.36, w), buttonH);
    m_run->setGeometry(left);
    m_pause->setGeometry(left);
    m_stop->setGeometry(px(0.52, w), buttonTop, px(0.36, w), buttonH);
}

void VoltageSweepPanel::changeEvent(QEvent* event)
{
    // Texts are redone before the base handler runs.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void VoltageSweepPanel::retranslate()
{
    m_title->setText(tr("Voltage Sweep"));
    m_labels[0]->setText(tr("Begin Value"));
    m_labels[1]->setText(tr("End Value"));
    m_labels[2]->setText(tr("Step Value"));
    m_labels[3]->setText(tr("Delay"));
    m_stepCountCaption->setText(tr("All Steps"));
    m_stepNowCaption->setText(tr("Current Step"));
    m_voltageNowCaption->setText(tr("Current Voltage"));
    m_run->setText(tr("Run"));
    m_stop->setText(tr("Stop"));
    // Asking the sweep's state keeps "Resume" on the button if the language changes while the
    // sweep is paused.
    const bool paused = m_sweep && m_sweep->state() == VoltageSweep::State::Paused;
    m_pause->setText(paused ? tr("Resume") : tr("Pause"));
}

} // namespace vd
