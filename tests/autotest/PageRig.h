#pragma once
// The auto-test page in a window of its own, on the real link against the simulator, with a
// record folder of its own. Message boxes are answered and remembered.
#include "AutoTestPage.h"
#include "AutoTestRig.h"
#include "TestGridModel.h"
#include "TestGridView.h"
#include "TestRunPanel.h"
#include "TestSetPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QStringList>
#include <QDoubleSpinBox>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

namespace vd {

// Answers every message box while it lives, keeping texts and icons. It polls from a timer,
// so it also runs inside a box's own event loop.
class BoxWatcher : public QObject
{
public:
    BoxWatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    texts.append(box->text());
                    icons.append(box->icon());
                    box->done(QMessageBox::Ok);
                }
            }
        });
        m_timer.start(20);
    }
    QStringList texts;
    QList<QMessageBox::Icon> icons;

private:
    QTimer m_timer;
};

struct PageRig
{
    PageRig()
        : link(QStringLiteral("K3562"))
        , path(link.commands, 30.0, 5.0)
        , page(&window, &link.engine, &link.state, &link.poller, &path)
    {
        window.setWindowTitle(QStringLiteral("Power Monitor Software"));
        window.resize(600, 560);
        page.setPanel()->setGeometry(0, 0, 300, 390);
        page.runPanel()->setGeometry(300, 0, 300, 130);
        page.setRecordDatabase(folder.db);
        page.SetListTestVoltageCurrentMAXPara(30.0, 5.0);
        QObject::connect(&page, &AutoTestPage::lockChanged, [this](AutoTestPage::Lock l) { locks.append(l); });
        QObject::connect(&page, &AutoTestPage::gaugeChanged, [this](bool visible, double f) {
            gauge.append(visible ? f : -1.0);
        });
        window.show();
    }

    bool connect()
    {
        if (!connectAndPoll(link))
            return false;
        link.commands.SendPowerSetOutputState(true);
        return true;
    }

    template <typename T = QWidget>
    T* control(const char* name) const
    {
        return window.findChild<T*>(QLatin1String(name));
    }
    TestGridModel* model() const { return page.setPanel()->model(); }
    TestGridView* grid() const { return page.setPanel()->grid(); }
    QString cell(int step, int column) const { return model()->step(step - 1).cell(column); }

    // Makes the scheme steps 1..n, every column as given.
    void setSteps(const QVector<TestStep>& steps)
    {
        window.findChild<QComboBox*>(QStringLiteral("bsComboBoxTestStepTotal"))->setCurrentIndex(int(steps.size()) - 1);
        for (int row = 0; row < steps.size(); ++row)
            for (int c = 1; c <= TestStep::ColumnCount; ++c)
                model()->setCell(row, c, steps[row].cell(c));
    }

    bool idle() const { return page.testRun()->mode() == AutoTestRun::Mode::Idle; }
    bool waitIdle(int timeoutMs) const
    {
        return QTest::qWaitFor([this] { return idle() && !locks.isEmpty() && locks.last() == AutoTestPage::Lock::None; },
                               timeoutMs);
    }
    QString dbFile(const QString& name = QStringLiteral("GoNG")) const { return folder.file(name + QStringLiteral(".mdb")); }

    LinkRig link;
    DirectSetPointPath path;
    records_test::Folder folder;
    QWidget window;
    AutoTestPage page;
    QList<AutoTestPage::Lock> locks;
    QList<double> gauge;  // -1: hidden
};

// Helpers shared by the page suites.
QStringList column(const PageRig& rig, int c)
{
    QStringList out;
    for (int s = 1; s <= rig.model()->stepCount(); ++s)
        out.append(rig.cell(s, c));
    return out;
}

void selectTotal(PageRig& rig, int steps)
{
    rig.control<QComboBox>("bsComboBoxTestStepTotal")->setCurrentIndex(steps - 1);
}

void setRange(PageRig& rig, int from, int to)
{
    rig.control<QComboBox>("bsComboBoxTestStepFrom")->setCurrentIndex(from - 1);
    rig.control<QComboBox>("bsComboBoxTestStepTo")->setCurrentIndex(to - 1);
}

void setInput(PageRig& rig, const char* name, double value)
{
    rig.control<QDoubleSpinBox>(name)->setValue(value);
}

// Four steps, every column distinct.
QVector<TestStep> fourSteps()
{
    QVector<TestStep> steps;
    for (int n = 1; n <= 4; ++n) {
        TestStep s;
        for (int c = 1; c <= 8; ++c)
            s.cell(c) = QStringLiteral("%1.%2").arg(n).arg(c);
        steps.append(s);
    }
    return steps;
}

} // namespace vd
