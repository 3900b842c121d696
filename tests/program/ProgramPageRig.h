#pragma once
// The Program page as the window builds it, on its own: the link objects exist but no port is
// open, and the settings live in a temporary folder.
#include "InstrumentState.h"
#include "LinkEngine.h"
#include "ListProgramModel.h"
#include "Poller.h"
#include "PowerCommands.h"
#include "ProgramEditorPanel.h"
#include "ProgramPage.h"
#include "ProgramRunPanel.h"
#include "SequenceRig.h"
#include "SettingsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace vd::test {

struct ProgramPageRig
{
    ProgramPageRig()
        : commands(&engine)
        , poller(&engine, &commands, &state)
        , path(commands, 30.0, 5.0)
    {
        window.resize(600, 900);
        page = new ProgramPage(&window, &engine, &commands, &poller, &state, &path);
        page->editorPanel()->setGeometry(0, 0, 300, 600);
        page->runPanel()->setGeometry(0, 600, 300, 200);
    }

    template <typename T = QWidget>
    T* control(const char* name) const
    {
        return window.findChild<T*>(QLatin1String(name));
    }
    QComboBox* combo(const char* name) const { return control<QComboBox>(name); }
    static QStringList items(const QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }

    QString iniPath() const { return dir.filePath(QStringLiteral("syscfg.ini")); }

    QTemporaryDir dir;
    QWidget window;
    LinkEngine engine;
    InstrumentState state;
    PowerCommands commands;
    Poller poller;
    DirectSetPointPath path;
    ProgramPage* page = nullptr;
};

// Answers every message box that comes up, in order, and keeps what each said; `onShown` runs
// while the box is up (to look at the window behind it).
class BoxAnswerer : public QObject
{
public:
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers = {}) : m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible() || box->property("answered").toBool())
                    continue;
                box->setProperty("answered", true);
                texts.append(box->text());
                icons.append(box->icon());
                if (onShown)
                    onShown();
                const QMessageBox::StandardButton answer = m_answers.isEmpty() ? QMessageBox::Ok : m_answers.takeFirst();
                QAbstractButton* button = box->button(answer);
                if (!button)
                    button = box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok) : box->button(QMessageBox::No);
                button->click();
            }
        });
        m_timer.start(20);
    }
    QStringList texts;
    QList<QMessageBox::Icon> icons;
    std::function<void()> onShown;

private:
    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_timer;
};

} // namespace vd::test
