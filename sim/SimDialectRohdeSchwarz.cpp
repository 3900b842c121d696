// Rohde & Schwarz HMC804x, HMP and NGE100: select a channel ("INST:NSEL 2", "INST OUT2"),
// then "VOLT 5", "MEAS:VOLT?". A channel delivers only while its own switch and the master
// (HMC: "OUTP:MAST", HMP/NGE: "OUTP:GEN") are both on. "OUTP ON" switches the selected
// channel and the master on together; "OUTP OFF", "OUTP:CHAN" (HMC) and "OUTP:SEL" (HMP)
// touch the channel alone.

#include "SimDialects.h"

namespace vd {

namespace {

class RohdeSchwarzDialect : public SimScpiDialect
{
public:
    enum class Line { Hmc, Hmp, Nge };

    explicit RohdeSchwarzDialect(const SimFamilyModel& model)
        : SimScpiDialect(model),
          m_line(model.family == QLatin1String("rs-hmc804x") ? Line::Hmc
                 : model.family == QLatin1String("rs-hmp")   ? Line::Hmp
                                                              : Line::Nge)
    {
        reset();
    }

    QByteArray identification() const override
    {
        const QByteArray m = model().toLatin1();
        switch (m_line) {
        case Line::Hmc:
            return "Rohde&Schwarz," + m + ",034889436,HW42000000,SW01.400";
        case Line::Hmp:
            return "ROHDE&SCHWARZ," + m + ",103839,HW50020003/SW2.51";
        case Line::Nge:
            return "Rohde&Schwarz," + m + (m.endsWith('3') || m.endsWith("3B") ? ",5601.3800k03/101863,1.54"
                                                                                : ",5601.3800k02/101864,1.54");
        }
        return QByteArray();
    }

    void reset() override
    {
        SimScpiDialect::reset();
        m_master = false;
        m_fuseOn.fill(false, channelCount());
    }

protected:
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
                *reply = "OUTP" + QByteArray::number(m_selected);
            else if (needParam(call))
                select(checkedChannel(SimScpi::prefixedChannel(call.params.first(), {"OUTPUT", "OUTP", "OUT", "CH"})));
            return true;
        }
        if (is(call, "[SOURce]:VOLTage[:LEVel][:IMMediate][:AMPLitude]")
            || is(call, "[SOURce]:CURRent[:LEVel][:IMMediate][:AMPLitude]")) {
            levelCommand(call, channelOrSelected(-1), quantityNode(call).startsWith("VOLT"), reply);
            return true;
        }
        if (is(call, "APPLy")) {
            apply(call, reply);
            return true;
        }
        if (is(call, "[SOURce]:VOLTage:PROTection[:LEVel]")) {
            if (const int ch = channelOrSelected(-1)) {
                double value = 0.0;
                if (call.query)
                    *reply = voltageText(channel(ch).voltageProtection);
                else if (needParam(call) && level(ch, true, call.params.first(), &value))
                    at(ch).voltageProtection = value;
            }
            return true;
        }
        if (is(call, "[SOURce]:VOLTage:PROTection:STATe") && m_line != Line::Hmp) {
            if (const int ch = channelOrSelected(-1))
                switchCommand(call, &at(ch).voltageProtectionOn, reply);
            return true;
        }
        if ((call.query && is(call, "[SOURce]:VOLTage:PROTection:TRIPped"))
            || (call.query && is(call, "FUSE:TRIPped"))) {
            *reply = "0";
            return true;
        }
        if (!call.query && is(call, "[SOURce]:VOLTage:PROTection:CLEar"))
            return true;
        if (is(call, "FUSE[:STATe]")) {
            if (const int ch = channelOrSelected(-1))
                switchCommand(call, &m_fuseOn[ch - 1], reply);
            return true;
        }
        if (is(call, "FUSE:DELay") || (!call.query && (is(call, "FUSE:LINK") || is(call, "FUSE:UNLink")))) {
            if (call.query)
                *reply = "0";
            return true; // fuse timing and links are taken, not played
        }
        if (call.query && (is(call, "MEASure[:SCALar]:VOLTage[:DC]") || is(call, "MEASure[:SCALar]:CURRent[:DC]")
                           || is(call, "MEASure[:SCALar]:POWer"))) {
            const QByteArray q = call.nodes.at(call.nodes.at(1).word.startsWith("SCAL") ? 2 : 1).word;
            if (const int ch = channelOrSelected(-1))
                *reply = measured(ch, q.startsWith("VOLT") ? 'V' : q.startsWith("CURR") ? 'I' : 'P');
            return true;
        }
        if (is(call, "OUTPut[:STATe]")) {
            if (const int ch = channelOrSelected(-1)) {
                switchCommand(call, &at(ch).on, reply);
                if (!call.query && at(ch).on)
                    m_master = true;
            }
            return true;
        }
        if ((m_line == Line::Hmc && is(call, "OUTPut:CHANnel[:STATe]"))
            || (m_line == Line::Hmp && is(call, "OUTPut:SELect#", &suffix))) {
            if (const int ch = channelOrSelected(suffix))
                switchCommand(call, &at(ch).on, reply);
            return true;
        }
        if ((m_line == Line::Hmc && is(call, "OUTPut:MASTer[:STATe]"))
            || (m_line != Line::Hmc && is(call, "OUTPut:GENeral[:STATe]"))) {
            switchCommand(call, &m_master, reply);
            return true;
        }
        if (call.query && m_line == Line::Hmp && is(call, "STATus:QUEStionable:INSTrument:ISUMmary#[:CONDition]", &suffix)) {
            if (const int ch = channelOrSelected(suffix))
                *reply = QByteArray::number(!delivering(ch) ? 0 : constantCurrent(ch) ? 1 : 2);
            return true;
        }
        if (!call.query && (is(call, "SYSTem:REMote") || is(call, "SYSTem:LOCal") || is(call, "SYSTem:MIX")))
            return true;
        return false;
    }

private:
    static QByteArray quantityNode(const SimScpiCall& call)
    {
        return call.nodes.value(call.nodes.first().word.startsWith("SOUR") ? 1 : 0).word;
    }

    void select(int ch)
    {
        if (ch)
            m_selected = ch;
    }

    // "APPL 5,1" on the selected channel; "APPL?" answers "5.000,1.0000".
    void apply(const SimScpiCall& call, QByteArray* reply)
    {
        const int ch = channelOrSelected(-1);
        if (!ch)
            return;
        if (call.query) {
            *reply = voltageText(channel(ch).voltageSet) + ',' + currentText(channel(ch).currentSet);
            return;
        }
        double v = channel(ch).voltageSet;
        double a = channel(ch).currentSet;
        if (call.params.size() < 2) {
            pushError(-109, "Missing parameter");
            return;
        }
        if (!level(ch, true, call.params.at(0), &v) || !level(ch, false, call.params.at(1), &a))
            return;
        at(ch).voltageSet = v;
        at(ch).currentSet = a;
    }

    Line m_line;
    QVector<bool> m_fuseOn;
};

} // namespace

std::unique_ptr<SimDialect> makeRohdeSchwarzDialect(const SimFamilyModel& model)
{
    return std::make_unique<RohdeSchwarzDialect>(model);
}

} // namespace vd
