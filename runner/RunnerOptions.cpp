#include "RunnerOptions.h"

#include "InstrumentFamily.h"

#include "PortAddress.h"

#include "RecordDatabase.h"
#include "SystemParaStru.h"

#include <QCommandLineParser>
#include <QLocale>
#include <cmath>

namespace vd {

namespace {
constexpr int kMostRepeats = 1000000;

// "12.5" or "12,5": a number typed on any keyboard; nothing else.
bool readNumber(QString text, double* value)
{
    bool ok = false;
    *value = QLocale::c().toDouble(text.replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    return ok && std::isfinite(*value);
}

bool readWhole(const QString& text, int lowest, int highest, int* value)
{
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (!ok || n < lowest || n > highest)
        return false;
    *value = int(n);
    return true;
}

std::optional<int> parityFromName(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("none"))
        return 0;
    if (n == QLatin1String("odd"))
        return 1;
    if (n == QLatin1String("even"))
        return 2;
    return std::nullopt;
}
} // namespace

LinkConfig RunnerOptions::linkConfig(const SystemParaStru& system) const
{
    LinkConfig config;
    config.port = LinkPortSettings{port.value_or(system.CommPort), baud.value_or(system.CommBaud),
                                   parity.value_or(system.CommParity)};
    config.CV_MAX = system.CV_MAX;
    config.family = family.value_or(system.InstrumentFamily);
    config.channel = channel;
    return config;
}

QStringList RunnerCommandLine::familyIds()
{
    QStringList ids;
    for (int i = 0; i < InstrumentFamilies::count(); ++i)
        ids.append(QString::fromLatin1(InstrumentFamilies::at(i).id));
    return ids;
}

QString RunnerCommandLine::programName()
{
    return QStringLiteral("voltdeck-run");
}

QString RunnerCommandLine::settingsFile(const QStringList& arguments)
{
    const QString option = QStringLiteral("--settings");
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--"))
            break;
        if (a == option && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (a.startsWith(option + QLatin1Char('=')))
            return a.mid(option.size() + 1);
    }
    return QString();
}

QString RunnerCommandLine::seeHelpText()
{
    return tr("Run \"%1 --help\" for the options.").arg(programName());
}

RunnerCommandLine::Result RunnerCommandLine::parse(const QStringList& arguments, RunnerOptions* options,
                                                   QString* text)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("Runs auto-test schemes (.Gng files) on the power supply without a window, and records them as the "
           "AutoTest page does.\n\n"
           "  %1 [options] SCHEME.Gng\n"
           "  %1 [options] --identify\n"
           "  %1 [options] --sweep BEGIN END STEP DELAY\n"
           "  %1 [--settings FILE] [--server-user USER] --server-setup\n\n"
           "Exit codes: 0 every step passed, 1 a step failed, 2 could not run (port, silent instrument, "
           "scheme, record file), 130 interrupted (nothing of the run under way is recorded).")
            .arg(programName()));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, tr("Shows this help."));
    const QCommandLineOption version(QStringLiteral("version"), tr("Shows the version."));
    const QCommandLineOption settings(QStringLiteral("settings"),
                                      tr("Settings file to use instead of the program's own syscfg.ini."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption instance(
        QStringLiteral("instance"),
        tr("Runs as instance NAME: its settings, records and spool in the instance's folder (the window's "
           "--instance NAME), refused while another program runs that instance."),
        QStringLiteral("NAME"));
    const QCommandLineOption port(QStringLiteral("port"), tr("Serial port, or tcp://HOST:PORT for an instrument on the network (overrides the settings)."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption family(
        QStringLiteral("family"),
        tr("Instrument family: auto (from the identification, the default) or one of %1 (overrides the settings).")
            .arg(familyIds().join(QStringLiteral(", "))),
        QStringLiteral("NAME"));
    const QCommandLineOption channel(QStringLiteral("channel"),
                                     tr("Channel of a multi-channel supply the run acts on (default 1)."),
                                     QStringLiteral("N"));
    const QCommandLineOption baud(QStringLiteral("baud"), tr("Baud rate (overrides the settings)."),
                                  QStringLiteral("N"));
    const QCommandLineOption parity(QStringLiteral("parity"), tr("Parity: none, odd or even (overrides the settings)."),
                                    QStringLiteral("none|odd|even"));
    const QCommandLineOption db(QStringLiteral("db"), tr("Record database name instead of the scheme's: DB/NAME.mdb."),
                                QStringLiteral("NAME"));
    const QCommandLineOption station(
        QStringLiteral("station"),
        tr("Test station name for records kept on the record server (default: the settings' station, else the host name)."),
        QStringLiteral("TEXT"));
    const QCommandLineOption repeat(QStringLiteral("repeat"),
                                    tr("Runs the scheme N times, each run recorded; stops at the first run that "
                                       "could not be recorded."),
                                    QStringLiteral("N"));
    const QCommandLineOption json(QStringLiteral("json"), tr("One JSON object per line on standard output."));
    const QCommandLineOption waitUpload(
        QStringLiteral("wait-upload"),
        tr("Seconds a run waits for the record server to have it before its summary says it waits in the spool "
           "(default 5, 0: no wait). The exit code stays the verdict's. Once a wait has run out, further runs of "
           "--repeat are not held up, except the last."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption output(QStringLiteral("output"),
                                    tr("Switches the instrument's output on or off before the scheme."),
                                    QStringLiteral("on|off"));
    const QCommandLineOption outputAfter(QStringLiteral("output-after"),
                                         tr("After the scheme: off switches the output off, keep leaves it (default)."),
                                         QStringLiteral("off|keep"));
    const QCommandLineOption identify(QStringLiteral("identify"),
                                      tr("Prints the instrument's identification, model, timing profile and maxima."));
    const QCommandLineOption sweep(QStringLiteral("sweep"),
                                   tr("Runs a voltage sweep: BEGIN, END and STEP in volts, DELAY in seconds."));
    const QCommandLineOption serverSetup(
        QStringLiteral("server-setup"),
        tr("Makes or upgrades the tables on the settings' record server (an account allowed to create tables is "
           "needed; stations only record) and prints the schema version."));
    const QCommandLineOption serverUser(QStringLiteral("server-user"),
                                        tr("With --server-setup: the account to set up with instead of the settings' user."),
                                        QStringLiteral("USER"));
    parser.addOptions({help, version, settings, instance, family, channel, port, baud, parity, db, station, repeat, json, waitUpload, output,
                       outputAfter, identify, sweep, serverSetup, serverUser});
    parser.addPositionalArgument(QStringLiteral("SCHEME.Gng"), tr("The auto-test scheme to run."));

    if (!parser.parse(arguments)) {
        *text = parser.errorText();
        return Result::Error;
    }
    if (parser.isSet(help)) {
        *text = parser.helpText();
        return Result::Help;
    }
    if (parser.isSet(version)) {
        *text = programName() + QLatin1Char(' ') + QCoreApplication::applicationVersion();
        return Result::Version;
    }

    RunnerOptions o;
    o.settingsFile = parser.value(settings);
    o.json = parser.isSet(json);
    o.station = parser.value(station);
    if (parser.isSet(port)) {
        o.port = parser.value(port).trimmed();
        if (o.port->isEmpty()) {
            *text = tr("--port wants the path of a serial port.");
            return Result::Error;
        }
        const PortAddress address = PortAddress::fromSetting(*o.port);
        if (address.kind == PortAddress::Kind::Invalid) {
            *text = address.error;
            return Result::Error;
        }
    }
    if (parser.isSet(family)) {
        const QString name = parser.value(family).trimmed();
        if (name.compare(InstrumentFamilies::automaticId(), Qt::CaseInsensitive) != 0 && !InstrumentFamilies::byId(name)) {
            *text = tr("--family wants auto or one of %1, not \"%2\".").arg(familyIds().join(QStringLiteral(", ")), name);
            return Result::Error;
        }
        o.family = name.toLower();
    }
    if (parser.isSet(channel)) {
        if (!readWhole(parser.value(channel), 1, 4, &o.channel)) {
            *text = tr("--channel wants a channel number from 1 to 4, not \"%1\".").arg(parser.value(channel));
            return Result::Error;
        }
    }
    if (parser.isSet(baud)) {
        int n = 0;
        if (!readWhole(parser.value(baud), 1, 4000000, &n)) {
            *text = tr("--baud wants a baud rate such as 9600, not \"%1\".").arg(parser.value(baud));
            return Result::Error;
        }
        o.baud = n;
    }
    if (parser.isSet(parity)) {
        o.parity = parityFromName(parser.value(parity));
        if (!o.parity) {
            *text = tr("--parity wants none, odd or even, not \"%1\".").arg(parser.value(parity));
            return Result::Error;
        }
    }
    if (parser.isSet(db)) {
        const QString name = RecordDatabase::normalizedName(parser.value(db));
        if (!RecordDatabase::isSafeName(name)) {
            *text = tr("The database name \"%1\" cannot be used: it must not hold path separators, \"..\" or "
                       "control characters.")
                        .arg(parser.value(db));
            return Result::Error;
        }
        o.databaseName = name;
    }
    if (parser.isSet(waitUpload)) {
        double seconds = 0;
        if (!readNumber(parser.value(waitUpload), &seconds) || seconds < 0 || seconds > 3600) {
            *text = tr("--wait-upload wants seconds from 0 to 3600, not \"%1\".").arg(parser.value(waitUpload));
            return Result::Error;
        }
        o.waitUploadMs = int(seconds * 1000);
    }
    if (parser.isSet(output)) {
        const QString v = parser.value(output).trimmed().toLower();
        if (v != QLatin1String("on") && v != QLatin1String("off")) {
            *text = tr("--output wants on or off, not \"%1\".").arg(parser.value(output));
            return Result::Error;
        }
        o.outputBefore = v == QLatin1String("on");
    }
    if (parser.isSet(outputAfter)) {
        const QString v = parser.value(outputAfter).trimmed().toLower();
        if (v != QLatin1String("off") && v != QLatin1String("keep")) {
            *text = tr("--output-after wants off or keep, not \"%1\".").arg(parser.value(outputAfter));
            return Result::Error;
        }
        o.outputOffAfter = v == QLatin1String("off");
    }
    if (parser.isSet(repeat) && !readWhole(parser.value(repeat), 1, kMostRepeats, &o.repeat)) {
        *text = tr("--repeat wants a number of runs from 1 to %1, not \"%2\".").arg(kMostRepeats).arg(parser.value(repeat));
        return Result::Error;
    }

    const QStringList positional = parser.positionalArguments();
    if (parser.isSet(serverUser) && !parser.isSet(serverSetup)) {
        *text = tr("--server-user applies to --server-setup only.");
        return Result::Error;
    }
    if (parser.isSet(serverSetup)) {
        for (const QCommandLineOption* other : {&identify, &sweep, &db, &repeat, &port, &baud, &parity, &station,
                                                &waitUpload, &output, &outputAfter}) {
            if (parser.isSet(*other)) {
                *text = tr("--server-setup cannot be used with --%1.").arg(other->names().constLast());
                return Result::Error;
            }
        }
        if (!positional.isEmpty()) {
            *text = tr("--server-setup takes no scheme.");
            return Result::Error;
        }
        o.mode = RunnerOptions::Mode::ServerSetup;
        o.serverUser = parser.value(serverUser).trimmed();
        *options = o;
        return Result::Run;
    }
    if (parser.isSet(identify) && parser.isSet(sweep)) {
        *text = tr("--identify and --sweep cannot be used together.");
        return Result::Error;
    }
    if (parser.isSet(identify) || parser.isSet(sweep)) {
        for (const QCommandLineOption* schemeOnly : {&db, &repeat, &waitUpload, &output, &outputAfter}) {
            if (parser.isSet(*schemeOnly)) {
                *text = tr("--%1 applies to a scheme run only.").arg(schemeOnly->names().constLast());
                return Result::Error;
            }
        }
    }
    if (parser.isSet(identify)) {
        if (!positional.isEmpty()) {
            *text = tr("--identify takes no scheme.");
            return Result::Error;
        }
        o.mode = RunnerOptions::Mode::Identify;
    } else if (parser.isSet(sweep)) {
        double values[4] = {};
        bool ok = positional.size() == 4;
        for (int i = 0; ok && i < 4; ++i)
            ok = readNumber(positional.at(i), &values[i]);
        if (!ok) {
            *text = tr("--sweep wants four numbers: BEGIN END STEP (volts) and DELAY (seconds).");
            return Result::Error;
        }
        o.mode = RunnerOptions::Mode::Sweep;
        o.sweep = VoltageSweep::Inputs{values[0], values[1], values[2], values[3]};
    } else {
        if (positional.size() != 1) {
            *text = positional.isEmpty() ? tr("No scheme given: name one .Gng file.")
                                         : tr("One scheme at a time: %1 were given.").arg(positional.size());
            return Result::Error;
        }
        o.schemePath = positional.first();
    }
    *options = o;
    return Result::Run;
}

} // namespace vd
