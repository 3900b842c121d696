/*
 * Builds the on-screen keypad from a title, a segment display, voltage/current radio buttons,
 * twelve keys and an Enter button, all placed by fractions of the panel size. Digit, ESC and
 * separator keys edit the KeypadEntry, and each accepted press writes its number to the display.
 * Enter emits the displayed value with the chosen quantity and clears the entry. The owner may
 * write the display through showCopy between presses, and retranslate re-reads the system decimal
 * separator for both the entry and its key.
 */
#include "KeypadPanel.h"

#include "DecimalSeparators.h"
#include "SegmentDisplay.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace vd {
namespace {
constexpr int kKeyCount = 12;
constexpr int kCancelKey = 4;
constexpr int kSeparatorKey = 12;
// Digit of each key, ButtonCustomSetValue1 first; -1 marks cancel and separator.
constexpr int kDigitOfKey[kKeyCount] = {1, 2, 3, -1, 4, 5, 6, 0, 7, 8, 9, -1};

// Rounds each fraction of the panel size to pixels; on a 400x300 panel, fx 0.07 and fw 0.13 give x
// 28 and width 52.
QRect fractionRect(const QSize& size, double fx, double fy, double fw, double fh)
{
    return {qRound(size.width() * fx), qRound(size.height() * fy),
            qRound(size.width() * fw), qRound(size.height() * fh)};
}
} // namespace

KeypadPanel::KeypadPanel(QWidget* parent)
    : QWidget(parent)
    , m_entry(DecimalSeparators::system())
{
    setObjectName(QStringLiteral("PanelCustomSetValueMain"));

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("LabelCustomSetValue"));

    m_display = new SegmentDisplay(4, this);
    m_display->setObjectName(QStringLiteral("iAnalogCustomSetValue"));

    m_voltage = new QRadioButton(this);
    m_voltage->setObjectName(QStringLiteral("RadioButtonCustomSetValueVoltage"));
    m_current = new QRadioButton(this);
    m_current->setObjectName(QStringLiteral("RadioButtonCustomSetValueCurrent"));
    for (QRadioButton* radio : {m_voltage, m_current}) {
        QFont small = radio->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        radio->setFont(small);
    }
    m_voltage->setChecked(true);

    for (int n = 1; n <= kKeyCount; ++n) {
        auto* key = new QPushButton(this);
        key->setObjectName(QStringLiteral("ButtonCustomSetValue%1").arg(n));
        const int digit = kDigitOfKey[n - 1];
        // ESC and the separator key get their captions in retranslate, since both depend on
        // language or locale.
        if (digit >= 0)
            key->setText(QString::number(digit));
        connect(key, &QPushButton::clicked, this, [this, n] { ButtonCustomSetValueDigitClick(n); });
        m_keys.append(key);
    }
    m_affirm = new QPushButton(this);
    m_affirm->setObjectName(QStringLiteral("ButtonCustomSetValueAffirm"));
    connect(m_affirm, &QPushButton::clicked, this, &KeypadPanel::ButtonCustomSetValueAffirmClick);

    // Mouse only: no key of the keyboard may press these.
    for (QWidget* w : findChildren<QWidget*>())
        w->setFocusPolicy(Qt::NoFocus);

    retranslate();
    layoutChildren();
}

KeypadPanel::Quantity KeypadPanel::selectedQuantity() const
{
    return m_voltage->isChecked() ? Quantity::Voltage : Quantity::Current;
}

double KeypadPanel::displayedValue() const
{
    return m_display->value();
}

void KeypadPanel::showCopy(double value)
{
    m_display->setValue(value);
}

void KeypadPanel::ButtonCustomSetValueDigitClick(int keyNumber)
{
    if (keyNumber < 1 || keyNumber > kKeyCount)
        return;
    if (keyNumber == kCancelKey) {
        m_entry.clear();
    } else if (keyNumber == kSeparatorKey) {
        // A refused second separator leaves the display untouched, so a value written by showCopy
        // stays.
        if (!m_entry.appendSeparator())
            return;
    } else {
        m_entry.appendDigit(kDigitOfKey[keyNumber - 1]);
    }
    // Any other accepted key overwrites the display with the entry's number; after ESC the empty
    // entry shows 0.
    RefreshAnalogCustomSetValue();
}

void KeypadPanel::RefreshAnalogCustomSetValue()
{
    m_display->setValue(m_entry.value());
}

void KeypadPanel::ButtonCustomSetValueAffirmClick()
{
    // The display, not the entry, is applied: a knob or reply may have overwritten it.
    emit applyRequested(selectedQuantity(), m_display->value());
    // Clearing makes the next digit start a new number while the display keeps the applied one.
    m_entry.clear();
}

void KeypadPanel::retranslate()
{
    m_title->setText(tr("Set Value"));
    m_voltage->setText(tr("Set Voltage"));
    m_current->setText(tr("Set Current"));
    // Key numbers are 1-based and m_keys is 0-based, hence the minus one.
    m_keys.at(kCancelKey - 1)->setText(tr("ESC"));
    // The shell reads the locale's separator after building the panel and then calls this.
    m_entry.setSeparator(DecimalSeparators::system());
    m_keys.at(kSeparatorKey - 1)->setText(m_entry.separator());
    m_affirm->setText(tr("Enter"));
    m_title->adjustSize();
}

void KeypadPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void KeypadPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void KeypadPanel::layoutChildren()
{
    const QSize s = size();
    m_title->move(2, 0);

    const int displayHeight = qRound(s.height() * 0.2);
    // The display is 20% of the panel high and keeps a 148:28 shape; a 300-pixel-high panel gives
    // 317x60.
    m_display->setGeometry(qRound(s.width() * 0.07), qRound(s.height() * 0.15),
                           qRound(displayHeight * 148.0 / 28.0), displayHeight);

    const double radioHeight = 0.14;
    m_voltage->setGeometry(fractionRect(s, 0.64, 0.08, 0.35, radioHeight));
    m_current->setGeometry(fractionRect(s, 0.64, 0.23, 0.35, radioHeight));

    static constexpr double kColumns[] = {0.07, 0.21, 0.35, 0.49};
    static constexpr double kRows[] = {0.39, 0.58, 0.77};
    // Every key copies the size of the first so that the rows line up exactly.
    const QSize keySize = fractionRect(s, 0, 0, 0.13, 0.17).size();
    for (int i = 0; i < kKeyCount; ++i) {
        // A zero-sized fractionRect serves only for its corner: key i sits in column i % 4 and row
        // i / 4, so key 5 (index 4) starts the second row.
        const QPoint at = fractionRect(s, kColumns[i % 4], kRows[i / 4], 0, 0).topLeft();
        m_keys.at(i)->setGeometry(QRect(at, keySize));
    }
    m_affirm->setGeometry(fractionRect(s, 0.63, 0.42, 0.3, 0.52));
}

} // namespace vd
