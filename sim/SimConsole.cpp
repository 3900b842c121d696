#include "SimConsole.h"

#include "PtySimulator.h"

#include <QStringList>

namespace vd {

namespace {

bool parseOnOff(const QString& word, bool* on)
{
    if (word == QLatin1String("on") || word == QLatin1String("1")) {
        *on = true;
        return true;
    }
    if (word == QLatin1String("off") || word == QLatin1String("0")) {
        *on = false;
        return true;
    }
    return false;
}

bool fail(QString* message, const QString& text)
{
    if (message)
        *message = text;
    return false;
}

bool done(QString* message, const QString& text)
{
    if (message)
        *message = text;
    return true;
}

} // namespace

bool runSimCommand(PtySimulator& sim, const QString& line, QString* message)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return fail(message, QStringLiteral("empty command"));
    const QString command = words.first().toLower();
    const QString arg = words.value(1);

    if (command == QLatin1String("fault")) {
        bool on = false;
        if (words.size() != 3 || !parseOnOff(words.at(2).toLower(), &on))
            return fail(message, QStringLiteral("usage: fault <name|all> <on|off>"));
        if (arg.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
            for (int i = 0; i < SimFaultCount; ++i)
                sim.setFault(static_cast<SimFault>(i), on);
            return done(message, QStringLiteral("all faults %1").arg(on ? QStringLiteral("on") : QStringLiteral("off")));
        }
        SimFault fault;
        if (!simFaultFromName(arg, &fault))
            return fail(message, QStringLiteral("unknown fault: %1").arg(arg));
        sim.setFault(fault, on);
        return done(message, QStringLiteral("fault %1 %2").arg(simFaultName(fault), on ? QStringLiteral("on") : QStringLiteral("off")));
    }
    if (command == QLatin1String("hangup")) {
        sim.hangUp();
        return done(message, QStringLiteral("hung up"));
    }
    if (command == QLatin1String("restart")) {
        QString error;
        if (!sim.restart(&error))
            return fail(message, error);
        return done(message, sim.devicePath());
    }
    if (command == QLatin1String("idn")) {
        const QString text = line.simplified().section(QLatin1Char(' '), 1);
        sim.withInstrument([&text](SimInstrument& instrument) { instrument.setIdentificationOverride(text.toLatin1()); });
        return done(message, QStringLiteral("identification set"));
    }

    if (command == QLatin1String("garbage")) {
        SimGarbageMode mode;
        if (words.size() != 2 || !simGarbageModeFromName(arg, &mode))
            return fail(message, QStringLiteral("usage: garbage <bytes|digit>"));
        sim.setGarbageMode(mode);
        return done(message, QStringLiteral("garbage %1").arg(simGarbageModeName(mode)));
    }
    if (command == QLatin1String("number-form")) {
        SimNumberForm form;
        if (words.size() != 2 || !simNumberFormFromName(arg, &form))
            return fail(message, QStringLiteral("usage: number-form <plain|sign|exponent|unit|current5>"));
        sim.withInstrument([form](SimInstrument& instrument) { instrument.setNumberForm(form); });
        return done(message, QStringLiteral("number form %1").arg(simNumberFormName(form)));
    }
    if (command == QLatin1String("parity")) {
        if (sim.servesTcp())
            return fail(message, QStringLiteral("line settings mean nothing over TCP"));
        SimParity parity;
        if (words.size() != 2 || !simParityFromName(arg, &parity))
            return fail(message, QStringLiteral("usage: parity <none|odd|even>"));
        sim.setParity(parity);
        return done(message, QStringLiteral("line %1").arg(describe(sim.lineSettings())));
    }
    if (command == QLatin1String("paced")) {
        if (sim.servesTcp())
            return fail(message, QStringLiteral("line settings mean nothing over TCP"));
        bool on = false;
        if (words.size() != 2 || !parseOnOff(arg.toLower(), &on))
            return fail(message, QStringLiteral("usage: paced <on|off>"));
        sim.setPaced(on);
        return done(message, on ? QStringLiteral("paced at the line rate") : QStringLiteral("unpaced"));
    }

    bool ok = false;
    const double value = arg.toDouble(&ok);
    if (words.size() != 2 || !ok)
        return fail(message, QStringLiteral("unknown command: %1").arg(line.trimmed()));
    if (command == QLatin1String("delay")) {
        sim.setReplyDelayMs(int(value));
        return done(message, QStringLiteral("reply delay %1 ms").arg(sim.replyDelayMs()));
    }
    if (command == QLatin1String("load")) {
        sim.withInstrument([value](SimInstrument& instrument) { instrument.setLoadOhms(value); });
        return done(message, QStringLiteral("load %1 ohms").arg(value));
    }
    if (command == QLatin1String("dvm")) {
        sim.withInstrument([value](SimInstrument& instrument) { instrument.setDvmInput(value); });
        return done(message, QStringLiteral("dvm %1 V").arg(value));
    }
    if (command == QLatin1String("baud")) {
        if (sim.servesTcp())
            return fail(message, QStringLiteral("line settings mean nothing over TCP"));
        if (value < 50 || value > 4000000 || value != int(value))
            return fail(message, QStringLiteral("baud rate out of range: %1").arg(arg));
        sim.setBaud(int(value));
        return done(message, QStringLiteral("line %1").arg(describe(sim.lineSettings())));
    }
    if (command == QLatin1String("repartition")) {
        if (value < 0)
            return fail(message, QStringLiteral("repartition time must not be negative"));
        sim.withInstrument([value](SimInstrument& instrument) { instrument.setRepartitionMs(int(value)); });
        return done(message, QStringLiteral("repartition takes %1 ms").arg(int(value)));
    }
    if (command == QLatin1String("area")) {
        sim.withInstrument([value](SimInstrument& instrument) { instrument.setListAreaReply(int(value)); });
        return done(message, QStringLiteral("LIST:AREA? answers %1").arg(int(value)));
    }
    return fail(message, QStringLiteral("unknown command: %1").arg(line.trimmed()));
}

} // namespace vd
