#pragma once
#include "ListAreaExchange.h"
#include "ListProgramModel.h"

#include <QObject>
#include <QTimer>

namespace vd {

// Download File: makes sure the instrument's partition matches the selected area mode
// (offering to set it), selects the list file, its run mode and step count, then sends the
// file's steps from the grid, one "LIST:VOLT s,v;CURR s,c;WIDT s,w" line per tick of
// TimerProgram. Polling stays off from the first partition command (or the file selection)
// to the end of the transfer. A download cannot be cancelled; a lost link ends it.
class ListDownload : public QObject
{
    Q_OBJECT
public:
    enum class StopReason { Finished, LinkLost };

    struct Request {
        int areaIndex = 0;   // area mode k: 2^k files
        int fileIndex = 0;   // the file to download, 0-based
        int stepCount = 2;   // steps to send, 2 to the steps per file
        int runMode = 0;     // 0 step, 1 continuous, 2 loop ("STEP", "CONT", "LOOP")
    };

    ListDownload(ListAreaExchange* exchange, const ListProgramModel* grid, QObject* parent = nullptr);

    // The checking part runs at once (with the operator's questions); Done means the step
    // lines have started. BadRow: badRow() names the row; nothing was sent.
    ListExchangeResult start(const Request& request);

    bool isActive() const { return m_active; }
    ListRowCheck badRow() const { return m_badRow; }
    int ProgramFirstRow() const { return m_firstRow; }
    int ProgramLastRow() const { return m_lastRow; }
    int ProgramCurrentRow() const { return m_currentRow; }
    int interval() const { return m_timerProgram.interval(); }
    // 0: the instrument's own ListDownloadInterval.
    void setIntervalOverride(int ms) { m_intervalOverride = ms; }

    void TimerProgramTimer();

signals:
    void started();
    // The grid row whose step was just sent, and the fraction of the file sent.
    void stepSent(int row, double fraction);
    void stopped(vd::ListDownload::StopReason reason);

private:
    void finish(StopReason reason);
    void onCommandGateClosed();

    ListAreaExchange* m_exchange;
    const ListProgramModel* m_grid;
    QTimer m_timerProgram;
    ListRowCheck m_badRow;
    int m_firstRow = 0;
    int m_lastRow = 0;
    int m_currentRow = 0;
    int m_intervalOverride = 0;
    bool m_active = false;
};

} // namespace vd
