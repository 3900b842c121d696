#pragma once
// The simulator on a thread of its own, so that what it logs and answers does not wait for the
// test's thread: its receive times are the wire's, whatever the program under test is doing.
#include "PtySimulator.h"

#include <QPair>
#include <QThread>

namespace vd::test {

struct SimOnItsThread {
    PtySimulator* sim = new PtySimulator;
    QThread thread;

    bool start()
    {
        sim->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, sim, &QObject::deleteLater);
        thread.start();
        return sim->start();
    }
    ~SimOnItsThread()
    {
        if (!thread.isRunning()) {
            delete sim; // never handed over
            return;
        }
        sim->stop();
        thread.quit();
        thread.wait();
    }
    // The channel's voltage target and whether its output is on.
    QPair<double, bool> channel(int ch)
    {
        double volts = 0.0;
        bool on = false;
        sim->withInstrument([&](SimInstrument& i) {
            volts = i.channelVoltageSet(ch);
            on = i.channelOutputOn(ch);
        });
        return qMakePair(volts, on);
    }
};

} // namespace vd::test
