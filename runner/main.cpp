// voltdeck-run: auto-test schemes, identification and voltage sweeps without a window.
#include "DataFolder.h"
#include "Instance.h"
#include "InstanceLock.h"
#include "RecordDatabase.h"
#include "RunnerOptions.h"
#include "RunnerOutput.h"
#include "RunnerSession.h"
#include "RecordServerSettings.h"
#include "ServerProbe.h"
#include "ServerConnection.h"
#include "SettingsStore.h"
#include "TerminationSignals.h"
#include "TestSchemeFile.h"
#include "Translations.h"
#include "Waits.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

using namespace vd;

namespace {

class RunnerMain
{
    Q_DECLARE_TR_FUNCTIONS(vd::RunnerMain)

public:
    static QString missingSettingsText(const QString& path)
    {
        return tr("The settings file %1 does not exist or cannot be read.").arg(path);
    }
    static QString unsafeDatabaseText(const QString& name)
    {
        return tr("The scheme's database name \"%1\" cannot be used: choose another one with --db.").arg(name);
    }
    static QString noServerText()
    {
        return tr("The settings name no record server: set host, database and user in section [RecordServer] "
                  "(System Config, Record Server...).");
    }
};

int usageError(RunnerOutput& out, const QString& text)
{
    out.message(text + QLatin1Char('\n') + RunnerCommandLine::seeHelpText());
    return RunnerSession::CouldNotRun;
}

// --server-setup: the settings' server, whether or not records go there yet.
int setUpServer(const RunnerOptions& options, RunnerOutput& out)
{
    RecordServerConfig server = options.recordServer;
    if (!options.serverUser.isEmpty())
        server.user = options.serverUser;
    if (server.host.isEmpty() || server.database.isEmpty() || server.user.isEmpty()) {
        out.message(RunnerMain::noServerText());
        return RunnerSession::CouldNotRun;
    }
    const ServerSetUpResult result = setUpRecordServer(server);
    if (!result.ok) {
        out.message(result.message);
        return RunnerSession::CouldNotRun;
    }
    out.serverSetUp(QStringLiteral("%1:%2/%3").arg(server.host).arg(server.port).arg(server.database), result.version,
                    result.message);
    return RunnerSession::AllPassed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The program's own name: the same data folder (settings, records) as the window's.
    QCoreApplication::setApplicationName(QStringLiteral("voltdeck"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VOLTDECK_VERSION));
    // From the start: a signal that comes while the inputs are read waits in the pipe.
    TerminationSignals termination;

    const QStringList arguments = QCoreApplication::arguments();
    // The instance comes first: the settings, the record files and the spool follow it.
    bool instanceGiven = false;
    const QString instance = Instance::fromArguments(arguments, &instanceGiven);
    if (instanceGiven && Instance::isValidName(instance))
        Instance::setCurrent(instance);
    const QString namedSettings = RunnerCommandLine::settingsFile(arguments);
    SettingsStore settings(namedSettings.isEmpty() ? SettingsStore::defaultSettingsFilePath() : namedSettings);
    settings.ReadSysDecimalPara();
    Translations::apply(settings.GetSysLanguage());

    RunnerOptions options;
    QString text;
    const RunnerCommandLine::Result parsed = RunnerCommandLine::parse(arguments, &options, &text);
    RunnerOutput out(options.json);
    switch (parsed) {
    case RunnerCommandLine::Result::Help:
    case RunnerCommandLine::Result::Version:
        std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout);
        return 0;
    case RunnerCommandLine::Result::Error:
        return usageError(out, text);
    case RunnerCommandLine::Result::Run:
        break;
    }
    QString refusal;
    if (instanceGiven && !Instance::isValidName(instance, &refusal))
        return usageError(out, refusal);
    InstanceLock instanceLock;
    if (instanceGiven && !instanceLock.acquire(DataFolder::standard(), instance, &refusal)) {
        out.message(refusal);
        return RunnerSession::CouldNotRun;
    }
    if (!namedSettings.isEmpty() && !(QFileInfo(namedSettings).isFile() && QFileInfo(namedSettings).isReadable())) {
        out.message(RunnerMain::missingSettingsText(namedSettings));
        return RunnerSession::CouldNotRun;
    }
    settings.ReadSystemPara();
    options.recordServer = RecordServerSettings::read(settings.iniFile());
    if (!options.station.isEmpty())
        options.recordServer.station = options.station;
    if (options.mode == RunnerOptions::Mode::ServerSetup)
        return setUpServer(options, out);

    TestScheme scheme;
    if (options.mode == RunnerOptions::Mode::Scheme) {
        QString error;
        if (!TestSchemeFile::read(options.schemePath, &scheme, &error)) {
            out.message(error);
            return RunnerSession::CouldNotRun;
        }
        if (options.databaseName)
            scheme.databaseName = *options.databaseName;
        if (!RecordDatabase::isSafeName(scheme.databaseName)) {
            out.message(RunnerMain::unsafeDatabaseText(scheme.databaseName));
            return RunnerSession::CouldNotRun;
        }
    }

    int exitCode = 0;
    {
        RunnerSession session(options, scheme, &out);
        QObject::connect(&termination, &TerminationSignals::received, &session, &RunnerSession::interrupt);
        QObject::connect(
            &session, &RunnerSession::done, &app,
            [](int code) {
                // Every message-pumping wait of the link ends, then the loops unwind.
                AppClosing::set(true);
                QCoreApplication::exit(code);
            },
            Qt::QueuedConnection);
        const LinkConfig config = options.linkConfig(settings.system());
        QTimer::singleShot(0, &session, [&] { session.start(config, settings.system().CC_MAX); });
        exitCode = app.exec();
    }
    // An upload thread still stuck in a host lookup must not hold the exit or meet static
    // destructors: what it was sending stays in the spool.
    return exitPastAbandonedServerThreads(exitCode);
}
