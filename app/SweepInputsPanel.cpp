#include "SweepInputsPanel.h"

#include "BoundedSpinBox.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <cmath>

namespace vd {
namespace {
const char* const kInputNames[4] = {"iAnalogVoltageSweepStart", "iAnalogVoltageSweepStop",
                                    "iAnalogVoltageSweepStep", "iAnalogVoltageSweepDelay"};
const char* const kLabelNames[4] = {"bsLabelVoltageSweepStart", "bsLabelVoltageSweepStop",
                                    "bsLabelVoltageSweepStep", "bsLabelVoltageSweepDelay"};
} // namespace

SweepInputsPanel::SweepInputsPanel(QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
{
    setObjectName(QStringLiteral("PanelVoltageSweepMain"));
    m_title->setObjectName(QStringLiteral("LabelVoltageSweep"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    const double defaults[4] = {1.0, 10.0, 1.0, 1.0};
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new QLabel(this);
        m_labels[i]->setObjectName(QLatin1String(kLabelNames[i]));
        m_inputs[i] = new BoundedSpinBox(this);
        m_inputs[i]->setObjectName(QLatin1String(kInputNames[i]));
        m_inputs[i]->setDecimals(i == 3 ? 2 : 3);
        m_inputs[i]->setRange(i == 3 ? 0.1 : 0.0, i == 3 ? 86400.0 : 120.0);
        m_inputs[i]->setValue(defaults[i]);
        m_inputs[i]->setAlignment(Qt::AlignRight);
        m_units[i] = new QLabel(i == 3 ? QStringLiteral("S") : QStringLiteral("V"), this);
    }
    retranslate();
}

void SweepInputsPanel::setValues(double start, double stop, double step, double delay)
{
    const double v[4] = {start, stop, step, delay};
    for (int i = 0; i < 4; ++i)
        m_inputs[i]->setValue(std::isfinite(v[i]) ? v[i] : 0.0);
}

double SweepInputsPanel::start() const { return m_inputs[0]->value(); }
double SweepInputsPanel::stop() const { return m_inputs[1]->value(); }
double SweepInputsPanel::step() const { return m_inputs[2]->value(); }
double SweepInputsPanel::delay() const { return m_inputs[3]->value(); }

void SweepInputsPanel::setVoltageBound(double cvMax)
{
    for (int i = 0; i < 3; ++i)
        m_inputs[i]->setMaximum(cvMax);
}

void SweepInputsPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const double w = width();
    const double h = height();
    m_title->setGeometry(2, 0, int(w) - 4, int(std::lround(h * 0.11)));
    for (int i = 0; i < 4; ++i) {
        const int top = int(std::lround(h * (0.12 + 0.16 * i)));
        const int rowH = int(std::lround(h * 0.13));
        m_labels[i]->setGeometry(int(std::lround(w * 0.09)), top, int(std::lround(w * 0.4)), rowH);
        m_inputs[i]->setGeometry(int(std::lround(w * 0.52)), top, int(std::lround(w * 0.36)), rowH);
        m_units[i]->setGeometry(int(std::lround(w * 0.9)), top, int(std::lround(w * 0.09)), rowH);
    }
}

void SweepInputsPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void SweepInputsPanel::retranslate()
{
    m_title->setText(tr("Voltage Sweep"));
    m_labels[0]->setText(tr("Begin Value"));
    m_labels[1]->setText(tr("End Value"));
    m_labels[2]->setText(tr("Step Value"));
    m_labels[3]->setText(tr("Delay"));
}

} // namespace vd
