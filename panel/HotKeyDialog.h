#pragma once

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace vd {

class SettingsStore;

// Edits the voltage/current pair of one hot key. OK stores the text and
// writes the hot key section; the opener refreshes the captions and sets the
// window title.
class HotKeyDialog : public QDialog
{
    Q_OBJECT
public:
    HotKeyDialog(SettingsStore& store, int selectedHotKey, QWidget* parent = nullptr);

    int selectedHotKey() const { return m_selectedHotKey; }
    void retranslate();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FormCreate();
    void ButtonOkClick();
    void ButtonCancelClick();

    SettingsStore& m_store;
    int m_selectedHotKey;
    QLabel* m_labelVoltage = nullptr;
    QLabel* m_labelCurrent = nullptr;
    QDoubleSpinBox* m_iAnalogVoltage = nullptr;
    QDoubleSpinBox* m_iAnalogCurrent = nullptr;
    QPushButton* m_buttonOk = nullptr;
    QPushButton* m_buttonCancel = nullptr;
};

} // namespace vd
