// Rigol DP700 and DP800: the channel in the header (":SOUR2:VOLT 5"), as a "CHn" parameter
// (":MEAS:VOLT? CH2", ":OUTP CH2,ON", ":APPL CH2,5,1"), or selected first (":INST:NSEL 2",
// ":INST CH2"); volts with three decimals, amperes with four, switches as ON/OFF.

#include "SimDialects.h"

namespace vd {

namespace {

class RigolDialect : public SimScpiDialect
{
public:
    explicit RigolDialect(const SimFamilyModel& model) : SimScpiDialect(model) {}

    QByteArray identification() const override
    {
        const bool dp700 = model().startsWith(QLatin1String("DP7"));
        return "RIGOL TECHNOLOGIES," + model().toLatin1() + (dp700 ? ",DP7A182100123,00.01.05" : ",DP8B224001812,00.01.16");
    }

protected:
    QByteArray boolText(bool on) const override { return on ? "ON" : "OFF"; }

    bool execute(const SimScpiCall& call, QByteArray* reply) override
    {
        int suffix = -1;
        if (is(call, "INSTrument:NSELect")) {
            if (call.query)
                *reply = QByteArray::number(m_selected);
            else if (needParam(call))
                select(checkedChannel(call.params.first().trimmed().toInt()));
            return true;
        }
        if (is(call, "INSTrument[:SELect]")) {
            if (call.query)
                *reply = "CH" + QByteArray::number(m_selected);
            else if (needParam(call))
                select(checkedChannel(chParam(call.params.first())));
            return true;
        }
        if (is(call, "APPLy")) {
            apply(call, reply);
            return true;
        }
        if (is(call, "[SOURce#]:VOLTage[:LEVel][:IMMediate][:AMPLitude]", &suffix)
            || is(call, "[SOURce#]:CURRent[:LEVel][:IMMediate][:AMPLitude]", &suffix)) {
            levelCommand(call, channelOrSelected(suffix), quantityNode(call).startsWith("VOLT"), reply);
            return true;
        }
        if (is(call, "[SOURce#]:VOLTage:PROTection[:LEVel]", &suffix)) {
            protectionLevel(call, channelOrSelected(suffix), 0, reply);
            return true;
        }
        if (is(call, "[SOURce#]:VOLTage:PROTection:STATe", &suffix)
            || is(call, "[SOURce#]:CURRent:PROTection:STATe", &suffix)) {
            if (const int ch = channelOrSelected(suffix))
                protectionSwitch(call, ch, quantityNode(call).startsWith("VOLT"), 0, reply);
            return true;
        }
        if (is(call, "[SOURce#]:CURRent:PROTection[:LEVel]", &suffix)) {
            if (channelOrSelected(suffix) && call.query)
                *reply = currentText(channel(channelOrSelected(suffix)).rating.maxCurrent);
            return true;
        }
        if (call.query && (is(call, "MEASure[:VOLTage][:DC]") || is(call, "MEASure:CURRent[:DC]")
                           || is(call, "MEASure:POWEr[:DC]") || is(call, "MEASure:ALL[:DC]"))) {
            const int ch = channelParam(call, 0);
            const QByteArray q = call.nodes.value(1).word;
            if (!ch)
                return true;
            if (q.startsWith("ALL"))
                *reply = measured(ch, 'V') + ',' + measured(ch, 'I') + ',' + measured(ch, 'P');
            else
                *reply = measured(ch, q.startsWith("CURR") ? 'I' : q.startsWith("POWE") ? 'P' : 'V');
            return true;
        }
        if (is(call, "OUTPut[:STATe]")) {
            const int ch = channelParam(call, 0);
            if (ch)
                switchCommand(call, &at(ch).on, reply, hasChannelParam(call) ? 1 : 0);
            return true;
        }
        if (call.query && is(call, "OUTPut:MODE")) {
            if (const int ch = channelParam(call, 0))
                *reply = !delivering(ch) ? "UR" : constantCurrent(ch) ? "CC" : "CV";
            return true;
        }
        if (is(call, "OUTPut:OVP[:STATe]") || is(call, "OUTPut:OCP[:STATe]")) {
            if (const int ch = channelParam(call, 0))
                protectionSwitch(call, ch, call.nodes.at(1).word == "OVP", hasChannelParam(call) ? 1 : 0, reply);
            return true;
        }
        if (is(call, "OUTPut:OVP:VALue")) {
            if (const int ch = channelParam(call, 0))
                protectionLevel(call, ch, hasChannelParam(call) ? 1 : 0, reply);
            return true;
        }
        if (call.query && (is(call, "OUTPut:OVP:QUEStion") || is(call, "OUTPut:OCP:QUEStion"))) {
            if (channelParam(call, 0))
                *reply = "NO";
            return true;
        }
        if (call.query && is(call, "STATus:QUEStionable:INSTrument:ISUMmary#[:CONDition]", &suffix)) {
            if (const int ch = channelOrSelected(suffix))
                *reply = QByteArray::number(!delivering(ch) ? 0 : constantCurrent(ch) ? 1 : 2);
            return true;
        }
        if (!call.query && (is(call, "SYSTem:REMote") || is(call, "SYSTem:LOCal")))
            return true;
        // libsigrok reads the beeper's state on opening and puts it back on closing.
        if (is(call, "SYSTem:BEEPer[:STATe]")) {
            switchCommand(call, &m_beeper, reply);
            return true;
        }
        if (is(call, "SYSTem:OTP[:STATe]") && model().startsWith(QLatin1String("DP8"))) {
            switchCommand(call, &m_overTemperature, reply);
            return true;
        }
        return false;
    }

private:
    static int chParam(const QByteArray& p) { return SimScpi::prefixedChannel(p, {"CH"}); }
    static bool hasChannelParam(const SimScpiCall& call) { return chParam(call.params.value(0)) > 0; }
    static QByteArray quantityNode(const SimScpiCall& call)
    {
        return call.nodes.value(call.nodes.first().word.startsWith("SOUR") ? 1 : 0).word;
    }

    void select(int ch)
    {
        if (ch)
            m_selected = ch;
    }

    // The channel a "CHn" parameter at `index` names, or the selected one.
    int channelParam(const SimScpiCall& call, int index)
    {
        const QByteArray p = call.params.value(index);
        if (p.isEmpty() || !chParam(p)) {
            if (!p.isEmpty() && p.toUpper().startsWith("CH")) {
                pushError(-224, "Illegal parameter value");
                return 0;
            }
            return checkedChannel(m_selected);
        }
        return checkedChannel(chParam(p));
    }

    void protectionLevel(const SimScpiCall& call, int ch, int param, QByteArray* reply)
    {
        if (!ch)
            return;
        if (call.query) {
            *reply = voltageText(channel(ch).voltageProtection);
            return;
        }
        double value = 0.0;
        if (call.params.value(param).isEmpty())
            pushError(-109, "Missing parameter");
        else if (level(ch, true, call.params.value(param), &value))
            at(ch).voltageProtection = value;
    }

    void protectionSwitch(const SimScpiCall& call, int ch, bool voltage, int param, QByteArray* reply)
    {
        switchCommand(call, voltage ? &at(ch).voltageProtectionOn : &at(ch).currentProtectionOn, reply, param);
    }

    // ":APPL CH2,5,1", ":APPL 5,1" (selected channel), ":APPL? CH2" -> "CH2,5.000,1.0000",
    // ":APPL? CH2,VOLT" -> "5.000".
    void apply(const SimScpiCall& call, QByteArray* reply)
    {
        const int ch = channelParam(call, 0);
        if (!ch)
            return;
        const int first = hasChannelParam(call) ? 1 : 0;
        if (call.query) {
            const QByteArray what = call.params.value(first);
            if (SimScpi::isKeyword(what, "VOLTage"))
                *reply = voltageText(channel(ch).voltageSet);
            else if (SimScpi::isKeyword(what, "CURRent"))
                *reply = currentText(channel(ch).currentSet);
            else
                *reply = "CH" + QByteArray::number(ch) + ',' + voltageText(channel(ch).voltageSet) + ','
                    + currentText(channel(ch).currentSet);
            return;
        }
        const QByteArray volts = call.params.value(first);
        const QByteArray amps = call.params.value(first + 1);
        if (volts.isEmpty() && amps.isEmpty()) {
            pushError(-109, "Missing parameter");
            return;
        }
        // Both values are checked before either is taken.
        double v = channel(ch).voltageSet;
        double a = channel(ch).currentSet;
        if (!volts.isEmpty() && !level(ch, true, volts, &v))
            return;
        if (!amps.isEmpty() && !level(ch, false, amps, &a))
            return;
        at(ch).voltageSet = v;
        at(ch).currentSet = a;
    }

    bool m_beeper = true;
    bool m_overTemperature = true; // DP800 only
};

} // namespace

std::unique_ptr<SimDialect> makeRigolDialect(const SimFamilyModel& model)
{
    return std::make_unique<RigolDialect>(model);
}

} // namespace vd
