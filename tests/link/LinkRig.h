#pragma once
// The link's real parts wired as the shell wires them, against the simulator on a real pty.
#include "InstrumentState.h"
#include "LinkEngine.h"
#include "LinkSetup.h"
#include "Poller.h"
#include "PowerCommands.h"
#include "PtySimulator.h"
#include "../support/MachineStalls.h"

#include <QElapsedTimer>
#include <QList>
#include <QTemporaryDir>
#include <QTest>

namespace vd {

class LinkRig
{
public:
    explicit LinkRig(const QString& model = QStringLiteral("K3562"), bool standardProfile = false)
        : sim(model, standardProfile)
        , commands(&engine)
        , poller(&engine, &commands, &state)
        , setup(&engine, &commands, &state, &poller)
    {
        sim.instrument().setNoiseEnabled(false);
        engine.setReplyHandler(
            [this](quint8 kind, const QByteArray& line) { return state.handleReply(kind, line); });
        setup.setConfigProvider([this] { return config; });
        test::machineStalls();
        clock.start();
        QObject::connect(&engine, &LinkEngine::bytesWritten, [this](const QByteArray& bytes) {
            written.append({clock.nsecsElapsed() / 1000, bytes});
        });
        QObject::connect(&engine, &LinkEngine::lineReceived, [this](const QByteArray& line) {
            received.append({clock.nsecsElapsed() / 1000, line});
        });
    }

    ~LinkRig()
    {
        poller.stop();
        engine.closePort();
    }

    // Starts the simulator behind a symlink in a temporary folder (the port "name"), or, with
    // overTcp set, on a loopback socket whose tcp:// address is the port name.
    bool start()
    {
        QString error;
        if (overTcp)
            sim.serveOverTcp();
        if (!dir.isValid() || !sim.start(&error)) {
            qWarning("simulator: %s", qPrintable(error));
            return false;
        }
        portPath = dir.filePath(QStringLiteral("ttyPSU"));
        if (overTcp)
            portPath = sim.devicePath();
        else if (!sim.makeLink(portPath))
            return false;
        config.port.CommPort = portPath;
        config.port.CommBaud = 9600;
        config.port.CommParity = 0;
        config.CV_MAX = 30.0;
        return true;
    }

    bool open()
    {
        QString error;
        const bool ok = engine.openPort(config.port, &error);
        if (!ok)
            qWarning("open: %s", qPrintable(error));
        return ok;
    }

    QList<QByteArray> lines() const { return sim.receivedLineTexts(); }

    // Starts, opens, identifies the instrument and starts polling with empty logs, as a
    // completed set-up leaves the link (without its other queries).
    bool startPolling()
    {
        if (!start() || !open())
            return false;
        commands.SendPowerReadProductInfomation(400);
        if (state.InstrumentModel.isEmpty())
            return false;
        sim.clearLog();
        written.clear();
        received.clear();
        poller.setPollQueryIndex(0);
        poller.start();
        poller.setPollingEnabled(true);
        return true;
    }

    // Program-side record of the traffic: the simulator shares the test's thread, so its
    // receive times carry its own scheduling delays; spacing is judged on these.
    struct Event {
        qint64 usecs;
        QByteArray bytes;
    };
    QList<Event> written;
    QList<Event> received;
    QElapsedTimer clock;

    QList<qint64> writtenGapsMs() const
    {
        QList<qint64> gaps;
        for (int i = 1; i < written.size(); ++i)
            gaps.append((written[i].usecs - written[i - 1].usecs) / 1000);
        return gaps;
    }

    // Waits until the simulator has logged at least n lines.
    bool waitForLines(int n, int timeoutMs = 3000)
    {
        QElapsedTimer t;
        t.start();
        while (sim.receivedLines().size() < n) {
            if (t.elapsed() > timeoutMs)
                return false;
            QTest::qWait(5);
        }
        return true;
    }

    // Lets the link settle: no transaction open.
    bool waitIdle(int timeoutMs = 1000)
    {
        QElapsedTimer t;
        t.start();
        while (!engine.readyForQuery()) {
            if (t.elapsed() > timeoutMs)
                return false;
            QTest::qWait(5);
        }
        return true;
    }

    QTemporaryDir dir;
    PtySimulator sim;
    LinkEngine engine;
    InstrumentState state;
    PowerCommands commands;
    Poller poller;
    LinkSetup setup;
    LinkConfig config;
    QString portPath;
    bool overTcp = false;
};

} // namespace vd
