#pragma once

#include "RecordServerConfig.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace vd {

class SettingsStore;

// The system configuration dialog: port, baud rate, parity, language rule,
// knob steps and maximum voltage. OK stores the record and writes the
// section; the opener then re-applies language and limits and schedules the
// reconnection (it reads cvMaxChanged() for that).
class SysConfigDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SysConfigDialog(SettingsStore& store, QWidget* parent = nullptr);

    bool cvMaxChanged() const { return m_cvMaxChanged; }
    // "Record Server...": its own dialog, written on its own OK; the opener re-reads the
    // section when recordServerChanged(), whether this dialog is accepted or not.
    void setRecordServerTester(std::function<QString(const RecordServerConfig&)> tester) { m_tester = std::move(tester); }
    void setRecordServerSetUp(std::function<QString(const RecordServerConfig&)> setUp) { m_setUp = std::move(setUp); }
    bool recordServerChanged() const { return m_recordServerChanged; }
    void ButtonRecordServerClick();

    // Step and maximum fields are stored with three decimals, halves to even.
    static double RoundTo3Decimals(double value);

    // Fills the port list (the text the operator typed is kept).
    void EnumComPorts();
    void retranslate();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FormCreate();
    void TimerEnumComPortsTimer();
    void ButtonOkClick();
    void ButtonCancelClick();
    void RadioLanguageOptionSet1Click();
    // Baud rate and parity mean nothing to an instrument on the network.
    void greyLineSettingsForNetworkPort();
    QLabel* makeLabel(const char* objectName);
    QDoubleSpinBox* makeField(const char* objectName, double maximum);

    SettingsStore& m_store;
    bool m_cvMaxChanged = false;
    bool m_recordServerChanged = false;
    std::function<QString(const RecordServerConfig&)> m_tester;
    std::function<QString(const RecordServerConfig&)> m_setUp;
    QPushButton* m_buttonRecordServer = nullptr;

    QTimer* m_timerEnumComPorts = nullptr;
    QComboBox* m_comboBoxCommPort = nullptr;
    QComboBox* m_comboBoxCommBaud = nullptr;
    QComboBox* m_comboBoxCommParity = nullptr;
    QComboBox* m_comboBoxInstrumentFamily = nullptr;
    QLabel* m_labelInstrumentFamily = nullptr;
    QRadioButton* m_radioLanguageOptionSet1 = nullptr;
    QRadioButton* m_radioLanguageOptionSet2 = nullptr;
    QRadioButton* m_radioLanguageOptionChinese = nullptr;
    QRadioButton* m_radioLanguageOptionEnglish = nullptr;
    QDoubleSpinBox* m_iAnalogCV_DirectKey = nullptr;
    QDoubleSpinBox* m_iAnalogCV_PageUpDown = nullptr;
    QDoubleSpinBox* m_iAnalogCV_MouseScroll = nullptr;
    QDoubleSpinBox* m_iAnalogCV_MAX = nullptr;
    QDoubleSpinBox* m_iAnalogCC_DirectKey = nullptr;
    QDoubleSpinBox* m_iAnalogCC_PageUpDown = nullptr;
    QDoubleSpinBox* m_iAnalogCC_MouseScroll = nullptr;
    QDoubleSpinBox* m_iAnalogCC_MAX = nullptr;
    QPushButton* m_buttonOk = nullptr;
    QPushButton* m_buttonCancel = nullptr;

    QLabel* m_labelVoltage = nullptr;
    QLabel* m_labelVoltage1 = nullptr;
    QLabel* m_labelVoltage2 = nullptr;
    QLabel* m_labelVoltage3 = nullptr;
    QLabel* m_labelVoltage4 = nullptr;
    QLabel* m_labelCurrent = nullptr;
    QLabel* m_labelCurrent1 = nullptr;
    QLabel* m_labelCurrent2 = nullptr;
    QLabel* m_labelCurrent3 = nullptr;
    QLabel* m_labelCurrent4 = nullptr;
    QLabel* m_labelComm = nullptr;
    QLabel* m_labelComm1 = nullptr;
    QLabel* m_labelComm2 = nullptr;
    QLabel* m_labelComm3 = nullptr;
    QLabel* m_labelLanguage = nullptr;
};

} // namespace vd
