// The main window on its AutoTest page against the simulator, in both languages: while the
// scheme is edited, and after a run with its verdict. PNG files go to the folder given
// (default ".").
#include "AutoTestPage.h"
#include "IniFile.h"
#include "LinkEngine.h"
#include "MainWindow.h"
#include "PageSwitcher.h"
#include "PtySimulator.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "TestGridModel.h"
#include "TestSetPanel.h"
#include "VoltdeckApplication.h"
#include "Waits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

using namespace vd;

namespace {
void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

template <typename T>
T* control(QWidget* window, const char* name)
{
    return window->findChild<T*>(QLatin1String(name));
}

// A ten-step scheme through the batch tools, as an operator builds it; step 7 will fail.
void buildScheme(MainWindow& window)
{
    control<QComboBox>(&window, "bsComboBoxTestStepTotal")->setCurrentIndex(9);
    control<QDoubleSpinBox>(&window, "iAnalogTestSetVFrom")->setValue(1.0);
    control<QDoubleSpinBox>(&window, "iAnalogTestSetVTo")->setValue(10.0);
    control<QDoubleSpinBox>(&window, "iAnalogTestSetCFrom")->setValue(2.0);
    control<QDoubleSpinBox>(&window, "iAnalogTestSetCTo")->setValue(2.0);
    control<QDoubleSpinBox>(&window, "iAnalogTestMAXFrom")->setValue(1.05);
    control<QDoubleSpinBox>(&window, "iAnalogTestMAXTo")->setValue(10.05);
    control<QDoubleSpinBox>(&window, "iAnalogTestMINFrom")->setValue(0.95);
    control<QDoubleSpinBox>(&window, "iAnalogTestMINTo")->setValue(9.95);
    control<QDoubleSpinBox>(&window, "iAnalogTestDelay")->setValue(0.3);
    control<QPushButton>(&window, "ButtonTestBatchSet")->click();
    TestGridModel* model = window.autoTest()->setPanel()->model();
    model->setCell(6, TestStep::MaxValue, TestStep::numberText(6.5, 3));
    model->setCell(6, TestStep::MinValue, TestStep::numberText(6.2, 3));
    model->setCell(9, TestStep::MeasuredItem, QStringLiteral("C"));
    model->setCell(9, TestStep::MaxValue, TestStep::numberText(1.05, 3));
    model->setCell(9, TestStep::MinValue, TestStep::numberText(0.95, 3));
}
} // namespace

int main(int argc, char** argv)
{
    VoltdeckApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    for (int language : {1, 0}) {
        const QString suffix = language == 0 ? QStringLiteral("zh") : QStringLiteral("en");
        QTemporaryDir dir;
        PtySimulator sim;
        sim.instrument().setNoiseEnabled(false);
        sim.instrument().handleLine("OUTP 1");  // the output is on when the program connects
        if (!sim.start())
            return 1;
        IniFile ini(dir.filePath(QStringLiteral("syscfg.ini")));
        ini.writeString(SettingsKeys::SystemPara, SettingsKeys::CommPort, sim.devicePath());
        ini.writeString(SettingsKeys::SystemPara, SettingsKeys::AutoDetectLanguage, QStringLiteral("0"));
        ini.writeString(SettingsKeys::SystemPara, SettingsKeys::ManualLanguage, QString::number(language));
        SettingsStore settings(ini.path());
        MainWindow window(&settings);
        window.autoTest()->setRecordDatabase(RecordDatabase(dir.path(), RecordDatabase::standardTemplateFile()));
        window.resize(1014, 704);
        window.show();
        window.pages()->SetPageControlShow(2);
        QElapsedTimer connecting;
        connecting.start();
        while (window.engine()->connectionState() != ConnectionState::Connected && connecting.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        settle(500);  // polling
        buildScheme(window);
        settle(300);
        window.grab().save(out.filePath(QStringLiteral("autotest_editing_%1.png").arg(suffix)));

        QImage verdict;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // The results are in the columns to the right.
                QTableView* grid = control<QTableView>(&window, "AdvStringGridTest");
                grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
                // The window behind the box, with the box drawn where it stands.
                QImage shot = window.grab().toImage();
                QPainter p(&shot);
                p.drawPixmap(window.rect().center() - box->rect().center(), box->grab());
                p.end();
                verdict = shot;
                box->done(QMessageBox::Ok);
            }
        });
        watcher.start(100);
        control<QPushButton>(&window, "ButtonTestRun")->click();
        QElapsedTimer clock;
        clock.start();
        while (verdict.isNull() && clock.elapsed() < 15000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        watcher.stop();
        verdict.save(out.filePath(QStringLiteral("autotest_verdict_%1.png").arg(suffix)));
        settle(200);
        window.grab().save(out.filePath(QStringLiteral("autotest_after_run_%1.png").arg(suffix)));
        window.close();
        AppClosing::set(false);  // the next window starts afresh
    }
    return 0;
}
