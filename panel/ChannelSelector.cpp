#include "ChannelSelector.h"

#include "PanelLabels.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QSignalBlocker>

namespace vd {

ChannelSelector::ChannelSelector(QWidget* parent)
    : QObject(parent)
    , m_label(makeNamedLabel(parent, QStringLiteral("LabelChannel")))
    , m_combo(new QComboBox(parent))
{
    m_combo->setObjectName(QStringLiteral("ComboBoxChannel"));
    m_label->hide();
    m_combo->hide();
    connect(m_combo, qOverload<int>(&QComboBox::activated), this, [this](int index) { emit channelChosen(index + 1); });
    retranslate();
}

void ChannelSelector::setChannelCount(int count, int selected)
{
    const QSignalBlocker quiet(m_combo);
    m_combo->clear();
    for (int n = 1; n <= count; ++n)
        m_combo->addItem(QStringLiteral("CH%1").arg(n));
    showChannel(selected);
    m_label->setVisible(count > 1);
    m_combo->setVisible(count > 1);
}

int ChannelSelector::channel() const
{
    return m_combo->currentIndex() + 1;
}

void ChannelSelector::showChannel(int channel)
{
    const QSignalBlocker quiet(m_combo);
    m_combo->setCurrentIndex(qBound(0, channel - 1, qMax(0, m_combo->count() - 1)));
}

void ChannelSelector::retranslate()
{
    m_label->setText(tr("Channel"));
}

bool ChannelSelector::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::event(event);
}

} // namespace vd
