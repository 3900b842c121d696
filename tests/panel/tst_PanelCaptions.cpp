#include "KeypadPanel.h"
#include "Readouts.h"
#include "SetPointControls.h"
#include "SwitchControls.h"
#include "Translations.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

using namespace vd;

namespace {
QString captionOf(QWidget* window, const QString& name)
{
    QWidget* w = window->findChild<QWidget*>(name);
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    return QStringLiteral("<no control %1>").arg(name);
}
} // namespace

class PanelCaptionsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void captionsInBothLanguages_data();
    void captionsInBothLanguages();
    void retranslateWithoutEvent();

private:
    void switchTo(quint8 language);

    std::unique_ptr<QWidget> m_window;
    SetPointControls* m_setPoints = nullptr;
};

void PanelCaptionsTest::initTestCase()
{
    m_window = std::make_unique<QWidget>();
    m_setPoints = new SetPointControls(m_window.get(), nullptr, nullptr);
    new Readouts(m_window.get());
    new SwitchControls(m_window.get(), nullptr, nullptr, nullptr, nullptr);
    new KeypadPanel(m_window.get());
    m_window->show();
}

void PanelCaptionsTest::cleanupTestCase()
{
    Translations::apply(1);
}

void PanelCaptionsTest::switchTo(quint8 language)
{
    Translations::apply(language);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void PanelCaptionsTest::captionsInBothLanguages_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    const QString notice = QStringLiteral("Use Mouse wheel , Arrow or Page Up/Down key to change the setting value");
    const QString noticeZh = QStringLiteral("注意：你可以通过鼠标滚动及方向键或翻页键来设置值");
    const struct { const char* control; QString zh; QString en; } rows[] = {
        {"LabelVoltageRealValue", QStringLiteral("实际值"), QStringLiteral("Actual Value")},
        {"LabelCurrentRealValue", QStringLiteral("实际值"), QStringLiteral("Actual Value")},
        {"LabelVoltageSetValue", QStringLiteral("设置值"), QStringLiteral("Setting Value")},
        {"LabelCurrentSetValue", QStringLiteral("设置值"), QStringLiteral("Setting Value")},
        {"LabelVoltageNotice", noticeZh, notice},
        {"LabelCurrentNotice", noticeZh, notice},
        {"LabelOutputStateON", QStringLiteral("输出打开"), QStringLiteral("Output ON")},
        {"LabelOutputStateOFF", QStringLiteral("输出关闭"), QStringLiteral("Output OFF")},
        {"LabelSenseStateON", QStringLiteral("远程量测"), QStringLiteral("Remote Meas. ON")},
        {"LabelSenseStateOFF", QStringLiteral("本地量测"), QStringLiteral("Remote Meas. OFF")},
        {"LabelPCControlNotice", QStringLiteral(" 所有控制必须在PC控制模式下进行"),
         QStringLiteral(" All control options must be on PC control mode")},
        {"LabelCustomSetValue", QStringLiteral("设置值"), QStringLiteral("Set Value")},
        {"RadioButtonCustomSetValueVoltage", QStringLiteral("设置电压"), QStringLiteral("Set Voltage")},
        {"RadioButtonCustomSetValueCurrent", QStringLiteral("设置电流"), QStringLiteral("Set Current")},
        {"ButtonCustomSetValue4", QStringLiteral("取消"), QStringLiteral("ESC")},
        {"ButtonCustomSetValueAffirm", QStringLiteral("设置"), QStringLiteral("Enter")},
        // Units and digits stay as designed in both languages.
        {"LabelVoltageSetValueUnit", QStringLiteral("V"), QStringLiteral("V")},
        {"LabelCurrentSetValueUnit", QStringLiteral("A"), QStringLiteral("A")},
        {"LabelVoltageRealValueUnit", QStringLiteral("V"), QStringLiteral("V")},
        {"LabelCurrentRealValueUnit", QStringLiteral("A"), QStringLiteral("A")},
        {"LabelDVMVoltageValueUnit", QStringLiteral("DVM"), QStringLiteral("DVM")},
        {"ButtonCustomSetValue8", QStringLiteral("0"), QStringLiteral("0")},
    };
    for (const auto& row : rows)
        QTest::newRow(row.control) << QString::fromLatin1(row.control) << row.zh << row.en;
}

void PanelCaptionsTest::captionsInBothLanguages()
{
    QFETCH(QString, control);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    switchTo(0);
    QCOMPARE(captionOf(m_window.get(), control), chinese);
    switchTo(1);
    QCOMPARE(captionOf(m_window.get(), control), english);
}

void PanelCaptionsTest::retranslateWithoutEvent()
{
    switchTo(1);
    Translations::apply(0);
    m_setPoints->retranslate();
    QCOMPARE(captionOf(m_window.get(), QStringLiteral("LabelVoltageSetValue")), QStringLiteral("设置值"));
    switchTo(1);
}

QTEST_MAIN(PanelCaptionsTest)
#include "tst_PanelCaptions.moc"
