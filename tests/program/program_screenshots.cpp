// Renders the main window on the Program page against the simulator, in both languages, while
// editing (a file of steps, a value above the maximum, a cell being typed) and while a loop
// run goes on (gauge shown, window locked), to PNG files in the folder given (default ".").
#include "ShellFixture.h"

#include "LinkEngine.h"
#include "ListProgramModel.h"
#include "PageSwitcher.h"
#include "ProgramEditorPanel.h"
#include "ProgramPage.h"
#include "ProgramRun.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {
void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    vd::test::ShellFixture f;
    if (!f.startSim())
        return 1;
    f.sim->instrument().setNoiseEnabled(false);
    f.startWindow();
    f.window->resize(1280, 800);
    QElapsedTimer wait;
    wait.start();
    while (!f.window->engine()->commandGateOpen() && wait.elapsed() < 8000)
        settle(50);
    f.window->pages()->SetPageControlShow(1);
    vd::ProgramPage* page = f.window->programPage();
    auto* area = f.window->findChild<QComboBox*>(QStringLiteral("bsComboBoxProgramListArea"));
    area->setCurrentIndex(2);
    vd::ListProgramModel* model = page->model();
    model->batchFill(1, 50, {true, 0.0, 24.0, true, 1.0, 3.0, true, 0.5});
    model->batchFill(51, 100, {true, 12.0, 5.0, true, 2.0, 2.0, true, 1.0});
    model->setCellText(4, vd::ListProgramModel::VoltageColumn, QStringLiteral("150.000"));
    f.window->findChild<QRadioButton*>(QStringLiteral("RadioButtonProgramRunOption3"))->setChecked(true);
    auto* grid = f.window->findChild<QTableView*>(QStringLiteral("AdvStringGridProgram"));

    for (quint8 lang : {quint8(1), quint8(0)}) {
        f.window->ChangeLanguage(lang);
        const QString suffix = lang == 0 ? QStringLiteral("zh") : QStringLiteral("en");
        page->editorPanel()->showRow(1);
        const QModelIndex cell = model->index(6, vd::ListProgramModel::CurrentColumn);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        if (auto* editor = grid->findChild<QLineEdit*>()) {
            editor->setText(QStringLiteral("2.75"));
            editor->setFocus();
        }
        settle(400);
        f.window->grab().save(out.filePath(QStringLiteral("program_editing_%1.png").arg(suffix)));
        grid->setFocus();  // ends the edit

        model->setCellText(4, vd::ListProgramModel::VoltageColumn, QStringLiteral("4.000"));
        f.window->findChild<QPushButton*>(QStringLiteral("ButtonProgramRun"))->click();
        settle(2700);
        f.window->grab().save(out.filePath(QStringLiteral("program_running_%1.png").arg(suffix)));
        page->run()->stop();
        model->setCellText(4, vd::ListProgramModel::VoltageColumn, QStringLiteral("150.000"));
        settle(200);
    }
    return 0;
}
