/*
 * Builds one panel test fixture by value: a window, a pseudo-terminal simulator, the link engine,
 * instrument state, the command and poll layers, and the set-point and switch controls. The
 * constructor passes members pointers to one another. Members are initialised in declaration
 * order, so each one is built after every member it receives a pointer to. Tests drive the
 * widgets, then read setLines() or use waitFor() until the simulator or state shows the effect.
 * Teardown stops polling before it closes the port.
 */
#pragma once
// The panel's components on a real window with the real link against the
// simulator on a real pseudo-terminal, wired the way the shell wires them.
#include "InstrumentState.h"
#include "LinkEngine.h"
#include "Poller.h"
#include "PowerCommands.h"
#include "PtySimulator.h"
#include "SetPointControls.h"
#include "SwitchControls.h"
#include "SwitchImage.h"
#include "Knob.h"
#include "SystemParaStru.h"

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

namespace vd {

class PanelRig
{
public:
    // standardProfile sets the simulator's profile and the state's TimingProfile together (0 when
    // true, 1 when false), so both sides use the same choice.
    explicit PanelRig(bool standardProfile = true)
        : sim(QStringLiteral("K3562"), standardProfile)
        , commands(&engine)
        , poller(&engine, &commands, &state)
        , setPoints(&window, &commands, &poller)
        , switches(&window, &engine, &commands, &poller, &state)
    {
        // With noise off, simulated readings stay fixed from one poll to the next.
        sim.instrument().setNoiseEnabled(false);
        state.TimingProfile = standardProfile ? 0 : 1;
        // Every reply line the engine receives goes to the state, and the result of handleReply is
        // handed back to the engine.
        engine.setReplyHandler([this](quint8 kind, const QByteArray& line) { return state.handleReply(kind, line); });
        // Preset values reported by the instrument flow into the set-point controls.
        QObject::connect(&state, &InstrumentState::presetVoltageReceived, &setPoints,
                         &SetPointControls::setVoltageSetPoint);
        QObject::connect(&state, &InstrumentState::presetCurrentReceived, &setPoints,
                         &SetPointControls::setCurrentSetPoint);
        // The 30 and 5 limits become the knob ranges, so they are filled in before the SetKnob
        // calls read para.
        para.CV_MAX = 30.0;
        para.CC_MAX = 5.0;
        setPoints.SetKnobVoltagePara(para);
        setPoints.SetKnobCurrentPara(para);
        // Fixed geometries give mouse-driven tests known places to click.
        window.resize(600, 400);
        setPoints.knobVoltage()->setGeometry(10, 10, 160, 160);
        setPoints.knobCurrent()->setGeometry(200, 10, 160, 160);
        switches.ImageOutputState()->setGeometry(10, 250, 44, 94);
        switches.ImageSenseState()->setGeometry(150, 250, 44, 94);
    }

    ~PanelRig()
    {
        // Polling stops first, so no poll is queued against a port that is closing.
        poller.stop();
        engine.closePort();
    }

    bool open()
    {
        QString error;
        if (!sim.start(&error)) {
            qWarning("simulator: %s", qPrintable(error));
            return false;
        }
        // On failure the reason goes to qWarning and open() returns false, leaving the connection
        // state untouched.
        if (!engine.openPort(LinkPortSettings{sim.devicePath(), 9600, 0}, &error)) {
            qWarning("open: %s", qPrintable(error));
            return false;
        }
        // No set-up runs here: the rig stands for a link that has identified its instrument.
        engine.setConnectionState(ConnectionState::Connected);
        return true;
    }

    void startPolling()
    {
        // Polling restarts from the first query each time.
        poller.setPollQueryIndex(0);
        poller.setPollingEnabled(true);
        poller.start();
    }

    // Lines the simulator received that are not measurement polls.
    QList<QByteArray> setLines() const
    {
        QList<QByteArray> out;
        for (const QByteArray& line : sim.receivedLineTexts())
            if (!line.startsWith("MEAS:"))
                out.append(line);
        return out;
    }

    // Runs the event loop in 2 ms waits until condition holds. The condition is checked first, so
    // one already true returns at once. Returns false once more than timeoutMs (3000 by default)
    // has passed.
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 3000)
    {
        QElapsedTimer t;
        t.start();
        while (!condition()) {
            if (t.elapsed() > timeoutMs)
                return false;
            QTest::qWait(2);
        }
        return true;
    }

    // Members are destroyed in reverse order, so the controls go before the window they were built
    // on, and the engine outlives the poller and commands that point to it.
    QWidget window;
    PtySimulator sim;
    LinkEngine engine;
    InstrumentState state;
    PowerCommands commands;
    Poller poller;
    SetPointControls setPoints;
    SwitchControls switches;
    SystemParaStru para;
};

} // namespace vd
