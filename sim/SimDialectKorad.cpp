// Korad KA3000 (and its rebrands): no SCPI and no terminators. "VSET1:05.00", "ISET1:1.500",
// "VSET1?", "VOUT1?", "OUT1", "STATUS?" follow one another with nothing between them; a
// command ends where the next begins or where the line falls quiet (the serial layer hands
// over a quiet burst). Replies are bare: five characters for numbers, one raw byte for the
// status. Unknown bytes are skipped, as the firmware does: there is no error queue.

#include "SimDialects.h"

namespace vd {

namespace {

class KoradDialect : public SimDialect
{
public:
    explicit KoradDialect(const SimFamilyModel& model) : SimDialect(model) {}

    QByteArray identification() const override
    {
        return "KORAD " + model().toLatin1() + " V5.8 SN:12345678";
    }
    bool commandsEndOnSilence() const override { return true; }

    void reset() override
    {
        SimDialect::reset();
        m_beep = true;
    }

    QByteArray handleLine(const QByteArray& burst) override
    {
        QByteArray reply;
        int pos = 0;
        while (pos < burst.size()) {
            const QByteArray rest = burst.mid(pos);
            int used = 0;
            if (!command(rest, &used, &reply))
                used = 1; // not a command here: the firmware drops the byte and reads on
            pos += used;
        }
        return reply;
    }

private:
    // Five characters, as the front panel shows them: "05.00" volts, "1.500" amperes.
    static QByteArray fiveChars(double value, bool volts)
    {
        if (value < 10.0)
            return volts ? QByteArray::number(value, 'f', 2).rightJustified(5, '0') : QByteArray::number(value, 'f', 3);
        return QByteArray::number(value, 'f', 2);
    }

    static int numberLength(const QByteArray& text)
    {
        int n = 0;
        while (n < text.size() && ((text.at(n) >= '0' && text.at(n) <= '9') || text.at(n) == '.'))
            ++n;
        return n;
    }

    quint8 status() const
    {
        quint8 byte = 0;
        byte |= constantCurrent(1) ? 0x00 : 0x01;
        byte |= m_beep ? 0x10 : 0;
        byte |= channel(1).currentProtectionOn ? 0x20 : 0;
        byte |= channel(1).on ? 0x40 : 0;
        byte |= channel(1).voltageProtectionOn ? 0x80 : 0;
        return byte;
    }

    // One command at the start of text: true with *used bytes consumed and any answer
    // appended to *reply; false when text starts with no command.
    bool command(const QByteArray& text, int* used, QByteArray* reply)
    {
        static const struct { const char* name; char kind; } queries[] = {
            {"*IDN?", 'N'}, {"VSET1?", 'v'}, {"ISET1?", 'i'}, {"VOUT1?", 'V'}, {"IOUT1?", 'I'}, {"STATUS?", 'S'},
        };
        for (const auto& q : queries) {
            if (!text.startsWith(q.name))
                continue;
            *used = int(qstrlen(q.name));
            switch (q.kind) {
            case 'N': *reply += identificationReply(); break;
            case 'v': *reply += fiveChars(channel(1).voltageSet, true); break;
            case 'i': *reply += fiveChars(channel(1).currentSet, false); break;
            case 'V': *reply += fiveChars(outputVoltage(1), true); break;
            case 'I': *reply += fiveChars(outputCurrent(1), false); break;
            case 'S': *reply += char(status()); break;
            }
            return true;
        }
        for (const char* set : {"VSET1:", "ISET1:"}) {
            if (!text.startsWith(set))
                continue;
            const int digits = numberLength(text.mid(6));
            *used = 6 + digits;
            bool ok = false;
            const double value = text.mid(6, digits).toDouble(&ok);
            const bool volts = set[0] == 'V';
            if (ok)
                (volts ? at(1).voltageSet : at(1).currentSet) = qBound(0.0, value, highest(1, volts));
            return true;
        }
        // Two-state switches: "OUT1", "OCP0", "BEEP1", ...
        static const struct { const char* name; int which; } switches[] = {
            {"OUT", 0}, {"OVP", 1}, {"OCP", 2}, {"BEEP", 3},
        };
        for (const auto& s : switches) {
            const int n = int(qstrlen(s.name));
            if (!text.startsWith(s.name) || text.size() <= n || (text.at(n) != '0' && text.at(n) != '1'))
                continue;
            const bool on = text.at(n) == '1';
            *used = n + 1;
            switch (s.which) {
            case 0: at(1).on = on; break;
            case 1: at(1).voltageProtectionOn = on; break;
            case 2: at(1).currentProtectionOn = on; break;
            case 3: m_beep = on; break;
            }
            return true;
        }
        // Memories are taken and not kept.
        for (const char* memory : {"SAV", "RCL"}) {
            if (text.startsWith(memory) && text.size() > 3 && text.at(3) >= '1' && text.at(3) <= '5') {
                *used = 4;
                return true;
            }
        }
        return false;
    }

    bool m_beep = true;
};

} // namespace

std::unique_ptr<SimDialect> makeKoradDialect(const SimFamilyModel& model)
{
    return std::make_unique<KoradDialect>(model);
}

} // namespace vd
