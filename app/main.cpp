#include "DataFolder.h"
#include "IniFile.h"
#include "Instance.h"
#include "InstanceLock.h"
#include "MainWindow.h"
#include "SaveLoop.h"
#include "ServerConnection.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "Translations.h"
#include "VoltdeckApplication.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

namespace {
// `--set-port PORT`: stores the port in the settings file and exits, without
// a display (the demo script points the program at the simulator this way).
int storePort(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int i = args.indexOf(QStringLiteral("--set-port"));
    if (i < 0 || i + 1 >= args.size())
        return 2;
    vd::IniFile ini(vd::SettingsStore::defaultSettingsFilePath());
    return ini.writeString(vd::SettingsKeys::SystemPara, vd::SettingsKeys::CommPort, args.at(i + 1)) ? 0 : 1;
}

// `--save-loop DIR`: the crash-safety test's hook (see SaveLoop); no window.
int saveLoop(int argc, char** argv, int index)
{
    QCoreApplication app(argc, argv);
    if (index + 1 >= argc)
        return 2;
    return vd::SaveLoop::run(QString::fromLocal8Bit(argv[index + 1]));
}
// --instance NAME, taken before any file is opened: every path below follows it.
bool chooseInstance(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    bool given = false;
    const QString name = vd::Instance::fromArguments(arguments, &given);
    if (!given)
        return true;
    QString reason;
    if (!vd::Instance::isValidName(name, &reason)) {
        QCoreApplication app(argc, argv);
        std::fputs((reason + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        return false;
    }
    vd::Instance::setCurrent(name);
    return true;
}

// A second window on a running instance: told at once on standard error, and in a box
// when somebody is at a screen to read it.
int refuseSecondStart(const QString& message)
{
    std::fputs((message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        QMessageBox::warning(nullptr, QStringLiteral("VoltDeck"), message);
    return 3;
}
} // namespace

int main(int argc, char** argv)
{
    if (!chooseInstance(argc, argv))
        return 2;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--set-port") == 0)
            return storePort(argc, argv);
        if (qstrcmp(argv[i], "--save-loop") == 0)
            return saveLoop(argc, argv, i);
    }
    vd::VoltdeckApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("voltdeck"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VOLTDECK_VERSION));

    // Developer conveniences for the demo script; the operator never needs them.
    QCommandLineParser parser;
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Save a picture of the main window to FILE."), QStringLiteral("FILE"));
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"), QStringLiteral("Close the main window after MS milliseconds."), QStringLiteral("MS"));
    const QCommandLineOption windowSize(QStringLiteral("window-size"), QStringLiteral("Open the main window at WxH instead of maximised."), QStringLiteral("WxH"));
    const QCommandLineOption instance(QStringLiteral("instance"),
                                      QStringLiteral("Run as instance NAME, with its own settings and files."),
                                      QStringLiteral("NAME"));
    parser.addOptions({instance, screenshot, quitAfter, windowSize});
    parser.addHelpOption();
    parser.process(app);

    vd::InstanceLock instanceLock;
    if (!vd::Instance::current().isEmpty()) {
        // The refusal in the operator's language: the instance's settings name it.
        vd::SettingsStore languageOnly(vd::SettingsStore::defaultSettingsFilePath());
        languageOnly.ReadSysDecimalPara();
        vd::Translations::apply(languageOnly.GetSysLanguage());
        QString refusal;
        if (!instanceLock.acquire(vd::DataFolder::standard(), vd::Instance::current(), &refusal))
            return refuseSecondStart(refusal);
    }

    int exitCode = 0;
    {
        vd::SettingsStore settings(vd::SettingsStore::defaultSettingsFilePath());
        vd::MainWindow window(&settings);
        app.closeOnTerminationSignals(&window);
        window.showStartUp();
        if (parser.isSet(windowSize)) {
            const QStringList wh = parser.value(windowSize).split(QLatin1Char('x'));
            if (wh.size() == 2) {
                window.showNormal();
                window.resize(wh.at(0).toInt(), wh.at(1).toInt());
            }
        }

        if (parser.isSet(quitAfter) || parser.isSet(screenshot)) {
            const int ms = parser.isSet(quitAfter) ? parser.value(quitAfter).toInt() : 5000;
            const QString file = parser.value(screenshot);
            QTimer::singleShot(ms, &window, [&window, file] {
                if (!file.isEmpty())
                    window.grab().save(file);
                window.close();
            });
        }
        exitCode = app.exec();
    }
    // An upload thread still stuck in a host lookup must not hold the exit or meet static
    // destructors: what it was sending stays in the spool.
    return vd::exitPastAbandonedServerThreads(exitCode);
}
