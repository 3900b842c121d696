#include "HotKeyPanel.h"

#include "HotKeyDialog.h"
#include "HotKeyText.h"
#include "InstrumentState.h"
#include "LinkEngine.h"
#include "Poller.h"
#include "PowerCommands.h"
#include "SetPointControls.h"
#include "SettingsStore.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <cmath>

namespace vd {
namespace {
// Placement inside the panel, as fractions of its size.
constexpr double kLeftColumn = 0.07;
constexpr double kRightColumn = 0.53;
constexpr double kFirstTop = 0.12;
constexpr double kRowStep = 0.177;
constexpr double kKeyWidth = 0.41;
constexpr double kKeyHeight = 0.155;
} // namespace

HotKeyPanel::HotKeyPanel(SettingsStore& store, SetPointControls& setPoints, LinkEngine& engine, Poller& poller,
                         PowerCommands& commands, const InstrumentState& state, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_setPoints(setPoints)
    , m_engine(engine)
    , m_poller(poller)
    , m_commands(commands)
    , m_state(state)
{
    setObjectName(QStringLiteral("PanelHotKeyMain"));
    m_labelHotKey = new QLabel(this);
    m_labelHotKey->setObjectName(QStringLiteral("LabelHotKey"));
    for (int n = 1; n <= HotKeyCount; ++n) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("ButtonHotKey%1").arg(n));
        button->setFocusPolicy(Qt::NoFocus);
        button->installEventFilter(this);
        connect(button, &QPushButton::clicked, this, [this, n] { ButtonHotKeyClick(n); });
        m_buttons << button;
    }
    retranslate();
    SetHotKeyPara();
}

QPushButton* HotKeyPanel::hotKeyButton(int n) const
{
    return (n >= 1 && n <= m_buttons.size()) ? m_buttons.at(n - 1) : nullptr;
}

void HotKeyPanel::SetHotKeyPara()
{
    for (int n = 1; n <= HotKeyCount; ++n)
        m_buttons.at(n - 1)->setText(m_store.hotKeyText(n));
}

void HotKeyPanel::ButtonHotKeyClick(int n)
{
    QPushButton* button = hotKeyButton(n);
    button->setEnabled(false);
    m_selectedHotKey = n;
    RunHotKeyClick();
    button->setEnabled(true);
}

void HotKeyPanel::RunHotKeyClick()
{
    // Without a port nothing would reach the instrument; moving the knobs would
    // show set-points that were never commanded.
    if (!m_engine.admitCommand())
        return;
    const SystemParaStru& para = m_store.system();
    // Hand-edited settings can hold anything; the instrument only ever gets a
    // pair inside 0..CV_MAX and 0..CC_MAX.
    const HotKeyText::Values values =
        HotKeyText::safe(HotKeyText::parse(m_store.hotKeyText(m_selectedHotKey)), para.CV_MAX, para.CC_MAX);
    m_poller.setPollQueryIndex(0);
    m_poller.restartIfRunning(m_state.timing(TimingEntry::PollRestartDelay));
    m_setPoints.commandVoltageCurrent(values.voltage, values.current);
}

void HotKeyPanel::ButtonHotKeyMouseDown(int n)
{
    m_selectedHotKey = n;
    ModifyHotKeyPara();
}

void HotKeyPanel::ModifyHotKeyPara()
{
    QPointer<HotKeyDialog> dialog = new HotKeyDialog(m_store, m_selectedHotKey, window());
    dialog->setWindowTitle(tr("HotKey Setting"));
    const int result = dialog->exec();
    delete dialog.data();
    if (result == QDialog::Accepted)
        SetHotKeyPara();
}

bool HotKeyPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        const int index = m_buttons.indexOf(qobject_cast<QPushButton*>(watched));
        if (index >= 0 && m_buttons.at(index)->isEnabled()) {
            ButtonHotKeyMouseDown(index + 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HotKeyPanel::retranslate()
{
    m_labelHotKey->setText(tr("HotKey"));
    m_labelHotKey->adjustSize();
}

void HotKeyPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void HotKeyPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void HotKeyPanel::layoutChildren()
{
    const double w = width();
    const double h = height();
    m_labelHotKey->move(2, 0);
    const int keyWidth = int(std::lround(w * kKeyWidth));
    const int keyHeight = int(std::lround(h * kKeyHeight));
    for (int i = 0; i < m_buttons.size(); ++i) {
        const int row = i / 2;
        const double left = (i % 2 == 0) ? kLeftColumn : kRightColumn;
        m_buttons.at(i)->setGeometry(int(std::lround(w * left)), int(std::lround(h * (kFirstTop + row * kRowStep))),
                                     keyWidth, keyHeight);
    }
}

} // namespace vd
