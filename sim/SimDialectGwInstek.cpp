// GW Instek PSW: one output, plain SCPI ("VOLT 5", "MEAS:VOLT?", "OUTP ON", "OUTP?" -> 1/0,
// "APPL 5,1"), MIN/MAX queries for the settable limits.

#include "SimDialects.h"

namespace vd {

namespace {

class GwInstekDialect : public SimScpiDialect
{
public:
    explicit GwInstekDialect(const SimFamilyModel& model) : SimScpiDialect(model) { reset(); }

    QByteArray identification() const override
    {
        return "GW-INSTEK," + model().toLatin1() + ",GEW161978,02.53.20220419";
    }

    void reset() override
    {
        SimScpiDialect::reset();
        m_currentProtection = channel(1).rating.maxCurrent;
    }

protected:
    QByteArray currentText(double amps) const override { return SimScpi::fixed(amps, 3); }

    bool execute(const SimScpiCall& call, QByteArray* reply) override
    {
        if (is(call, "[SOURce]:VOLTage[:LEVel][:IMMediate][:AMPLitude]")
            || is(call, "[SOURce]:CURRent[:LEVel][:IMMediate][:AMPLitude]")) {
            levelCommand(call, 1, quantityNode(call).startsWith("VOLT"), reply);
            return true;
        }
        if (is(call, "APPLy")) {
            if (call.query) {
                *reply = voltageText(channel(1).voltageSet) + ',' + currentText(channel(1).currentSet);
            } else if (call.params.size() < 2) {
                pushError(-109, "Missing parameter");
            } else {
                double v = 0.0;
                double a = 0.0;
                if (level(1, true, call.params.at(0), &v) && level(1, false, call.params.at(1), &a)) {
                    at(1).voltageSet = v;
                    at(1).currentSet = a;
                }
            }
            return true;
        }
        if (is(call, "[SOURce]:VOLTage:PROTection[:LEVel]") || is(call, "[SOURce]:CURRent:PROTection[:LEVel]")) {
            const bool voltage = quantityNode(call).startsWith("VOLT");
            double& target = voltage ? at(1).voltageProtection : m_currentProtection;
            double value = 0.0;
            if (call.query)
                *reply = voltage ? voltageText(target) : currentText(target);
            else if (needParam(call) && level(1, voltage, call.params.first(), &value))
                target = value;
            return true;
        }
        if (is(call, "[SOURce]:CURRent:PROTection:STATe")) {
            switchCommand(call, &at(1).currentProtectionOn, reply);
            return true;
        }
        if (call.query && (is(call, "MEASure[:SCALar]:VOLTage[:DC]") || is(call, "MEASure[:SCALar]:CURRent[:DC]")
                           || is(call, "MEASure[:SCALar]:POWer[:DC]"))) {
            const QByteArray q = call.nodes.at(call.nodes.at(1).word.startsWith("SCAL") ? 2 : 1).word;
            *reply = measured(1, q.startsWith("VOLT") ? 'V' : q.startsWith("CURR") ? 'I' : 'P');
            return true;
        }
        if (is(call, "OUTPut[:STATe][:IMMediate]")) {
            switchCommand(call, &at(1).on, reply);
            return true;
        }
        if (call.query && is(call, "OUTPut:PROTection:TRIPped")) {
            *reply = "0";
            return true;
        }
        if (!call.query && is(call, "OUTPut:PROTection:CLEar"))
            return true;
        if (is(call, "OUTPut:MODE")) {
            if (call.query) {
                *reply = m_mode;
            } else if (needParam(call)) {
                const QByteArray p = call.params.first().trimmed().toUpper();
                if (p == "CVHS" || p == "CCHS" || p == "CVLS" || p == "CCLS")
                    m_mode = p;
                else
                    pushError(-224, "Illegal parameter value");
            }
            return true;
        }
        return false;
    }

private:
    static QByteArray quantityNode(const SimScpiCall& call)
    {
        return call.nodes.value(call.nodes.first().word.startsWith("SOUR") ? 1 : 0).word;
    }

    double m_currentProtection = 0.0;
    QByteArray m_mode = "CVHS";
};

} // namespace

std::unique_ptr<SimDialect> makeGwInstekDialect(const SimFamilyModel& model)
{
    return std::make_unique<GwInstekDialect>(model);
}

} // namespace vd
