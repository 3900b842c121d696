// B&K Precision 9130 series: select a channel ("INST:NSEL 2", "INST CH2"), then
// "VOLT 5", "MEAS:VOLT?". "OUTP 1" is the all-outputs switch; "CHAN:OUTP 1" switches the
// selected channel (on by default, so a unit driven by "OUTP" alone behaves as one switch);
// "APP:VOLT v1,v2,v3" and friends set all three channels at once.

#include "SimDialects.h"

namespace vd {

namespace {

class BkDialect : public SimScpiDialect
{
public:
    explicit BkDialect(const SimFamilyModel& model) : SimScpiDialect(model) { reset(); }

    QByteArray identification() const override
    {
        return "B&K PRECISION," + model().toLatin1() + ",602189010717510012,1.53-1.48";
    }

    void reset() override
    {
        SimScpiDialect::reset();
        m_master = false;
        for (int ch = 1; ch <= channelCount(); ++ch)
            at(ch).on = true;
    }

protected:
    QByteArray currentText(double amps) const override { return SimScpi::fixed(amps, 3); }

    bool execute(const SimScpiCall& call, QByteArray* reply) override
    {
        if (is(call, "INSTrument:NSELect")) {
            if (call.query)
                *reply = QByteArray::number(m_selected);
            else if (needParam(call))
                select(checkedChannel(call.params.first().trimmed().toInt()));
            return true;
        }
        if (is(call, "INSTrument[:SELect]")) {
            if (call.query) {
                *reply = "CH" + QByteArray::number(m_selected);
            } else if (needParam(call)) {
                const QByteArray p = call.params.first();
                int ch = SimScpi::prefixedChannel(p, {"CH"});
                if (SimScpi::isKeyword(p, "FIRst"))
                    ch = 1;
                else if (SimScpi::isKeyword(p, "SECOnd"))
                    ch = 2;
                else if (SimScpi::isKeyword(p, "THIrd"))
                    ch = 3;
                select(checkedChannel(ch));
            }
            return true;
        }
        if (is(call, "[SOURce]:VOLTage[:LEVel][:IMMediate][:AMPLitude]")
            || is(call, "[SOURce]:CURRent[:LEVel][:IMMediate][:AMPLitude]")) {
            const QByteArray q = call.nodes.value(call.nodes.first().word.startsWith("SOUR") ? 1 : 0).word;
            levelCommand(call, channelOrSelected(-1), q.startsWith("VOLT"), reply);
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
        if (call.query && (is(call, "MEASure[:SCALar]:VOLTage[:DC]") || is(call, "MEASure[:SCALar]:CURRent[:DC]")
                           || is(call, "MEASure[:SCALar]:POWer[:DC]"))) {
            const QByteArray q = call.nodes.at(call.nodes.at(1).word.startsWith("SCAL") ? 2 : 1).word;
            if (const int ch = channelOrSelected(-1))
                *reply = measured(ch, q.startsWith("VOLT") ? 'V' : q.startsWith("CURR") ? 'I' : 'P');
            return true;
        }
        if (is(call, "OUTPut[:STATe]")) {
            switchCommand(call, &m_master, reply);
            return true;
        }
        if (is(call, "[SOURce]:CHANnel:OUTPut[:STATe]")) {
            if (const int ch = channelOrSelected(-1))
                switchCommand(call, &at(ch).on, reply);
            return true;
        }
        if (is(call, "APPly:VOLTage") || is(call, "APPly:CURRent") || is(call, "APPly:OUTput")) {
            applyAll(call, call.nodes.at(1).word, reply);
            return true;
        }
        if (!call.query && (is(call, "SYSTem:REMote") || is(call, "SYSTem:LOCal") || is(call, "SYSTem:RWLock")))
            return true;
        return false;
    }

private:
    void select(int ch)
    {
        if (ch)
            m_selected = ch;
    }

    // One value per channel, all checked before any is taken.
    void applyAll(const SimScpiCall& call, const QByteArray& what, QByteArray* reply)
    {
        const bool outputs = what.startsWith("OUT");
        const bool voltage = what.startsWith("VOLT");
        if (call.query) {
            QList<QByteArray> values;
            for (int ch = 1; ch <= channelCount(); ++ch) {
                values.append(outputs   ? boolText(channel(ch).on)
                              : voltage ? voltageText(channel(ch).voltageSet)
                                        : currentText(channel(ch).currentSet));
            }
            *reply = values.join(", ");
            return;
        }
        if (call.params.size() != channelCount()) {
            pushError(-109, "Missing parameter");
            return;
        }
        QVector<double> levels(channelCount());
        QVector<bool> switches(channelCount());
        for (int ch = 1; ch <= channelCount(); ++ch) {
            const QByteArray p = call.params.at(ch - 1);
            if (outputs) {
                bool on = false;
                if (!SimScpi::onOff(p, &on)) {
                    pushError(-224, "Illegal parameter value");
                    return;
                }
                switches[ch - 1] = on;
            } else if (!level(ch, voltage, p, &levels[ch - 1])) {
                return;
            }
        }
        for (int ch = 1; ch <= channelCount(); ++ch) {
            if (outputs)
                at(ch).on = switches.at(ch - 1);
            else
                (voltage ? at(ch).voltageSet : at(ch).currentSet) = levels.at(ch - 1);
        }
    }
};

} // namespace

std::unique_ptr<SimDialect> makeBkDialect(const SimFamilyModel& model)
{
    return std::make_unique<BkDialect>(model);
}

} // namespace vd
