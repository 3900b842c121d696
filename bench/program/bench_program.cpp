// List programs: a 200-step download against the simulator on a pty, and the Program page's
// grid filled and repainted. Prints `name: value unit (ratio to target)`; the download's ratio
// is to 200 × the profile's download interval (target at most 1.02), the grid's to its 50 ms
// budget (below 1 meets it).
#include "InstrumentState.h"
#include "LinkEngine.h"
#include "LinkSetup.h"
#include "ListAreaExchange.h"
#include "ListDownload.h"
#include "ListProgramModel.h"
#include "Poller.h"
#include "PowerCommands.h"
#include "ProgramEditorPanel.h"
#include "ProgramPage.h"
#include "ProgramRunPanel.h"
#include "PtySimulator.h"
#include "SetPointPath.h"
#include "SettingsStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vd;

namespace {

class NoSetPoints : public SetPointPath
{
public:
    double commandVoltage(double) override { return -1.0; }
    bool commandVoltageCurrent(double, double) override { return false; }
};

void report(const char* name, double value, const char* unit, double ratio)
{
    std::printf("%s: %.1f %s (%.4f)\n", name, value, unit, ratio);
    std::fflush(stdout);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// 200 steps of the fast profile (300 ms each) into a simulator already partitioned.
void downloadTiming()
{
    QTemporaryDir dir;
    PtySimulator sim(QStringLiteral("K3562"), false);
    sim.instrument().setNoiseEnabled(false);
    QString error;
    if (!sim.start(&error) || !sim.makeLink(dir.filePath(QStringLiteral("tty")))) {
        std::printf("download_200_steps: simulator did not start: %s\n", qPrintable(error));
        return;
    }
    sim.withInstrument([](SimInstrument& i) { i.handleLine("LIST:AREA 1"); });
    LinkEngine engine;
    InstrumentState state;
    PowerCommands commands(&engine);
    Poller poller(&engine, &commands, &state);
    engine.setReplyHandler([&state](quint8 kind, const QByteArray& line) { return state.handleReply(kind, line); });
    if (!engine.openPort({dir.filePath(QStringLiteral("tty")), 9600, 0}, &error)) {
        std::printf("download_200_steps: port did not open: %s\n", qPrintable(error));
        return;
    }
    commands.SendPowerReadProductInfomation(400);
    engine.setConnectionState(ConnectionState::Connected);
    poller.start();
    poller.setPollingEnabled(true);
    waitUntil([&sim] {
        int area = 0;
        sim.withInstrument([&area](SimInstrument& i) { area = i.listArea(); });
        return area == 1;
    }, 2000);

    ListProgramModel grid;
    grid.batchFill(1, 200, {true, 0.0, 30.0, true, 0.0, 5.0, true, 0.5});
    ListAreaExchange exchange(&engine, &commands, &poller, &state);
    ListDownload download(&exchange, &grid);
    qint64 lastLine = 0;
    int lines = 0;
    QElapsedTimer clock;
    QObject::connect(&download, &ListDownload::stepSent, [&] {
        lastLine = clock.nsecsElapsed();
        ++lines;
    });
    bool finished = false;
    QObject::connect(&download, &ListDownload::stopped, [&finished] { finished = true; });
    clock.start();
    if (download.start({0, 0, 200, 0}) != ListExchangeResult::Done) {
        std::printf("download_200_steps: the download did not start\n");
        return;
    }
    const int interval = download.interval();
    waitUntil([&finished] { return finished; }, 210 * interval + 5000);
    const double ms = lastLine / 1e6;
    const double nominal = 200.0 * interval;
    report("download_200_steps", ms, "ms", ms / nominal);
    report("download_step_lines", lines, "lines", lines / 200.0);
    report("download_interval", interval, "ms", 1.0);
    engine.closePort();
}

void gridFillAndRepaint()
{
    QWidget window;
    window.resize(1280, 800);
    LinkEngine engine;
    InstrumentState state;
    PowerCommands commands(&engine);
    Poller poller(&engine, &commands, &state);
    NoSetPoints path;
    ProgramPage page(&window, &engine, &commands, &poller, &state, &path);
    page.editorPanel()->setGeometry(890, 120, 365, 415);
    page.runPanel()->setGeometry(890, 575, 365, 170);
    window.show();
    waitUntil([] { return false; }, 200);
    QTableView* view = page.editorPanel()->grid();
    ListProgramModel* model = page.model();
    page.setVoltageCurrentMaxima(30.0, 5.0);

    std::vector<double> fills;
    std::vector<double> reference;
    for (int i = 0; i < 40; ++i) {
        QElapsedTimer t;
        t.start();
        // The whole grid rewritten, one row above the maximum so the marks are painted too.
        model->batchFill(1, 200, {true, double(i % 7), 31.0 + i, true, 0.1, 4.0, true, 0.25});
        QApplication::processEvents();
        view->viewport()->repaint();
        fills.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        view->viewport()->repaint();  // a repaint alone, for reference
        reference.push_back(t.nsecsElapsed() / 1e6);
    }
    report("grid_fill_200_rows_and_repaint", median(fills), "ms", median(fills) / 50.0);
    report("grid_repaint_alone", median(reference), "ms", median(reference) / 50.0);

    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("syscfg.ini")));
    QElapsedTimer t;
    t.start();
    page.WriteProgramPara(store);
    const double write = t.nsecsElapsed() / 1e6;
    t.restart();
    page.ReadProgramPara(store);
    QApplication::processEvents();
    const double read = t.nsecsElapsed() / 1e6;
    report("programpara_write_815_keys", write, "ms", write / 50.0);
    report("programpara_read_and_apply", read, "ms", read / 50.0);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    gridFillAndRepaint();
    downloadTiming();
    return 0;
}
