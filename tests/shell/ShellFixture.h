#pragma once
// A main window on a temporary settings folder, talking to the simulator on a
// real pseudo-terminal.
#include "IniFile.h"
#include "MainWindow.h"
#include "PtySimulator.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "Translations.h"
#include "Waits.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace vd::test {

// A control of the main window itself (not of its dialogs) by objectName.
template <typename T>
T* findControl(QWidget* window, const char* name)
{
    for (T* c : window->findChildren<T*>(QLatin1String(name)))
        if (c->window() == window)
            return c;
    return nullptr;
}

template <typename T>
T* findControl(QWidget* window, const QString& name)
{
    return findControl<T>(window, qPrintable(name));
}

struct ShellFixture
{
    QTemporaryDir dir;
    std::unique_ptr<PtySimulator> sim;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<MainWindow> window;

    QString iniPath() const { return dir.filePath(QStringLiteral("syscfg.ini")); }

    // The program talks to the simulator through a link in the test's own folder: after a
    // hang-up, a pty number freed by the simulator may be taken by another process's pty,
    // which the program must not open in its place.
    // overTcp: the instrument on its LAN port (loopback) instead, named by its tcp:// address.
    bool startSim(const QString& model = QStringLiteral("K3562"), bool overTcp = false)
    {
        sim = std::make_unique<PtySimulator>(model);
        if (overTcp) {
            sim->serveOverTcp();
            return sim->start();
        }
        return sim->start() && sim->makeLink(portPath());
    }
    QString portPath() const
    {
        if (sim && sim->servesTcp())
            return sim->devicePath();
        return dir.filePath(QStringLiteral("ttyPSU"));
    }

    // Writes the settings file, then builds the window exactly as the program does.
    void startWindow(const QList<QPair<QString, QString>>& systemKeys = {})
    {
        AppClosing::set(false);
        IniFile ini(iniPath());
        ini.writeString(SettingsKeys::SystemPara, SettingsKeys::CommPort, sim ? portPath() : QStringLiteral("/nonexistent/port"));
        ini.writeString(SettingsKeys::SystemPara, SettingsKeys::AutoDetectLanguage, QStringLiteral("0"));
        ini.writeString(SettingsKeys::SystemPara, SettingsKeys::ManualLanguage, QStringLiteral("1"));
        for (const auto& kv : systemKeys)
            ini.writeString(SettingsKeys::SystemPara, kv.first, kv.second);
        settings = std::make_unique<SettingsStore>(iniPath());
        window = std::make_unique<MainWindow>(settings.get());
        window->resize(1014, 704);
        window->show();
    }

    // A window whose instrument never answers: the port opens, nothing identifies.
    bool startWithSilentInstrument()
    {
        if (!startSim())
            return false;
        sim->setFault(SimFault::Silent, true);
        startWindow();
        return true;
    }

    ~ShellFixture()
    {
        if (window)
            window->close();
        window.reset();
        AppClosing::set(false);
    }
};

// Closes every message box that appears while it lives and keeps their texts.
// It polls from a timer, so it also runs inside the box's own event loop.
class MessageBoxCloser : public QObject
{
public:
    MessageBoxCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    texts.append(box->text());
                    box->done(QMessageBox::Ok);
                }
            }
        });
        m_timer.start(20);
    }
    QStringList texts;

private:
    QTimer m_timer;
};

} // namespace vd::test
