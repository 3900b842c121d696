// psu-sim: the simulated power supply on a pseudo-terminal (or, with --tcp, on a raw SCPI
// socket), for running the application without hardware. Prints the device path as its first line, then serves until SIGINT/SIGTERM.

#include "PtySimulator.h"
#include "SimConsole.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace vd;

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

QByteArray printable(const QByteArray& line)
{
    QByteArray out;
    for (char c : line) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r')
            out += "\\r";
        else if (u < 0x20 || u >= 0x7f)
            out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

// "5025", "0.0.0.0:5025", "localhost:5025", "[::1]:5025".
bool parseListenAddress(const QString& text, QHostAddress* host, quint16* port)
{
    QString hostText = QStringLiteral("127.0.0.1");
    QString portText = text.trimmed();
    if (portText.startsWith(QLatin1Char('['))) {
        const int close = portText.indexOf(QStringLiteral("]:"));
        if (close < 0)
            return false;
        hostText = portText.mid(1, close - 1);
        portText = portText.mid(close + 2);
    } else if (portText.contains(QLatin1Char(':'))) {
        hostText = portText.section(QLatin1Char(':'), 0, 0);
        portText = portText.section(QLatin1Char(':'), 1);
    }
    if (hostText == QLatin1String("localhost"))
        hostText = QStringLiteral("127.0.0.1");
    bool ok = false;
    const uint value = portText.toUInt(&ok);
    if (!ok || value > 65535 || !host->setAddress(hostText))
        return false;
    *port = quint16(value);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("psu-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated programmable DC power supply on a pseudo-terminal.\n"
        "Plays its own instrument (korvel) or, with --family and --model, another make's supply\n"
        "in that make's command language (Korad: commands end when the line falls quiet).\n"
        "Commands on standard input: fault <name|all> <on|off>, garbage <bytes|digit>,\n"
        "number-form <form>, baud <n>, parity <none|odd|even>, paced <on|off>, delay <ms>,\n"
        "load <ohms>, dvm <volts>, area <n>, repartition <ms>, idn [text], hangup, restart."));
    parser.addHelpOption();
    const QCommandLineOption familyOption(
        QStringLiteral("family"),
        QStringLiteral("Make to play (default korvel): %1.").arg(SimInstrument::families().join(QStringLiteral(", "))),
        QStringLiteral("name"), SimFamily::Korvel);
    const QCommandLineOption modelOption(QStringLiteral("model"),
                                         QStringLiteral("Model to play (default K3562; for other families their first "
                                                        "model; an unknown one is refused with the family's list)."),
                                         QStringLiteral("model"));
    const QCommandLineOption standardOption(QStringLiteral("standard"),
                                            QStringLiteral("Identify as a standard-profile instrument."));
    const QCommandLineOption linkOption(QStringLiteral("link"), QStringLiteral("Symlink to the device, e.g. /tmp/voltdeck-psu."),
                                        QStringLiteral("path"));
    const QCommandLineOption logOption(QStringLiteral("log"), QStringLiteral("Log every received line to stderr."));
    const QCommandLineOption faultOption(QStringLiteral("fault"),
                                         QStringLiteral("Fault to inject: silent, garbage, split, crlf, slow, overlong, babble, dropafterset (repeatable)."),
                                         QStringLiteral("name"));
    const QCommandLineOption delayOption(QStringLiteral("delay"), QStringLiteral("Reply delay in milliseconds."),
                                         QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption loadOption(QStringLiteral("load"), QStringLiteral("Load resistance in ohms (default 10)."),
                                        QStringLiteral("ohms"), QStringLiteral("10"));
    const QCommandLineOption commandOption(QStringLiteral("command"),
                                           QStringLiteral("Command applied at start, e.g. \"OUTP 1\" (repeatable)."),
                                           QStringLiteral("line"));
    const QCommandLineOption hangUpOption(QStringLiteral("hangup-after"),
                                          QStringLiteral("Hang up (the port disappears) this many milliseconds after start; "
                                                         "\"restart\" on standard input brings it back."),
                                          QStringLiteral("ms"));
    const QCommandLineOption baudOption(QStringLiteral("baud"), QStringLiteral("Own baud rate (default 9600)."),
                                        QStringLiteral("n"), QStringLiteral("9600"));
    const QCommandLineOption parityOption(QStringLiteral("parity"), QStringLiteral("Own parity: none, odd, even (default none)."),
                                          QStringLiteral("parity"), QStringLiteral("none"));
    const QCommandLineOption unpacedOption(QStringLiteral("unpaced"),
                                           QStringLiteral("Pass bytes at once instead of at the line rate."));
    const QCommandLineOption formOption(QStringLiteral("number-form"),
                                        QStringLiteral("Number answers: plain, sign, exponent, unit, current5 (default plain)."),
                                        QStringLiteral("form"), QStringLiteral("plain"));
    const QCommandLineOption garbageOption(QStringLiteral("garbage-mode"),
                                           QStringLiteral("What the garbage fault does: bytes (random bytes) or digit "
                                                          "(one bad digit); default bytes."),
                                           QStringLiteral("mode"), QStringLiteral("bytes"));
    const QCommandLineOption repartitionOption(QStringLiteral("repartition-ms"),
                                               QStringLiteral("Time \"LIST:AREA n\" takes (default 450)."),
                                               QStringLiteral("ms"), QStringLiteral("450"));
    const QCommandLineOption tcpOption(QStringLiteral("tcp"),
                                       QStringLiteral("Serve on a TCP socket instead of a pseudo-terminal, e.g. 5025, "
                                                      "0.0.0.0:5025 or [::1]:5025 (host default 127.0.0.1). One client "
                                                      "at a time; line settings and pacing do not apply."),
                                       QStringLiteral("[host:]port"));
    const QCommandLineOption waitOption(QStringLiteral("tcp-clients-wait"),
                                        QStringLiteral("With --tcp: a second client waits for the first to leave "
                                                       "instead of being refused."));
    parser.addOptions({tcpOption, waitOption, familyOption, modelOption, standardOption, linkOption, logOption, faultOption, delayOption, loadOption,
                       commandOption, hangUpOption, baudOption, parityOption, unpacedOption, formOption,
                       garbageOption, repartitionOption});
    parser.process(app);

    const QString family = parser.value(familyOption).trimmed().toLower();
    if (!SimInstrument::families().contains(family)) {
        std::fprintf(stderr, "psu-sim: unknown family '%s'; choose one of: %s\n", qPrintable(family),
                     qPrintable(SimInstrument::families().join(QStringLiteral(", "))));
        return 2;
    }
    const bool korvel = family == SimFamily::Korvel;
    const QString model = parser.isSet(modelOption) ? parser.value(modelOption).trimmed()
                          : korvel                 ? QStringLiteral("K3562")
                                                   : QString();
    PtySimulator sim(korvel ? model : QStringLiteral("K3562"), parser.isSet(standardOption));
    // The korvel instrument plays any model name it is given, as it always has.
    if (!korvel && !sim.setFamily(family, model)) {
        std::fprintf(stderr, "psu-sim: family %s has no model '%s'; choose one of: %s\n", qPrintable(family),
                     qPrintable(model), qPrintable(SimInstrument::familyModels(family).join(QStringLiteral(", "))));
        return 2;
    }
    if (parser.isSet(tcpOption)) {
        QHostAddress host;
        quint16 port = 0;
        if (!parseListenAddress(parser.value(tcpOption), &host, &port)) {
            std::fprintf(stderr, "psu-sim: bad --tcp '%s' (expected [host:]port)\n", qPrintable(parser.value(tcpOption)));
            return 2;
        }
        sim.serveOverTcp(host, port);
        sim.setLaterClientsWait(parser.isSet(waitOption));
    }
    for (const QString& names : parser.values(faultOption)) {
        for (const QString& name : names.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            SimFault fault;
            if (!simFaultFromName(name.trimmed(), &fault)) {
                std::fprintf(stderr, "psu-sim: unknown fault '%s'\n", qPrintable(name));
                return 2;
            }
            sim.setFault(fault, true);
        }
    }
    bool ok = false;
    const int delay = parser.value(delayOption).toInt(&ok);
    if (!ok || delay < 0) {
        std::fprintf(stderr, "psu-sim: bad --delay '%s'\n", qPrintable(parser.value(delayOption)));
        return 2;
    }
    sim.setReplyDelayMs(delay);
    int hangUpAfter = -1;
    if (parser.isSet(hangUpOption)) {
        hangUpAfter = parser.value(hangUpOption).toInt(&ok);
        if (!ok || hangUpAfter < 0) {
            std::fprintf(stderr, "psu-sim: bad --hangup-after '%s'\n", qPrintable(parser.value(hangUpOption)));
            return 2;
        }
    }
    const double load = parser.value(loadOption).toDouble(&ok);
    if (!ok) {
        std::fprintf(stderr, "psu-sim: bad --load '%s'\n", qPrintable(parser.value(loadOption)));
        return 2;
    }
    sim.instrument().setLoadOhms(load);

    const int baud = parser.value(baudOption).toInt(&ok);
    if (!ok || baud < 50 || baud > 4000000) {
        std::fprintf(stderr, "psu-sim: bad --baud '%s'\n", qPrintable(parser.value(baudOption)));
        return 2;
    }
    SimLineSettings line;
    line.baud = baud;
    if (!simParityFromName(parser.value(parityOption), &line.parity)) {
        std::fprintf(stderr, "psu-sim: bad --parity '%s'\n", qPrintable(parser.value(parityOption)));
        return 2;
    }
    sim.setLineSettings(line);
    sim.setPaced(!parser.isSet(unpacedOption));
    SimNumberForm form;
    if (!simNumberFormFromName(parser.value(formOption), &form)) {
        std::fprintf(stderr, "psu-sim: bad --number-form '%s'\n", qPrintable(parser.value(formOption)));
        return 2;
    }
    sim.instrument().setNumberForm(form);
    SimGarbageMode garbageMode;
    if (!simGarbageModeFromName(parser.value(garbageOption), &garbageMode)) {
        std::fprintf(stderr, "psu-sim: bad --garbage-mode '%s'\n", qPrintable(parser.value(garbageOption)));
        return 2;
    }
    sim.setGarbageMode(garbageMode);
    const int repartitionMs = parser.value(repartitionOption).toInt(&ok);
    if (!ok || repartitionMs < 0) {
        std::fprintf(stderr, "psu-sim: bad --repartition-ms '%s'\n", qPrintable(parser.value(repartitionOption)));
        return 2;
    }
    sim.instrument().setRepartitionMs(repartitionMs);
    for (const QString& line : parser.values(commandOption))
        sim.instrument().handleLine(line.toUtf8());

    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "psu-sim: %s\n", qPrintable(error));
        return 1;
    }
    if (sim.servesTcp() && parser.isSet(linkOption)) {
        std::fprintf(stderr, "psu-sim: --link applies to a pseudo-terminal, not to --tcp\n");
        return 2;
    }
    if (parser.isSet(linkOption) && !sim.makeLink(parser.value(linkOption))) {
        std::fprintf(stderr, "psu-sim: cannot create link %s\n", qPrintable(parser.value(linkOption)));
        return 1;
    }
    std::printf("%s\n", qPrintable(sim.devicePath()));
    std::fflush(stdout);
    if (hangUpAfter >= 0) {
        QTimer::singleShot(hangUpAfter, &sim, [&sim] {
            sim.hangUp();
            std::fprintf(stderr, "psu-sim: hung up\n");
        });
    }

    // The first thing to check when nothing works: the program's line against ours.
    QObject::connect(&sim, &PtySimulator::programLineChanged, &app, [&sim](const QString& line, bool mismatched) {
        if (mismatched)
            std::fprintf(stderr, "psu-sim: program at %s, instrument at %s: the line is garbled\n", qPrintable(line),
                         qPrintable(describe(sim.lineSettings())));
        else
            std::fprintf(stderr, "psu-sim: program at %s\n", qPrintable(line));
    });

    QObject::connect(&sim, &PtySimulator::networkClientChanged, &app, [](bool connected, const QString& peer) {
        if (connected)
            std::fprintf(stderr, "psu-sim: client %s connected\n", qPrintable(peer));
        else
            std::fprintf(stderr, "psu-sim: client disconnected\n");
    });
    QObject::connect(&sim, &PtySimulator::networkClientRefused, &app, [](const QString& peer) {
        std::fprintf(stderr, "psu-sim: refused a second client from %s: one client at a time\n", qPrintable(peer));
    });

    if (parser.isSet(logOption)) {
        QObject::connect(&sim, &PtySimulator::lineReceived, &app, [](const QByteArray& line, qint64 usecs) {
            std::fprintf(stderr, "[%12.6f] %s\n", double(usecs) / 1e6, printable(line).constData());
        });
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
        std::perror("psu-sim: socketpair");
        return 1;
    }
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    QSocketNotifier stdinNotifier(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray stdinBuffer;
    QObject::connect(&stdinNotifier, &QSocketNotifier::activated, &app, [&] {
        char block[512];
        const ssize_t n = ::read(STDIN_FILENO, block, sizeof block);
        if (n <= 0) {
            // End of input (e.g. started with </dev/null): keep serving, stop listening.
            stdinNotifier.setEnabled(false);
            return;
        }
        stdinBuffer.append(block, int(n));
        int lf;
        while ((lf = stdinBuffer.indexOf('\n')) >= 0) {
            const QString command = QString::fromLocal8Bit(stdinBuffer.left(lf)).trimmed();
            stdinBuffer.remove(0, lf + 1);
            if (command.isEmpty())
                continue;
            QString message;
            const bool done = runSimCommand(sim, command, &message);
            std::fprintf(stderr, "psu-sim: %s%s\n", done ? "" : "error: ", qPrintable(message));
        }
    });

    const int rc = app.exec();
    sim.stop();
    return rc;
}
