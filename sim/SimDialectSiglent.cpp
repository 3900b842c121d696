// Siglent SPD1000X (one output) and SPD3303 (two programmable outputs and a switched CH3):
// "CH2:VOLT 5", "MEAS:VOLT? CH2", "OUTP CH2,ON", or "INST CH2" then "VOLT 5"; no output query
// but a hex status word ("SYST:STAT?"); numbers with three decimals; errors as "0 No Error".

#include "SimDialects.h"

#include <cstdio>

namespace vd {

namespace {

class SiglentDialect : public SimScpiDialect
{
public:
    explicit SiglentDialect(const SimFamilyModel& model) : SimScpiDialect(model) {}

    QByteArray identification() const override
    {
        // Siglent sends five fields: the last one is the hardware version.
        if (model().startsWith(QLatin1String("SPD1")))
            return "Siglent Technologies," + model().toLatin1() + ",SPD1XEAX4R0095,2.1.1.9R1,V1.0";
        return "Siglent Technologies," + model().toLatin1() + ",SPD3XIDX5R3677,1.01.01.02.07R2,V3.0";
    }

    void reset() override
    {
        SimScpiDialect::reset();
        m_fourWire = false;
        m_tracking = 0;
    }

protected:
    QByteArray errorReply(int code, const QByteArray& text) const override
    {
        return QByteArray::number(code) + ' ' + (code == 0 ? QByteArray("No Error") : text);
    }
    QByteArray currentText(double amps) const override { return SimScpi::fixed(amps, 3); }

    bool execute(const SimScpiCall& call, QByteArray* reply) override
    {
        int suffix = -1;
        if (is(call, "INSTrument")) {
            if (call.query) {
                *reply = "CH" + QByteArray::number(m_selected);
            } else if (needParam(call)) {
                if (const int ch = programmable(SimScpi::prefixedChannel(call.params.first(), {"CH"})))
                    m_selected = ch;
            }
            return true;
        }
        if (is(call, "[CH#]:VOLTage", &suffix) || is(call, "[CH#]:CURRent", &suffix)) {
            const int ch = programmable(suffix < 0 ? m_selected : suffix);
            levelCommand(call, ch, call.nodes.last().word.startsWith("VOLT"), reply);
            return true;
        }
        if (call.query && (is(call, "MEASure:VOLTage") || is(call, "MEASure:CURRent") || is(call, "MEASure:POWEr"))) {
            const QByteArray p = call.params.value(0);
            const int ch = p.isEmpty() ? m_selected : checkedChannel(SimScpi::prefixedChannel(p, {"CH"}));
            const QByteArray q = call.nodes.at(1).word;
            if (ch)
                *reply = measured(ch, q.startsWith("VOLT") ? 'V' : q.startsWith("CURR") ? 'I' : 'P');
            return true;
        }
        if (!call.query && is(call, "OUTPut")) {
            // "OUTP CH1,ON": there is no form without the channel and no output query.
            if (call.params.size() < 2) {
                pushError(-109, "Missing parameter");
                return true;
            }
            if (const int ch = checkedChannel(SimScpi::prefixedChannel(call.params.first(), {"CH"})))
                switchCommand(call, &at(ch).on, reply, 1);
            return true;
        }
        if (!call.query && is(call, "OUTPut:TRACK") && channelCount() > 1) {
            const int mode = call.params.value(0).trimmed().toInt();
            if (call.params.isEmpty() || mode < 0 || mode > 2)
                pushError(-224, "Illegal parameter value");
            else
                m_tracking = mode;
            return true;
        }
        if (call.query && is(call, "SYSTem:STATus")) {
            *reply = statusWord();
            return true;
        }
        if (call.query && is(call, "SYSTem:VERSion")) {
            *reply = identification().split(',').value(3);
            return true;
        }
        if (!call.query && is(call, "MODE:SET") && channelCount() == 1) {
            const QByteArray p = call.params.value(0).trimmed().toUpper();
            if (p == "4W" || p == "2W")
                m_fourWire = p == "4W";
            else
                pushError(-224, "Illegal parameter value");
            return true;
        }
        if (!call.query && (is(call, "TIMEr") || is(call, "TIMEr:SET")))
            return true; // timer sequences are taken and not played
        return false;
    }

private:
    // A channel whose set-points the program may change (not the switched CH3).
    int programmable(int ch)
    {
        if (!checkedChannel(ch))
            return 0;
        if (channel(ch).rating.fixedVoltage > 0.0) {
            pushError(-221, "Settings conflict");
            return 0;
        }
        return ch;
    }

    QByteArray statusWord() const
    {
        unsigned word = 0;
        if (channelCount() == 1) {
            word |= constantCurrent(1) ? 0x01 : 0;
            word |= channel(1).on ? 0x10 : 0;
            word |= m_fourWire ? 0x20 : 0;
        } else {
            word |= constantCurrent(1) ? 0x01 : 0;
            word |= constantCurrent(2) ? 0x02 : 0;
            static const unsigned trackingBits[] = {0x04, 0x0c, 0x08}; // independent, series, parallel
            word |= trackingBits[m_tracking];
            word |= channel(1).on ? 0x10 : 0;
            word |= channel(2).on ? 0x20 : 0;
        }
        char text[16];
        std::snprintf(text, sizeof text, "0x%04X", word);
        return QByteArray(text);
    }

    bool m_fourWire = false;
    int m_tracking = 0;
};

} // namespace

std::unique_ptr<SimDialect> makeSiglentDialect(const SimFamilyModel& model)
{
    return std::make_unique<SiglentDialect>(model);
}

} // namespace vd
