#include "KeypadPanel.h"
#include "Knob.h"
#include "PanelRig.h"
#include "SegmentDisplay.h"
#include "SwitchImage.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace vd;

namespace {
QList<QByteArray> linesAfter(const QList<PtySimulator::LoggedLine>& log, const QByteArray& marker, qint64* markerUsecs)
{
    QList<QByteArray> out;
    bool seen = false;
    for (const auto& entry : log) {
        if (seen)
            out.append(entry.line);
        else if (entry.line == marker) {
            seen = true;
            if (markerUsecs)
                *markerUsecs = entry.usecs;
        }
    }
    return out;
}

QList<QByteArray> measurements(const QList<QByteArray>& lines)
{
    QList<QByteArray> out;
    for (const QByteArray& line : lines)
        if (line.startsWith("MEAS:"))
            out.append(line);
    return out;
}

void wheelNotch(QWidget* w, int direction)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * direction), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}
} // namespace

class PanelLinkTest : public QObject
{
    Q_OBJECT
private slots:
    void knobKeySendsOnceOnReleaseThenPollsVoltage();
    void currentKnobSendsCurrentAndFocusesCurrentPolls();
    void fastWheelArrivesCompleteAndInOrder_data();
    void fastWheelArrivesCompleteAndInOrder();
    void switchClicksSendInOrder();
    void switchClickRestartsPollingWithVoltageFirst();
    void otherButtonsChangeNothing_data();
    void otherButtonsChangeNothing();
    void stateTwoCountsAsOn();
    void closedPortClickChangesNothing();
    void keypadApplySendsClampedValue();
    void presetAboveMaximumShowsMaximumAndSendsNothing();
    void inphaseShowsGivenValuesAndSendsNothing();
};

void PanelLinkTest::knobKeySendsOnceOnReleaseThenPollsVoltage()
{
    PanelRig rig;
    QVERIFY(rig.open());
    Knob* knob = rig.setPoints.knobVoltage();
    knob->setPosition(5.0);
    rig.startPolling();
    QVERIFY(rig.waitFor([&] { return rig.sim.receivedLines().size() >= 6; }));
    QTest::keyPress(knob, Qt::Key_Right);
    QTest::qWait(150);
    QVERIFY(!rig.setLines().contains("VOLT 5.0050"));
    QTest::keyRelease(knob, Qt::Key_Right);
    QVERIFY(rig.waitFor([&] {
        return measurements(linesAfter(rig.sim.receivedLines(), "VOLT 5.0050", nullptr)).size() >= 4;
    }));
    QCOMPARE(rig.setLines(), QList<QByteArray>{"VOLT 5.0050"});
    const QList<QByteArray> polls = measurements(linesAfter(rig.sim.receivedLines(), "VOLT 5.0050", nullptr));
    QCOMPARE(polls.mid(0, 4),
             (QList<QByteArray>{"MEAS:VOLT?", "MEAS:VOLT?", "MEAS:VOLT?", "MEAS:CURR?"}));
    QCOMPARE(rig.setPoints.voltageSetValue()->value(), 5.005);
    QCOMPARE(rig.sim.instrument().voltageSet(), 5.005);
}

void PanelLinkTest::currentKnobSendsCurrentAndFocusesCurrentPolls()
{
    PanelRig rig;
    QVERIFY(rig.open());
    rig.startPolling();
    QVERIFY(rig.waitFor([&] { return rig.sim.receivedLines().size() >= 3; }));
    QTest::keyClick(rig.setPoints.knobCurrent(), Qt::Key_PageUp);
    QVERIFY(rig.waitFor([&] {
        return measurements(linesAfter(rig.sim.receivedLines(), "CURR 0.5000", nullptr)).size() >= 4;
    }));
    const QList<QByteArray> polls = measurements(linesAfter(rig.sim.receivedLines(), "CURR 0.5000", nullptr));
    QCOMPARE(polls.mid(0, 4),
             (QList<QByteArray>{"MEAS:CURR?", "MEAS:CURR?", "MEAS:CURR?", "MEAS:DVM?"}));
}

void PanelLinkTest::fastWheelArrivesCompleteAndInOrder_data()
{
    QTest::addColumn<bool>("standardProfile");
    QTest::newRow("standard profile") << true;
    QTest::newRow("fast profile") << false;
}

void PanelLinkTest::fastWheelArrivesCompleteAndInOrder()
{
    QFETCH(bool, standardProfile);
    PanelRig rig(standardProfile);
    QVERIFY(rig.open());
    Knob* knob = rig.setPoints.knobVoltage();
    knob->setPosition(5.0);
    rig.startPolling();
    QVERIFY(rig.waitFor([&] { return rig.sim.receivedLines().size() >= 3; }));

    // 50 notches in one second while polling runs.
    QList<QByteArray> expected;
    for (int i = 1; i <= 50; ++i) {
        wheelNotch(knob, 1);
        expected.append(QByteArray("VOLT ") + QByteArray::number(5.0 + 0.01 * i, 'f', 4));
        QTest::qWait(20);
    }
    QVERIFY(rig.waitFor([&] { return rig.setLines().size() >= 50; }));
    QTest::qWait(100);
    QCOMPARE(rig.setLines(), expected);
    QCOMPARE(rig.sim.instrument().voltageSet(), 5.5);
}

void PanelLinkTest::switchClicksSendInOrder()
{
    PanelRig rig;
    QVERIFY(rig.open());
    rig.startPolling();
    SwitchImage* output = rig.switches.ImageOutputState();
    SwitchImage* sense = rig.switches.ImageSenseState();
    QTest::mouseClick(output, Qt::LeftButton);
    QVERIFY(output->isOn());
    QCOMPARE(rig.state.OutputState, quint8(1));
    QTest::mouseClick(output, Qt::LeftButton);
    QVERIFY(!output->isOn());
    QCOMPARE(rig.state.OutputState, quint8(0));
    QTest::mouseClick(sense, Qt::LeftButton);
    QVERIFY(sense->isOn());
    QCOMPARE(rig.state.SenseState, quint8(1));
    QTest::mouseClick(sense, Qt::LeftButton);
    QTest::mouseClick(output, Qt::LeftButton);
    const QList<QByteArray> expected = {"OUTP 1", "OUTP 0", "SYST:SENS 1", "SYST:SENS 0", "OUTP 1"};
    QVERIFY(rig.waitFor([&] { return rig.setLines().size() >= 5; }));
    QCOMPARE(rig.setLines(), expected);
    QVERIFY(output->isEnabled());
    QVERIFY(sense->isEnabled());
    QVERIFY(rig.sim.instrument().outputOn());
    QVERIFY(!rig.sim.instrument().senseOn());
}

void PanelLinkTest::switchClickRestartsPollingWithVoltageFirst()
{
    PanelRig rig;
    QVERIFY(rig.open());
    rig.startPolling();
    QVERIFY(rig.waitFor([&] { return rig.sim.receivedLines().size() >= 5; }));
    QTest::mouseClick(rig.switches.ImageOutputState(), Qt::LeftButton);
    QVERIFY(rig.waitFor([&] {
        return !measurements(linesAfter(rig.sim.receivedLines(), "OUTP 1", nullptr)).isEmpty();
    }));
    qint64 clickUsecs = 0;
    linesAfter(rig.sim.receivedLines(), "OUTP 1", &clickUsecs);
    QList<PtySimulator::LoggedLine> log = rig.sim.receivedLines();
    const auto next = std::find_if(log.cbegin(), log.cend(), [&](const PtySimulator::LoggedLine& l) {
        return l.usecs > clickUsecs && l.line.startsWith("MEAS:");
    });
    QVERIFY(next != log.cend());
    QCOMPARE(next->line, QByteArray("MEAS:VOLT?"));
    // The timer restarted with 200 ms at the click.
    QVERIFY2(next->usecs - clickUsecs >= 180000, qPrintable(QString::number(next->usecs - clickUsecs)));
}

void PanelLinkTest::otherButtonsChangeNothing_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("right button") << int(Qt::RightButton);
    QTest::newRow("middle button") << int(Qt::MiddleButton);
}

void PanelLinkTest::otherButtonsChangeNothing()
{
    QFETCH(int, button);
    PanelRig rig;
    QVERIFY(rig.open());
    QSignalSpy notConnected(&rig.engine, &LinkEngine::commandRefused);
    QTest::mouseClick(rig.switches.ImageOutputState(), Qt::MouseButton(button));
    QTest::mouseClick(rig.switches.ImageSenseState(), Qt::MouseButton(button));
    QTest::qWait(100);
    QVERIFY(rig.setLines().isEmpty());
    QVERIFY(!rig.switches.ImageOutputState()->isOn());
    QVERIFY(!rig.switches.ImageSenseState()->isOn());
    QCOMPARE(rig.state.OutputState, quint8(0));
    QCOMPARE(notConnected.count(), 0);
}

void PanelLinkTest::stateTwoCountsAsOn()
{
    PanelRig rig;
    QVERIFY(rig.open());
    rig.state.OutputState = 2;
    rig.switches.showStates(2, 0);
    QVERIFY(rig.switches.ImageOutputState()->isOn());
    QTest::mouseClick(rig.switches.ImageOutputState(), Qt::LeftButton);
    QVERIFY(rig.waitFor([&] { return !rig.setLines().isEmpty(); }));
    QCOMPARE(rig.setLines(), QList<QByteArray>{"OUTP 0"});
    QVERIFY(!rig.switches.ImageOutputState()->isOn());
}

void PanelLinkTest::closedPortClickChangesNothing()
{
    PanelRig rig;
    QVERIFY(rig.sim.start());
    QSignalSpy notConnected(&rig.engine, &LinkEngine::commandRefused);
    QTest::mouseClick(rig.switches.ImageOutputState(), Qt::LeftButton);
    QTest::mouseClick(rig.switches.ImageSenseState(), Qt::LeftButton);
    QCOMPARE(notConnected.count(), 2);
    QVERIFY(!rig.switches.ImageOutputState()->isOn());
    QVERIFY(!rig.switches.ImageSenseState()->isOn());
    QCOMPARE(rig.state.OutputState, quint8(0));
    QCOMPARE(rig.state.SenseState, quint8(0));
    QVERIFY(rig.switches.ImageOutputState()->isEnabled());
    QTest::qWait(50);
    QVERIFY(rig.sim.receivedLines().isEmpty());
}

void PanelLinkTest::keypadApplySendsClampedValue()
{
    PanelRig rig;
    QVERIFY(rig.open());
    KeypadPanel keypad(&rig.window);
    rig.setPoints.attachKeypad(&keypad);
    keypad.ButtonCustomSetValueDigitClick(5);  // "4"
    keypad.ButtonCustomSetValueDigitClick(6);  // "5"
    QTest::mouseClick(keypad.findChild<QPushButton*>(QStringLiteral("ButtonCustomSetValueAffirm")), Qt::LeftButton);
    QCOMPARE(rig.setPoints.knobVoltage()->position(), 30.0);
    QCOMPARE(rig.setPoints.voltageSetValue()->value(), 30.0);
    QCOMPARE(keypad.displayedValue(), 30.0);
    QVERIFY(keypad.entry().isEmpty());
    QVERIFY(rig.waitFor([&] { return !rig.setLines().isEmpty(); }));
    QCOMPARE(rig.setLines(), QList<QByteArray>{"VOLT 30.0000"});

    // The current radio applies the displayed number as a current, clamped to 5 A.
    keypad.findChild<QRadioButton*>(QStringLiteral("RadioButtonCustomSetValueCurrent"))->setChecked(true);
    keypad.ButtonCustomSetValueAffirmClick();
    QVERIFY(rig.waitFor([&] { return rig.setLines().size() >= 2; }));
    QCOMPARE(rig.setLines().last(), QByteArray("CURR 5.0000"));
    QCOMPARE(keypad.displayedValue(), 5.0);
}

void PanelLinkTest::presetAboveMaximumShowsMaximumAndSendsNothing()
{
    PanelRig rig;
    QVERIFY(rig.open());
    KeypadPanel keypad(&rig.window);
    rig.setPoints.attachKeypad(&keypad);
    rig.para.CV_MAX = 20.0;
    rig.setPoints.SetKnobVoltagePara(rig.para);
    const double stored = 25.0;
    rig.commands.SendPowerSetVoltage(stored);
    QVERIFY(rig.waitFor([&] { return rig.sim.instrument().voltageSet() == stored; }));
    rig.sim.clearLog();
    rig.commands.SendPowerReadPreSetVoltage(300);
    QCOMPARE(rig.state.PresetVoltage, stored);
    QCOMPARE(rig.setPoints.knobVoltage()->position(), 20.0);
    QCOMPARE(rig.setPoints.voltageSetValue()->value(), 20.0);
    QCOMPARE(keypad.displayedValue(), 20.0);
    QTest::qWait(100);
    QCOMPARE(rig.sim.receivedLineTexts(), QList<QByteArray>{"VOLT?"});
}

void PanelLinkTest::inphaseShowsGivenValuesAndSendsNothing()
{
    PanelRig rig;
    QVERIFY(rig.open());
    KeypadPanel keypad(&rig.window);
    rig.setPoints.attachKeypad(&keypad);
    rig.setPoints.SetInphaseVoltageCurrent(45.0, 2.5);
    QCOMPARE(rig.setPoints.knobVoltage()->position(), 30.0);
    QCOMPARE(rig.setPoints.knobCurrent()->position(), 2.5);
    QCOMPARE(rig.setPoints.voltageSetValue()->value(), 45.0);
    QCOMPARE(rig.setPoints.currentSetValue()->value(), 2.5);
    QCOMPARE(keypad.displayedValue(), 45.0);
    keypad.findChild<QRadioButton*>(QStringLiteral("RadioButtonCustomSetValueCurrent"))->setChecked(true);
    rig.setPoints.SetInphaseVoltageCurrent(1.0, 7.0);
    QCOMPARE(keypad.displayedValue(), 7.0);
    QCOMPARE(rig.setPoints.knobCurrent()->position(), 5.0);
    QTest::qWait(100);
    QVERIFY(rig.sim.receivedLines().isEmpty());
}

QTEST_MAIN(PanelLinkTest)
#include "tst_PanelLink.moc"
