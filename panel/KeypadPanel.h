#pragma once

#include "KeypadEntry.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QRadioButton;

namespace vd {

class SegmentDisplay;

// On-screen keypad for typing a voltage or current set-point with the mouse.
// Apply hands the displayed value to whoever owns the knobs (applyRequested);
// the display otherwise mirrors the chosen set value through showCopy().
class KeypadPanel : public QWidget
{
    Q_OBJECT
public:
    enum class Quantity { Voltage, Current };

    explicit KeypadPanel(QWidget* parent = nullptr);

    Quantity selectedQuantity() const;
    bool voltageSelected() const { return selectedQuantity() == Quantity::Voltage; }
    double displayedValue() const;
    void showCopy(double value);        // the set value of the selected quantity
    const KeypadEntry& entry() const { return m_entry; }

    // Handlers named after their keys; public so the owner and tests can drive them.
    void ButtonCustomSetValueDigitClick(int keyNumber);  // keys 1..12
    void ButtonCustomSetValueAffirmClick();
    void RefreshAnalogCustomSetValue();

public slots:
    // Captions, and the decimal-point key from DecimalSeparators::system().
    void retranslate();

signals:
    // The owner sets the knob to value and runs its change-finished handling.
    void applyRequested(vd::KeypadPanel::Quantity quantity, double value);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();

    KeypadEntry m_entry;
    QLabel* m_title = nullptr;
    SegmentDisplay* m_display = nullptr;
    QRadioButton* m_voltage = nullptr;
    QRadioButton* m_current = nullptr;
    QList<QPushButton*> m_keys;  // index 0 is ButtonCustomSetValue1
    QPushButton* m_affirm = nullptr;
};

} // namespace vd
