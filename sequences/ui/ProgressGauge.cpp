#include "ProgressGauge.h"

#include <QEvent>
#include <QProgressBar>
#include <cmath>

namespace vd {

ProgressGauge::ProgressGauge(QWidget* parent)
    : QWidget(parent)
    , m_bar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("PanelProgramRunGuage"));
    m_bar->setObjectName(QStringLiteral("bsSkinGaugeProgramRun"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setAlignment(Qt::AlignCenter);
    retranslate();
    hide();
}

void ProgressGauge::SetGaugeProgressPara(bool visible, double fraction)
{
    // k/n * 100 can land a hair below the whole number (29/100 * 100 = 28.999...);
    // the nudge keeps exact whole percents whole without rounding 0.999 up.
    const double percent = std::trunc(fraction * 100.0 + 1e-9);
    m_bar->setValue(std::isfinite(percent) ? int(std::clamp(percent, 0.0, 100.0)) : 0);
    setVisible(visible);
}

int ProgressGauge::value() const
{
    return m_bar->value();
}

void ProgressGauge::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_bar->setGeometry(rect());
}

void ProgressGauge::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ProgressGauge::retranslate()
{
    m_bar->setFormat(tr("Running  ") + QStringLiteral("%p%"));
}

} // namespace vd
