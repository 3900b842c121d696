#pragma once

#include "LinkSetup.h"
#include "RecordServerConfig.h"
#include "VoltageSweep.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <optional>

namespace vd {

struct SystemParaStru;

// What the command line asks for.
struct RunnerOptions
{
    enum class Mode { Scheme, Identify, Sweep, ServerSetup };

    Mode mode = Mode::Scheme;
    QString settingsFile;  // empty: the program's own syscfg.ini
    std::optional<QString> port;
    std::optional<int> baud;
    std::optional<int> parity;  // 0 none, 1 odd, 2 even
    std::optional<QString> family;  // --family: "auto" or a family's id
    int channel = 1;                // --channel
    std::optional<QString> databaseName;
    QString station;  // overrides the record server's station name
    QString serverUser;  // --server-setup: the account that may create tables (else the settings' user)
    RecordServerConfig recordServer;  // the settings' [RecordServer]; off: local record files
    int repeat = 1;
    int waitUploadMs = 5000;  // how long a run's summary waits for the record server to have it
    std::optional<bool> outputBefore;  // --output on|off: switched before the scheme
    bool outputOffAfter = false;       // --output-after off
    bool json = false;
    QString schemePath;
    VoltageSweep::Inputs sweep;

    // The port and line of the settings with the command line's overrides; nothing is written
    // back to the settings file.
    LinkConfig linkConfig(const SystemParaStru& system) const;
};

// The command line: `voltdeck-run [options] SCHEME.Gng`, `--identify` or `--sweep B E S D`.
class RunnerCommandLine
{
    Q_DECLARE_TR_FUNCTIONS(vd::RunnerCommandLine)

public:
    enum class Result { Run, Help, Version, Error };

    // The file after --settings, looked up before anything else: its language is the one every
    // later message (a bad option's too) is written in. Empty without --settings.
    static QString settingsFile(const QStringList& arguments);

    // On Help and Version *text is what to print; on Error, what was wrong.
    static Result parse(const QStringList& arguments, RunnerOptions* options, QString* text);

    static QString seeHelpText();
    // The name messages start with; the application's own name stays the program's, so both
    // find the same data folder.
    static QStringList familyIds();
    static QString programName();
};

} // namespace vd
