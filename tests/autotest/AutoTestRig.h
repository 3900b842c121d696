#pragma once
// The auto test's real parts without widgets: the link against the simulator, the set-point
// path as the knobs take it, a record folder of its own, and the run.
#include "AutoTestRun.h"
#include "RecordsFixture.h"
#include "SequenceRig.h"
#include "TestRecordSink.h"

#include <QSignalSpy>
#include <QTest>

namespace vd {

// A step from numbers, in the grid's text forms.
inline TestStep schemeStep(double volts, double amps, const QString& item, double max, double min, double delay)
{
    TestStep s;
    s.cell(TestStep::SetVoltage) = TestStep::numberText(volts, 3);
    s.cell(TestStep::SetCurrent) = TestStep::numberText(amps, 3);
    s.cell(TestStep::MeasuredItem) = item;
    s.cell(TestStep::MaxValue) = TestStep::numberText(max, 3);
    s.cell(TestStep::MinValue) = TestStep::numberText(min, 3);
    s.cell(TestStep::Delay) = TestStep::numberText(delay, 3);
    return s;
}

struct RunRig
{
    explicit RunRig(bool standardProfile = false)
        : link(QStringLiteral("K3562"), standardProfile)
        , path(link.commands, 30.0, 5.0)
        , sink(folder.db)
        , run(&link.engine, &link.state, &link.poller, &path, &sink)
        , finished(&run, &AutoTestRun::finished)
        , judged(&run, &AutoTestRun::stepJudged)
    {
        run.setLimits(30.0, 5.0);
    }

    // Identified, polling, output on into the simulator's 10 ohm load.
    bool connect()
    {
        if (!connectAndPoll(link))
            return false;
        link.commands.SendPowerSetOutputState(true);
        link.sim.clearLog();
        link.written.clear();
        return true;
    }

    bool waitFinished(int timeoutMs)
    {
        return QTest::qWaitFor([this] { return !finished.isEmpty(); }, timeoutMs);
    }
    AutoTestRun::Outcome outcome() const { return finished.last().at(0).value<AutoTestRun::Outcome>(); }
    AutoTestRun::StepResult result(int i) const { return judged.at(i).at(0).value<AutoTestRun::StepResult>(); }

    QString dbFile(const QString& name = QStringLiteral("GoNG")) const
    {
        return folder.file(name + QStringLiteral(".mdb"));
    }
    QStringList rows(const QString& name = QStringLiteral("GoNG")) const
    {
        if (!QFileInfo::exists(dbFile(name)))
            return {};
        return records_test::plainRows(dbFile(name));
    }

    LinkRig link;
    DirectSetPointPath path;
    records_test::Folder folder;
    DatabaseRecordSink sink;
    AutoTestRun run;
    QSignalSpy finished;
    QSignalSpy judged;
};

} // namespace vd
