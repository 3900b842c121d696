#include "SysConfigDialog.h"

#include "InstrumentFamily.h"

#include "PortAddress.h"

#include "BoundedSpinBox.h"
#include "RecordServerDialog.h"
#include "DialogBackground.h"
#include "ErrorBox.h"

#include "Helpers.h"
#include "SerialPortNaming.h"
#include "SettingsStore.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace vd {
namespace {
constexpr double kStepMaximum = 10.0;
// A zero model limit means no instrument has been identified yet.
constexpr double kUnbounded = 999999.999;
constexpr int kTextLimit = 255;

double boundOrUnbounded(double limit)
{
    return (std::isfinite(limit) && limit > 0.0) ? limit : kUnbounded;
}
} // namespace

SysConfigDialog::SysConfigDialog(SettingsStore& store, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("SysConfigForm"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    m_timerEnumComPorts = new QTimer(this);
    m_timerEnumComPorts->setObjectName(QStringLiteral("TimerEnumComPorts"));
    m_timerEnumComPorts->setSingleShot(true);
    m_timerEnumComPorts->setInterval(10);
    connect(m_timerEnumComPorts, &QTimer::timeout, this, &SysConfigDialog::TimerEnumComPortsTimer);

    m_comboBoxCommPort = new QComboBox(this);
    m_comboBoxCommPort->setObjectName(QStringLiteral("ComboBoxCommPort"));
    m_comboBoxCommPort->setEditable(true);
    m_comboBoxCommPort->setInsertPolicy(QComboBox::NoInsert);
    m_comboBoxCommPort->lineEdit()->setMaxLength(kTextLimit);
    m_comboBoxCommPort->setMinimumContentsLength(18);
    connect(m_comboBoxCommPort, &QComboBox::editTextChanged, this, &SysConfigDialog::greyLineSettingsForNetworkPort);

    m_comboBoxCommBaud = new QComboBox(this);
    m_comboBoxCommBaud->setObjectName(QStringLiteral("ComboBoxCommBaud"));
    m_comboBoxCommBaud->setEditable(true);
    m_comboBoxCommBaud->setInsertPolicy(QComboBox::NoInsert);
    m_comboBoxCommBaud->addItems({QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"),
                                  QStringLiteral("38400")});

    m_comboBoxCommParity = new QComboBox(this);
    m_comboBoxCommParity->setObjectName(QStringLiteral("ComboBoxCommParity"));
    m_comboBoxCommParity->addItems({QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even")});
    m_labelInstrumentFamily = makeLabel("LabelInstrumentFamily");
    m_comboBoxInstrumentFamily = new QComboBox(this);
    m_comboBoxInstrumentFamily->setObjectName(QStringLiteral("ComboBoxInstrumentFamily"));
    m_comboBoxInstrumentFamily->addItem(QString(), InstrumentFamilies::automaticId());
    for (int i = 0; i < InstrumentFamilies::count(); ++i)
        m_comboBoxInstrumentFamily->addItem(QString::fromLatin1(InstrumentFamilies::at(i).name),
                                            QString::fromLatin1(InstrumentFamilies::at(i).id));

    auto makeRadio = [this](const char* name) {
        auto* radio = new QRadioButton(this);
        radio->setObjectName(QLatin1String(name));
        return radio;
    };
    m_radioLanguageOptionSet1 = makeRadio("RadioLanguageOptionSet1");
    m_radioLanguageOptionSet2 = makeRadio("RadioLanguageOptionSet2");
    m_radioLanguageOptionChinese = makeRadio("RadioLanguageOptionChinese");
    m_radioLanguageOptionEnglish = makeRadio("RadioLanguageOptionEnglish");
    auto* ruleGroup = new QButtonGroup(this);
    ruleGroup->addButton(m_radioLanguageOptionSet1);
    ruleGroup->addButton(m_radioLanguageOptionSet2);
    auto* languageGroup = new QButtonGroup(this);
    languageGroup->addButton(m_radioLanguageOptionChinese);
    languageGroup->addButton(m_radioLanguageOptionEnglish);
    connect(m_radioLanguageOptionSet1, &QRadioButton::toggled, this,
            &SysConfigDialog::RadioLanguageOptionSet1Click);

    const double cvBound = boundOrUnbounded(m_store.system().ModelVoltageLimit);
    const double ccBound = boundOrUnbounded(m_store.system().ModelCurrentLimit);
    m_iAnalogCV_DirectKey = makeField("iAnalogCV_DirectKey", kStepMaximum);
    m_iAnalogCV_PageUpDown = makeField("iAnalogCV_PageUpDown", kStepMaximum);
    m_iAnalogCV_MouseScroll = makeField("iAnalogCV_MouseScroll", kStepMaximum);
    m_iAnalogCV_MAX = makeField("iAnalogCV_MAX", cvBound);
    m_iAnalogCC_DirectKey = makeField("iAnalogCC_DirectKey", kStepMaximum);
    m_iAnalogCC_PageUpDown = makeField("iAnalogCC_PageUpDown", kStepMaximum);
    m_iAnalogCC_MouseScroll = makeField("iAnalogCC_MouseScroll", kStepMaximum);
    m_iAnalogCC_MAX = makeField("iAnalogCC_MAX", ccBound);
    m_iAnalogCC_MAX->setEnabled(false);

    m_labelVoltage = makeLabel("LabelVoltage");
    m_labelVoltage1 = makeLabel("LabelVoltage1");
    m_labelVoltage2 = makeLabel("LabelVoltage2");
    m_labelVoltage3 = makeLabel("LabelVoltage3");
    m_labelVoltage4 = makeLabel("LabelVoltage4");
    m_labelCurrent = makeLabel("LabelCurrent");
    m_labelCurrent1 = makeLabel("LabelCurrent1");
    m_labelCurrent2 = makeLabel("LabelCurrent2");
    m_labelCurrent3 = makeLabel("LabelCurrent3");
    m_labelCurrent4 = makeLabel("LabelCurrent4");
    m_labelComm = makeLabel("LabelComm");
    m_labelComm1 = makeLabel("LabelComm1");
    m_labelComm2 = makeLabel("LabelComm2");
    m_labelComm3 = makeLabel("LabelComm3");
    m_labelLanguage = makeLabel("LabelLanguage");
    for (QLabel* title : {m_labelVoltage, m_labelCurrent, m_labelComm, m_labelLanguage}) {
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
    }

    m_buttonOk = new QPushButton(QStringLiteral("OK"), this);
    m_buttonOk->setObjectName(QStringLiteral("ButtonOk"));
    m_buttonOk->setDefault(true);
    m_buttonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_buttonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    m_buttonRecordServer = new QPushButton(this);
    m_buttonRecordServer->setObjectName(QStringLiteral("ButtonRecordServer"));
    connect(m_buttonRecordServer, &QPushButton::clicked, this, &SysConfigDialog::ButtonRecordServerClick);
    connect(m_buttonOk, &QPushButton::clicked, this, &SysConfigDialog::ButtonOkClick);
    connect(m_buttonCancel, &QPushButton::clicked, this, &SysConfigDialog::ButtonCancelClick);

    auto* comm = new QGridLayout;
    comm->addWidget(m_labelComm, 0, 0, 1, 2);
    comm->addWidget(m_labelComm2, 1, 0);
    comm->addWidget(m_comboBoxCommPort, 1, 1);
    comm->addWidget(m_labelComm1, 2, 0);
    comm->addWidget(m_comboBoxCommBaud, 2, 1);
    comm->addWidget(m_labelComm3, 3, 0);
    comm->addWidget(m_comboBoxCommParity, 3, 1);
    comm->addWidget(m_labelInstrumentFamily, 4, 0);
    comm->addWidget(m_comboBoxInstrumentFamily, 4, 1);
    comm->addWidget(m_labelLanguage, 5, 0, 1, 2);
    auto* rule = new QHBoxLayout;
    rule->addWidget(m_radioLanguageOptionSet1);
    rule->addWidget(m_radioLanguageOptionSet2);
    comm->addLayout(rule, 6, 0, 1, 2);
    auto* language = new QHBoxLayout;
    language->addWidget(m_radioLanguageOptionChinese);
    language->addWidget(m_radioLanguageOptionEnglish);
    comm->addLayout(language, 7, 0, 1, 2);

    auto* steps = new QGridLayout;
    const QList<QLabel*> vLabels{m_labelVoltage1, m_labelVoltage2, m_labelVoltage3, m_labelVoltage4};
    const QList<QLabel*> cLabels{m_labelCurrent1, m_labelCurrent2, m_labelCurrent3, m_labelCurrent4};
    const QList<QDoubleSpinBox*> vFields{m_iAnalogCV_DirectKey, m_iAnalogCV_PageUpDown, m_iAnalogCV_MouseScroll,
                                         m_iAnalogCV_MAX};
    const QList<QDoubleSpinBox*> cFields{m_iAnalogCC_DirectKey, m_iAnalogCC_PageUpDown, m_iAnalogCC_MouseScroll,
                                         m_iAnalogCC_MAX};
    steps->addWidget(m_labelVoltage, 0, 0, 1, 3);
    steps->addWidget(m_labelCurrent, 0, 3, 1, 3);
    for (int row = 0; row < 4; ++row) {
        auto* vUnit = new QLabel(QStringLiteral("V"), this);
        vUnit->setObjectName(QStringLiteral("LabelVoltageUnit%1").arg(row + 1));
        auto* cUnit = new QLabel(QStringLiteral("A"), this);
        cUnit->setObjectName(QStringLiteral("LabelCurrentUnit%1").arg(row + 1));
        steps->addWidget(vLabels[row], row + 1, 0);
        steps->addWidget(vFields[row], row + 1, 1);
        steps->addWidget(vUnit, row + 1, 2);
        steps->addWidget(cLabels[row], row + 1, 3);
        steps->addWidget(cFields[row], row + 1, 4);
        steps->addWidget(cUnit, row + 1, 5);
    }
    steps->setColumnMinimumWidth(2, 14);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_buttonRecordServer);
    buttons->addStretch();
    buttons->addWidget(m_buttonOk);
    buttons->addWidget(m_buttonCancel);

    auto* top = new QVBoxLayout(this);
    top->addLayout(comm);
    top->addSpacing(8);
    top->addLayout(steps);
    top->addSpacing(8);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);

    FormCreate();
}

QLabel* SysConfigDialog::makeLabel(const char* objectName)
{
    auto* label = new QLabel(this);
    label->setObjectName(QLatin1String(objectName));
    return label;
}

QDoubleSpinBox* SysConfigDialog::makeField(const char* objectName, double maximum)
{
    auto* field = new BoundedSpinBox(this);
    field->setObjectName(QLatin1String(objectName));
    field->setDecimals(3);
    field->setRange(0.0, maximum);
    field->setSingleStep(0.01);
    field->setKeyboardTracking(false);
    return field;
}

double SysConfigDialog::RoundTo3Decimals(double value)
{
    if (!std::isfinite(value))
        return 0.0;
    // nearbyint follows the default rounding mode: halves go to the even neighbour.
    return std::nearbyint(value * 1000.0) / 1000.0;
}

void SysConfigDialog::FormCreate()
{
    const SystemParaStru& para = m_store.system();
    m_comboBoxCommPort->setEditText(para.CommPort.left(kTextLimit));
    m_comboBoxCommBaud->setEditText(QString::number(para.CommBaud));
    m_comboBoxCommParity->setCurrentIndex(para.CommParity < m_comboBoxCommParity->count() ? para.CommParity : 0);
    // A family this program does not know reads as automatic, as in a file without the key.
    m_comboBoxInstrumentFamily->setCurrentIndex(qMax(0, m_comboBoxInstrumentFamily->findData(para.InstrumentFamily.toLower())));
    m_radioLanguageOptionSet1->setChecked(para.AutoDetectLanguage);
    m_radioLanguageOptionSet2->setChecked(!para.AutoDetectLanguage);
    m_radioLanguageOptionChinese->setChecked(para.ManualLanguage == 0);
    m_radioLanguageOptionEnglish->setChecked(para.ManualLanguage != 0);

    auto show = [](QDoubleSpinBox* field, double value) { field->setValue(std::isfinite(value) ? value : 0.0); };
    show(m_iAnalogCV_DirectKey, para.CV_DirectKey);
    show(m_iAnalogCV_PageUpDown, para.CV_PageUpDown);
    show(m_iAnalogCV_MouseScroll, para.CV_MouseScroll);
    show(m_iAnalogCV_MAX, para.CV_MAX);
    show(m_iAnalogCC_DirectKey, para.CC_DirectKey);
    show(m_iAnalogCC_PageUpDown, para.CC_PageUpDown);
    show(m_iAnalogCC_MouseScroll, para.CC_MouseScroll);
    show(m_iAnalogCC_MAX, para.CC_MAX);

    m_timerEnumComPorts->start();
    RadioLanguageOptionSet1Click();
    retranslate();
}

void SysConfigDialog::TimerEnumComPortsTimer()
{
    m_timerEnumComPorts->stop();
    EnumComPorts();
    const QString text = m_comboBoxCommPort->currentText();
    if (m_comboBoxCommPort->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        m_comboBoxCommPort->setEditText(GetDelimitedField(text, QLatin1Char('('), 0).trimmed());
}

void SysConfigDialog::EnumComPorts()
{
    const QString typed = m_comboBoxCommPort->currentText();
    QStringList entries = SerialPortNaming::availableEntries();
    for (int i = 0; i < m_comboBoxCommPort->count(); ++i)
        entries << m_comboBoxCommPort->itemText(i);
    entries.removeDuplicates();
    entries.sort();
    m_comboBoxCommPort->clear();
    m_comboBoxCommPort->addItems(entries);
    // Filling the list selects its first item; the operator's text wins.
    m_comboBoxCommPort->setEditText(typed);
}

void SysConfigDialog::RadioLanguageOptionSet1Click()
{
    const bool manual = !m_radioLanguageOptionSet1->isChecked();
    m_radioLanguageOptionChinese->setEnabled(manual);
    m_radioLanguageOptionEnglish->setEnabled(manual);
}

void SysConfigDialog::greyLineSettingsForNetworkPort()
{
    const bool network = PortAddress::looksLikeTcp(m_comboBoxCommPort->currentText());
    m_comboBoxCommBaud->setEnabled(!network);
    m_comboBoxCommParity->setEnabled(!network);
}

void SysConfigDialog::ButtonOkClick()
{
    const QString portText = m_comboBoxCommPort->currentText().left(kTextLimit);
    const bool network = PortAddress::looksLikeTcp(portText);
    if (network) {
        const PortAddress address = PortAddress::fromSetting(portText);
        if (!address.isTcp()) {
            ErrorBox::MyErrorProc(address.error, this);
            return;
        }
    }
    bool isInteger = false;
    const QString baudText = m_comboBoxCommBaud->currentText();
    // A network port keeps the stored line settings untouched: they apply again when the
    // operator goes back to a serial port.
    const int baud = network ? m_store.system().CommBaud : baudText.trimmed().toInt(&isInteger);
    if (!network && !isInteger) {
        // Checked before anything is taken over, so a refused OK leaves the
        // record exactly as it was.
        ErrorBox::MyErrorProc(tr("'%1' is not a valid integer value").arg(baudText), this);
        return;
    }

    SystemParaStru& para = m_store.system();
    para.CommPort = portText;
    if (!network) {
        para.CommBaud = baud < 1200 ? 1200 : baud;
        para.CommParity = static_cast<quint8>(qMax(0, m_comboBoxCommParity->currentIndex()));
    }
    para.InstrumentFamily = m_comboBoxInstrumentFamily->currentData().toString();
    para.AutoDetectLanguage = m_radioLanguageOptionSet1->isChecked();
    para.ManualLanguage = m_radioLanguageOptionChinese->isChecked() ? 0 : 1;
    para.CV_DirectKey = RoundTo3Decimals(m_iAnalogCV_DirectKey->value());
    para.CV_PageUpDown = RoundTo3Decimals(m_iAnalogCV_PageUpDown->value());
    para.CV_MouseScroll = RoundTo3Decimals(m_iAnalogCV_MouseScroll->value());
    para.CC_DirectKey = RoundTo3Decimals(m_iAnalogCC_DirectKey->value());
    para.CC_PageUpDown = RoundTo3Decimals(m_iAnalogCC_PageUpDown->value());
    para.CC_MouseScroll = RoundTo3Decimals(m_iAnalogCC_MouseScroll->value());
    const double newMax = m_iAnalogCV_MAX->value();
    // 30.001 - 30 is 0.000999... in binary: a change of one step on screen
    // must still count, hence the small allowance.
    m_cvMaxChanged = std::fabs(para.CV_MAX - newMax) >= 0.001 - 1e-9;
    para.CV_MAX = RoundTo3Decimals(newMax);

    if (!m_store.WriteSystemPara()) {
        ErrorBox::MyErrorProc(tr("The settings could not be saved to %1.").arg(m_store.SettingsFilePath()), this);
    }
    accept();
}

void SysConfigDialog::ButtonRecordServerClick()
{
    RecordServerDialog dialog(m_store, m_tester, this);
    dialog.setSetUp(m_setUp);
    dialog.exec();
    m_recordServerChanged = m_recordServerChanged || dialog.changed();
}

void SysConfigDialog::ButtonCancelClick()
{
    reject();
}

void SysConfigDialog::retranslate()
{
    setUpdatesEnabled(false);
    setWindowTitle(tr("System Config"));
    m_buttonRecordServer->setText(tr("Record Server..."));
    m_labelVoltage->setText(tr("Voltage"));
    m_labelVoltage1->setText(tr("Key-Arrow"));
    m_labelVoltage2->setText(tr("Key-Page"));
    m_labelVoltage3->setText(tr("Mouse-Wheel"));
    m_labelVoltage4->setText(tr("Max Volt."));
    m_labelCurrent->setText(tr("Current"));
    m_labelCurrent1->setText(tr("Key-Arrow"));
    m_labelCurrent2->setText(tr("Key-Page"));
    m_labelCurrent3->setText(tr("Mouse-Wheel"));
    m_labelCurrent4->setText(tr("Max Curr."));
    m_labelComm->setText(tr("Comm Set"));
    m_labelComm1->setText(tr("BaudRate"));
    m_labelComm2->setText(tr("CommPort"));
    m_labelComm3->setText(tr("Parity"));
    m_labelInstrumentFamily->setText(tr("Instrument family"));
    m_comboBoxInstrumentFamily->setItemText(0, tr("Automatic"));
    m_labelLanguage->setText(tr("Language"));
    m_radioLanguageOptionSet1->setText(tr("Auto Detect"));
    m_radioLanguageOptionSet2->setText(tr("Manual  Set"));
    m_radioLanguageOptionChinese->setText(tr("Chinese"));
    m_radioLanguageOptionEnglish->setText(tr("English"));
    setUpdatesEnabled(true);
}

void SysConfigDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void SysConfigDialog::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    paintDialogBackground(*this);
}

} // namespace vd
