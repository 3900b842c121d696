#pragma once
// The list sequences wired as the Program page wires them, against the simulator on a pty:
// the grid model, the partition exchange with a scripted operator, the download and the run.
#include "ListAreaExchange.h"
#include "ListDownload.h"
#include "ListProgramModel.h"
#include "ProgramRun.h"
#include "SequenceRig.h"

#include <QList>
#include <QTest>

namespace vd {

struct ListRig
{
    explicit ListRig(bool standard = false)
        : link(QStringLiteral("K3562"), standard)
        , path(link.commands, 30.0, 35.0)
        , exchange(&link.engine, &link.commands, &link.poller, &link.state)
        , download(&exchange, &grid)
        , run(&link.engine, &path, &grid)
    {
        grid.setMaxima(30.0, 35.0);
        exchange.setAsker([this](ListQuestion q) {
            asked.append(q);
            return answers.isEmpty() ? false : answers.takeFirst();
        });
        run.setOtherActivity([this] { return exchange.busy() || download.isActive(); });
    }

    // The simulator's list memory partitioned as if by an earlier session.
    bool partitionInstrument(int files)
    {
        sim().withInstrument([files](SimInstrument& i) { i.handleLine("LIST:AREA " + QByteArray::number(files)); });
        for (int i = 0; i < 200; ++i) {
            int area = 0;
            sim().withInstrument([&area](SimInstrument& in) { area = in.listArea(); });
            if (area == files)
                return true;
            QTest::qWait(10);
        }
        return false;
    }

    SimListMemory memory()
    {
        SimListMemory copy;
        sim().withInstrument([&copy](SimInstrument& i) { copy = i.listMemory(); });
        return copy;
    }

    // Program lines that reach the list memory ("LIST:..."), without line feeds.
    QList<QByteArray> listLines() const
    {
        QList<QByteArray> out;
        for (const LinkRig::Event& e : link.written)
            if (e.bytes.startsWith("LIST:"))
                out.append(e.bytes.trimmed());
        return out;
    }

    PtySimulator& sim() { return link.sim; }

    LinkRig link;
    DirectSetPointPath path;
    ListProgramModel grid;
    ListAreaExchange exchange;
    ListDownload download;
    ProgramRun run;
    QList<bool> answers;
    QList<ListQuestion> asked;
};

} // namespace vd
