// Keysight E36100 (one output) and E36300 (three outputs): standard SCPI with the channel
// either selected first ("INST:NSEL 2", "INST CH2") or given as a trailing channel list
// ("VOLT 5,(@2)", "MEAS:VOLT? (@1:3)"); numbers as "+5.00000000E+00", switches as 1/0.

#include "SimDialects.h"

namespace vd {

namespace {

class KeysightDialect : public SimScpiDialect
{
public:
    explicit KeysightDialect(const SimFamilyModel& model) : SimScpiDialect(model)
    {
        m_senseExternal.fill(false, channelCount());
    }

    QByteArray identification() const override
    {
        const bool e36300 = model().startsWith(QLatin1String("E363"));
        return "Keysight Technologies," + model().toLatin1() + (e36300 ? ",MY59002391,2.1.0-1.0.4-1.12"
                                                                       : ",MY61001983,1.0.2-1.02");
    }

    void reset() override
    {
        SimScpiDialect::reset();
        m_senseExternal.fill(false, channelCount());
    }

protected:
    QByteArray errorReply(int code, const QByteArray& text) const override
    {
        return (code >= 0 ? "+" : "") + QByteArray::number(code) + ",\"" + text + '"';
    }
    QByteArray voltageText(double volts) const override { return SimScpi::keysightReal(volts); }
    QByteArray currentText(double amps) const override { return SimScpi::keysightReal(amps); }
    QByteArray powerText(double watts) const override { return SimScpi::keysightReal(watts); }

    bool execute(const SimScpiCall& call, QByteArray* reply) override
    {
        int suffix = -1;
        if (is(call, "INSTrument:NSELect")) {
            if (call.query) {
                *reply = QByteArray::number(m_selected);
            } else if (needParam(call)) {
                int ch = call.params.first().trimmed().toInt();
                if ((ch = checkedChannel(ch)))
                    m_selected = ch;
            }
            return true;
        }
        if (is(call, "INSTrument[:SELect]")) {
            if (call.query) {
                *reply = "CH" + QByteArray::number(m_selected);
            } else if (needParam(call)) {
                int ch = SimScpi::prefixedChannel(call.params.first(), {"CH", "OUTPUT", "OUTP", "OUT"});
                if ((ch = checkedChannel(ch)))
                    m_selected = ch;
            }
            return true;
        }
        if (is(call, "[SOURce]:VOLTage[:LEVel][:IMMediate][:AMPLitude]")
            || is(call, "[SOURce]:CURRent[:LEVel][:IMMediate][:AMPLitude]")) {
            const bool voltage = call.nodes.value(call.nodes.first().word.startsWith("SOUR") ? 1 : 0).word.startsWith("VOLT");
            QList<QByteArray> answers;
            for (int ch : channels(call)) {
                QByteArray one;
                levelCommand(call, ch, voltage, &one, listIndex(call) == 0 ? 1 : 0);
                answers.append(one);
            }
            *reply = answers.join(',');
            return true;
        }
        if (is(call, "[SOURce]:VOLTage:PROTection[:LEVel]")) {
            for (int ch : channels(call)) {
                if (call.query) {
                    *reply = voltageText(channel(ch).voltageProtection);
                } else if (needParam(call)) {
                    double value = 0.0;
                    if (level(ch, true, call.params.first(), &value))
                        at(ch).voltageProtection = value;
                }
            }
            return true;
        }
        if (is(call, "[SOURce]:VOLTage:PROTection:STATe") || is(call, "[SOURce]:CURRent:PROTection:STATe")) {
            const bool voltage = !call.nodes.at(call.nodes.size() - 3).word.startsWith("CURR");
            for (int ch : channels(call))
                switchCommand(call, voltage ? &at(ch).voltageProtectionOn : &at(ch).currentProtectionOn, reply);
            return true;
        }
        if (call.query && (is(call, "[SOURce]:VOLTage:PROTection:TRIPped") || is(call, "[SOURce]:CURRent:PROTection:TRIPped"))) {
            *reply = "0";
            return true;
        }
        if (is(call, "[SOURce]:VOLTage:SENSe[:SOURce]")) {
            for (int ch : channels(call)) {
                if (call.query) {
                    *reply = m_senseExternal.at(ch - 1) ? "1" : "0";
                } else if (needParam(call)) {
                    const QByteArray p = call.params.first();
                    if (SimScpi::isKeyword(p, "EXTernal") || SimScpi::isKeyword(p, "INTernal"))
                        m_senseExternal[ch - 1] = SimScpi::isKeyword(p, "EXTernal");
                    else
                        pushError(-224, "Illegal parameter value");
                }
            }
            return true;
        }
        if (call.query && (is(call, "MEASure[:SCALar]:VOLTage[:DC]") || is(call, "MEASure[:SCALar]:CURRent[:DC]")
                           || is(call, "MEASure[:SCALar]:POWer[:DC]"))) {
            const QByteArray q = call.nodes.at(call.nodes.size() > 1 && call.nodes.at(1).word.startsWith("SCAL") ? 2 : 1).word;
            QList<QByteArray> answers;
            for (int ch : channels(call))
                answers.append(measured(ch, q.startsWith("VOLT") ? 'V' : q.startsWith("CURR") ? 'I' : 'P'));
            *reply = answers.join(',');
            return true;
        }
        if (is(call, "OUTPut[:STATe]")) {
            QList<QByteArray> answers;
            for (int ch : channels(call)) {
                QByteArray one;
                switchCommand(call, &at(ch).on, &one);
                answers.append(one);
            }
            *reply = answers.join(',');
            return true;
        }
        if (call.query && is(call, "STATus:QUEStionable:INSTrument:ISUMmary#[:CONDition]", &suffix)) {
            const int ch = channelOrSelected(suffix);
            if (ch)
                *reply = QByteArray::number(!delivering(ch) ? 0 : constantCurrent(ch) ? 1 : 2);
            return true;
        }
        if (!call.query && (is(call, "SYSTem:REMote") || is(call, "SYSTem:LOCal") || is(call, "SYSTem:RWLock")))
            return true;
        return false;
    }

private:
    // Where the channel list is: the last parameter, when it is one; -1 otherwise.
    static int listIndex(const SimScpiCall& call)
    {
        QList<int> list;
        if (!call.params.isEmpty() && SimScpi::channelList(call.params.last(), &list))
            return int(call.params.size()) - 1;
        return -1;
    }

    QList<int> channels(const SimScpiCall& call)
    {
        const int index = listIndex(call);
        if (index < 0)
            return {m_selected};
        QList<int> list;
        SimScpi::channelList(call.params.at(index), &list);
        for (int ch : list) {
            if (!checkedChannel(ch))
                return {};
        }
        return list;
    }

    QVector<bool> m_senseExternal;
};

} // namespace

std::unique_ptr<SimDialect> makeKeysightDialect(const SimFamilyModel& model)
{
    return std::make_unique<KeysightDialect>(model);
}

} // namespace vd
