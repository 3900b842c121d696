#include "KeypadPanel.h"
#include "Knob.h"
#include "SegmentDisplay.h"
#include "SetPointControls.h"
#include "SystemParaStru.h"

#include <QRadioButton>
#include <QTest>

using namespace vd;

// Each setting reaches its own knob property and no other: distinct values
// per field catch a voltage setting wired to the current knob or a step
// halved that must not be.
class SetPointLimitsTest : public QObject
{
    Q_OBJECT
private slots:
    void eachSettingReachesItsKnob_data();
    void eachSettingReachesItsKnob();
    void changeFinishedShowsPositionAndCopiesToMatchingKeypad_data();
    void changeFinishedShowsPositionAndCopiesToMatchingKeypad();
};

void SetPointLimitsTest::eachSettingReachesItsKnob_data()
{
    QTest::addColumn<QString>("knob");
    QTest::addColumn<QString>("property");
    QTest::addColumn<double>("expected");
    QTest::newRow("CV_DirectKey halved") << "voltage" << "arrow" << 0.0055;
    QTest::newRow("CV_PageUpDown halved") << "voltage" << "page" << 1.1;
    QTest::newRow("CV_MouseScroll whole") << "voltage" << "wheel" << 0.033;
    QTest::newRow("CV_MAX") << "voltage" << "maximum" << 44.0;
    QTest::newRow("CC_DirectKey halved") << "current" << "arrow" << 0.0035;
    QTest::newRow("CC_PageUpDown halved") << "current" << "page" << 0.35;
    QTest::newRow("CC_MouseScroll whole") << "current" << "wheel" << 0.077;
    QTest::newRow("CC_MAX") << "current" << "maximum" << 6.0;
}

void SetPointLimitsTest::eachSettingReachesItsKnob()
{
    QFETCH(QString, knob);
    QFETCH(QString, property);
    QFETCH(double, expected);
    QWidget window;
    SetPointControls setPoints(&window, nullptr, nullptr);
    SystemParaStru para;
    para.CV_DirectKey = 0.011;
    para.CV_PageUpDown = 2.2;
    para.CV_MouseScroll = 0.033;
    para.CV_MAX = 44.0;
    para.CC_DirectKey = 0.007;
    para.CC_PageUpDown = 0.7;
    para.CC_MouseScroll = 0.077;
    para.CC_MAX = 6.0;
    setPoints.SetKnobVoltagePara(para);
    setPoints.SetKnobCurrentPara(para);
    Knob* k = knob == QLatin1String("voltage") ? setPoints.knobVoltage() : setPoints.knobCurrent();
    double actual = -1;
    if (property == QLatin1String("arrow"))
        actual = k->arrowStep();
    else if (property == QLatin1String("page"))
        actual = k->pageStep();
    else if (property == QLatin1String("wheel"))
        actual = k->wheelStep();
    else
        actual = k->maximum();
    QCOMPARE(actual, expected);
}

void SetPointLimitsTest::changeFinishedShowsPositionAndCopiesToMatchingKeypad_data()
{
    QTest::addColumn<bool>("voltageKnob");
    QTest::addColumn<bool>("voltageRadio");
    QTest::addColumn<double>("keypadShows");
    QTest::newRow("voltage knob, voltage radio") << true << true << 12.5;
    QTest::newRow("voltage knob, current radio") << true << false << 0.0;
    QTest::newRow("current knob, current radio") << false << false << 2.25;
    QTest::newRow("current knob, voltage radio") << false << true << 0.0;
}

void SetPointLimitsTest::changeFinishedShowsPositionAndCopiesToMatchingKeypad()
{
    QFETCH(bool, voltageKnob);
    QFETCH(bool, voltageRadio);
    QFETCH(double, keypadShows);
    QWidget window;
    SetPointControls setPoints(&window, nullptr, nullptr);
    KeypadPanel keypad(&window);
    setPoints.attachKeypad(&keypad);
    SystemParaStru para;
    para.CV_MAX = 30.0;
    para.CC_MAX = 5.0;
    setPoints.SetKnobVoltagePara(para);
    setPoints.SetKnobCurrentPara(para);
    keypad.findChild<QRadioButton*>(voltageRadio ? QStringLiteral("RadioButtonCustomSetValueVoltage")
                                                 : QStringLiteral("RadioButtonCustomSetValueCurrent"))
        ->setChecked(true);
    Knob* knob = voltageKnob ? setPoints.knobVoltage() : setPoints.knobCurrent();
    knob->setPosition(voltageKnob ? 12.5 : 2.25);
    // Set from code: nothing shown yet.
    QCOMPARE((voltageKnob ? setPoints.voltageSetValue() : setPoints.currentSetValue())->value(), 0.0);
    emit knob->positionChangeFinished();
    QCOMPARE((voltageKnob ? setPoints.voltageSetValue() : setPoints.currentSetValue())->value(), knob->position());
    QCOMPARE((voltageKnob ? setPoints.currentSetValue() : setPoints.voltageSetValue())->value(), 0.0);
    QCOMPARE(keypad.displayedValue(), keypadShows);
}

QTEST_MAIN(SetPointLimitsTest)
#include "tst_SetPointLimits.moc"
