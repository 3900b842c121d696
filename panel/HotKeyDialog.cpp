#include "HotKeyDialog.h"

#include "BoundedSpinBox.h"
#include "DialogBackground.h"
#include "ErrorBox.h"

#include "HotKeyText.h"
#include "SettingsStore.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <cmath>

namespace vd {
namespace {
double upperBound(double maximum)
{
    return (std::isfinite(maximum) && maximum > 0.0) ? maximum : 0.0;
}
} // namespace

HotKeyDialog::HotKeyDialog(SettingsStore& store, int selectedHotKey, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_selectedHotKey(qBound(1, selectedHotKey, 10))
{
    setObjectName(QStringLiteral("SetHotKeyForm"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    m_labelVoltage = new QLabel(this);
    m_labelVoltage->setObjectName(QStringLiteral("LabelVoltage"));
    m_labelCurrent = new QLabel(this);
    m_labelCurrent->setObjectName(QStringLiteral("LabelCurrent"));

    auto makeEntry = [this](const char* name, const QString& unit) {
        auto* entry = new BoundedSpinBox(this);
        entry->setObjectName(QLatin1String(name));
        entry->setDecimals(3);
        entry->setSuffix(unit);
        entry->setSingleStep(0.1);
        entry->setMinimumWidth(120);
        return entry;
    };
    m_iAnalogVoltage = makeEntry("iAnalogVoltage", QStringLiteral(" V"));
    m_iAnalogCurrent = makeEntry("iAnalogCurrent", QStringLiteral(" A"));

    m_buttonOk = new QPushButton(QStringLiteral("OK"), this);
    m_buttonOk->setObjectName(QStringLiteral("ButtonOk"));
    m_buttonOk->setDefault(true);
    m_buttonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_buttonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(m_buttonOk, &QPushButton::clicked, this, &HotKeyDialog::ButtonOkClick);
    connect(m_buttonCancel, &QPushButton::clicked, this, &HotKeyDialog::ButtonCancelClick);

    // Roomy enough to hit with a mouse at a bench; the size stays fixed.
    for (QDoubleSpinBox* entry : {m_iAnalogVoltage, m_iAnalogCurrent})
        entry->setMinimumWidth(150);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(18, 16, 18, 14);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    grid->addWidget(m_labelVoltage, 0, 0);
    grid->addWidget(m_iAnalogVoltage, 0, 1);
    grid->addWidget(m_labelCurrent, 1, 0);
    grid->addWidget(m_iAnalogCurrent, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_buttonOk);
    buttons->addWidget(m_buttonCancel);
    buttons->setContentsMargins(0, 8, 0, 0);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    FormCreate();
}

void HotKeyDialog::FormCreate()
{
    m_iAnalogVoltage->setRange(0.0, upperBound(m_store.system().CV_MAX));
    m_iAnalogCurrent->setRange(0.0, upperBound(m_store.system().CC_MAX));
    // The entries clamp, so a stored pair above today's maxima shows the maxima.
    const HotKeyText::Values values = HotKeyText::parse(m_store.hotKeyText(m_selectedHotKey));
    m_iAnalogVoltage->setValue(values.voltage);
    m_iAnalogCurrent->setValue(values.current);
    retranslate();
}

void HotKeyDialog::ButtonOkClick()
{
    m_store.setHotKeyText(m_selectedHotKey, HotKeyText::build(m_iAnalogVoltage->value(), m_iAnalogCurrent->value()));
    if (!m_store.WriteHotKeyPara()) {
        ErrorBox::MyErrorProc(tr("The hot keys could not be saved to %1.").arg(m_store.SettingsFilePath()), this);
    }
    accept();
}

void HotKeyDialog::ButtonCancelClick()
{
    reject();
}

void HotKeyDialog::retranslate()
{
    // The opener captions the dialog; a language change while it is open re-captions it.
    if (!windowTitle().isEmpty())
        setWindowTitle(tr("HotKey Setting"));
    m_labelVoltage->setText(tr(" Voltage"));
    m_labelCurrent->setText(tr(" Current"));
}

void HotKeyDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void HotKeyDialog::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    paintDialogBackground(*this);
}

} // namespace vd
