// Renders the live plot and the plot window with an hour of synthetic
// readings, in both languages, to PNG files in the folder given (default ".").
#include "LivePlot.h"
#include "PlotWindow.h"
#include "ReadingStore.h"
#include "Translations.h"

#include <QApplication>
#include <QDir>
#include <cmath>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    vd::ReadingStore store;
    vd::LivePlot live(&store);
    vd::PlotWindow window(&store);
    live.resize(657, 275);
    live.setValueAxis(-5, 70);
    window.SetDisplayPlotPara(-5, 70);
    for (int i = 0; i < 3600 * 3; ++i) {
        const double t = i / 3.0;
        const double v = 24.0 + 6.0 * std::sin(t / 400.0) + 0.05 * std::sin(t * 3.1);
        store.append(0, t, v);
        store.append(1, t, 10.0 + 4.0 * std::cos(t / 250.0));
        store.append(2, t, 12.0 + 8.0 * std::sin(t / 90.0) * std::exp(-t / 3000.0));
    }
    for (quint8 lang : {quint8(1), quint8(0)}) {
        vd::Translations::apply(lang);
        QCoreApplication::processEvents();
        const QString suffix = lang == 0 ? QStringLiteral("zh") : QStringLiteral("en");
        live.refreshNow();
        live.grab().save(out.filePath(QStringLiteral("liveplot_%1.png").arg(suffix)));
        window.plot()->autoScale();
        window.grab().save(out.filePath(QStringLiteral("plotwindow_%1.png").arg(suffix)));
        window.plot()->resumeTracking();
    }
    return 0;
}
