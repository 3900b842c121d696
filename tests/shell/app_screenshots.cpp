// Not a test: pictures of every window and dialog in both languages, taken
// against the simulator, for the manual and the README. Writes PNG files
// into the folder given (default ".").
#include "ShellFixture.h"

#include "AboutDialog.h"
#include "HotKeyDialog.h"
#include "LanguageController.h"
#include "PageSwitcher.h"
#include "PlotWindow.h"
#include "QueryReportWindow.h"
#include "RecordDatabase.h"
#include "RecordServerDialog.h"
#include "StatusBar.h"
#include "SysConfigDialog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>

using namespace vd;

namespace {
void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool save(QWidget& w, const QDir& out, const QString& name)
{
    w.show();
    settle(300);
    const bool ok = w.grab().save(out.filePath(name));
    if (!ok)
        qWarning("could not write %s", qPrintable(out.filePath(name)));
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QDir().mkpath(out.path());

    test::ShellFixture f;
    if (!f.startSim())
        return 1;
    f.sim->withInstrument([](SimInstrument& psu) {
        psu.handleLine("VOLT 12;CURR 1");
        psu.handleLine("OUTP 1");
        psu.setDvmInput(5.0, 0.5, 10.0);
    });
    f.startWindow();
    f.window->resize(1100, 760);
    QElapsedTimer wait;
    wait.start();
    auto* system = f.window->findChild<QLabel*>(QStringLiteral("LabelStatusBarSystem"));
    while (wait.elapsed() < 8000 && (!system || system->text() != QLatin1String("Working Normally")))
        settle(100);
    settle(5000);  // a few seconds of readings on the plot

    bool ok = true;
    for (quint8 lang : {quint8(1), quint8(0)}) {
        const QString suffix = lang == 0 ? QStringLiteral("zh") : QStringLiteral("en");
        f.window->language()->setUiLanguage(lang);
        f.window->ChangeLanguage(lang);
        settle(200);
        for (int page = 0; page < 3; ++page) {
            f.window->pages()->SetPageControlShow(page);
            ok &= save(*f.window, out, QStringLiteral("main-page%1-%2.png").arg(page + 1).arg(suffix));
        }
        f.window->pages()->SetPageControlShow(0);

        {
            SysConfigDialog dialog(*f.settings, f.window.get());
            dialog.setWindowTitle(QCoreApplication::translate("vd::MainWindow", "System Config"));
            ok &= save(dialog, out, QStringLiteral("sysconfig-%1.png").arg(suffix));
        }
        {
            RecordServerDialog dialog(*f.settings, nullptr, f.window.get());
            ok &= save(dialog, out, QStringLiteral("recordserver-%1.png").arg(suffix));
        }
        {
            // The status bar while runs wait for the record server.
            DeliveryState waiting;
            waiting.active = true;
            waiting.waiting = 3;
            waiting.problem = ServerProblem::Unreachable;
            f.window->statusBar()->setRecordDelivery(waiting);
            settle(200);
            auto* spool = f.window->findChild<QLabel*>(QStringLiteral("LabelStatusBarSpool"));
            const int top = spool ? spool->geometry().top() - 30 : f.window->height() - 70;
            ok &= f.window->grab(QRect(0, top, f.window->width(), f.window->height() - top))
                      .save(out.filePath(QStringLiteral("statusbar-spool-%1.png").arg(suffix)));
            f.window->statusBar()->setRecordDelivery(DeliveryState());
        }
        {
            HotKeyDialog dialog(*f.settings, 1, f.window.get());
            ok &= save(dialog, out, QStringLiteral("hotkey-%1.png").arg(suffix));
        }
        {
            PlotWindow* plot = f.window->plotWindow();
            plot->resize(PlotWindow::DesignWidth, PlotWindow::DesignHeight);
            ok &= save(*plot, out, QStringLiteral("plot-%1.png").arg(suffix));
            plot->hide();
        }
        {
            QTemporaryDir data;
            const RecordDatabase db(data.path(), RecordDatabase::standardTemplateFile());
            QueryReportWindow window(db, f.window.get());
            window.setFileOpener([](const QUrl&) { return true; });
            window.setWindowTitle(QueryReportWindow::caption());
            ok &= save(window, out, QStringLiteral("query-%1.png").arg(suffix));
        }
        {
            AboutDialog about(lang, f.window.get());
            about.setWindowTitle(AboutDialog::caption());
            about.show();
            settle(4000);  // a few lines scrolled into view
            ok &= about.grab().save(out.filePath(QStringLiteral("about-%1.png").arg(suffix)));
        }
    }
    return ok ? 0 : 1;
}
