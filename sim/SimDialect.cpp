#include "SimDialect.h"

#include <cmath>

namespace vd {

namespace {
constexpr int kErrorQueueSize = 16;
} // namespace

SimDialect::SimDialect(const SimFamilyModel& model) : m_model(model)
{
    for (const SimChannelRating& rating : model.channels) {
        SimChannel channel;
        channel.rating = rating;
        m_channels.append(channel);
    }
    SimDialect::reset();
}

void SimDialect::reset()
{
    for (SimChannel& c : m_channels) {
        c.voltageSet = c.rating.fixedVoltage > 0.0 ? c.rating.fixedVoltage : 0.0;
        c.currentSet = c.rating.fixedVoltage > 0.0 ? c.rating.maxCurrent : 0.0;
        c.on = false;
        c.voltageProtection = c.rating.maxVoltage;
        c.voltageProtectionOn = false;
        c.currentProtectionOn = false;
    }
    m_selected = 1;
}

const SimChannel& SimDialect::channel(int ch) const
{
    static const SimChannel none;
    return validChannel(ch) ? m_channels.at(ch - 1) : none;
}

bool SimDialect::delivering(int ch) const
{
    return validChannel(ch) && m_master && channel(ch).on;
}

bool SimDialect::constantCurrent(int ch) const
{
    if (!delivering(ch))
        return false;
    const SimChannel& c = channel(ch);
    if (m_loadOhms <= 0.0)
        return true;
    return std::fabs(c.voltageSet) / m_loadOhms > c.currentSet;
}

double SimDialect::outputVoltage(int ch) const
{
    if (!delivering(ch))
        return 0.0;
    const SimChannel& c = channel(ch);
    const double sign = c.voltageSet < 0.0 ? -1.0 : 1.0;
    if (!constantCurrent(ch))
        return c.voltageSet;
    return m_loadOhms <= 0.0 ? 0.0 : sign * c.currentSet * m_loadOhms;
}

double SimDialect::outputCurrent(int ch) const
{
    if (!delivering(ch))
        return 0.0;
    const SimChannel& c = channel(ch);
    if (constantCurrent(ch))
        return c.currentSet;
    return std::isinf(m_loadOhms) ? 0.0 : std::fabs(c.voltageSet) / m_loadOhms;
}

QByteArray SimDialect::identificationReply() const
{
    return m_idnOverride.isEmpty() ? identification() : m_idnOverride;
}

QStringList SimDialect::pendingErrors() const
{
    QStringList out;
    for (const auto& e : m_errors)
        out.append(QStringLiteral("%1,\"%2\"").arg(e.first).arg(QString::fromLatin1(e.second)));
    return out;
}

void SimDialect::pushError(int code, const char* text)
{
    if (m_errors.size() >= kErrorQueueSize) {
        m_errors.last() = qMakePair(-350, QByteArrayLiteral("Queue overflow"));
        return;
    }
    m_errors.append(qMakePair(code, QByteArray(text)));
}

bool SimDialect::takeError(int* code, QByteArray* text)
{
    if (m_errors.isEmpty())
        return false;
    const auto e = m_errors.takeFirst();
    *code = e.first;
    *text = e.second;
    return true;
}

double SimDialect::lowest(int ch, bool voltage) const
{
    const SimChannelRating& r = channel(ch).rating;
    return (voltage && r.negative) ? -r.maxVoltage : 0.0;
}

double SimDialect::highest(int ch, bool voltage) const
{
    const SimChannelRating& r = channel(ch).rating;
    if (!voltage)
        return r.maxCurrent;
    return r.negative ? 0.0 : r.maxVoltage;
}

bool SimDialect::level(int ch, bool voltage, const QByteArray& param, double* out)
{
    const double lo = lowest(ch, voltage);
    const double hi = highest(ch, voltage);
    if (SimScpi::isKeyword(param, "MAXimum")) {
        *out = voltage && channel(ch).rating.negative ? lo : hi;
        return true;
    }
    if (SimScpi::isKeyword(param, "MINimum") || SimScpi::isKeyword(param, "DEFault")) {
        *out = 0.0;
        return true;
    }
    double value = 0.0;
    if (!SimScpi::number(param, &value)) {
        pushError(-224, "Illegal parameter value");
        return false;
    }
    // A thousandth of a step over the limit is rounding in the sender, not an error.
    if (value < lo - 1e-9 || value > hi + 1e-9) {
        pushError(-222, "Data out of range");
        return false;
    }
    *out = qBound(lo, value, hi);
    return true;
}

bool SimDialect::setLevel(int ch, bool voltage, const QByteArray& param)
{
    if (!validChannel(ch))
        return false;
    if (channel(ch).rating.fixedVoltage > 0.0) {
        pushError(-221, "Settings conflict"); // a front switch sets this output
        return false;
    }
    double value = 0.0;
    if (!level(ch, voltage, param, &value))
        return false;
    (voltage ? at(ch).voltageSet : at(ch).currentSet) = value;
    return true;
}

// ---- SimScpiDialect ----

QByteArray SimScpiDialect::handleLine(const QByteArray& lineWithoutLf)
{
    QByteArray line = lineWithoutLf;
    while (!line.isEmpty() && (line.endsWith('\r') || line.endsWith('\n')))
        line.chop(1);
    QList<QByteArray> answers;
    QList<SimScpiNode> branch;
    for (SimScpiCall call : SimScpi::splitLine(line)) {
        QByteArray reply;
        bool known = true;
        if (!call.syntaxOk) {
            pushError(-100, "Command error");
            continue;
        }
        if (!call.common.isEmpty()) {
            const QByteArray& h = call.common;
            if (h == "*IDN" && call.query)
                reply = identificationReply();
            else if (h == "*RST" && !call.query)
                reset();
            else if (h == "*CLS" && !call.query)
                m_errors.clear();
            else if (h == "*OPC" || h == "*ESR" || h == "*STB" || h == "*TST")
                reply = call.query ? (h == "*OPC" ? "1" : "0") : QByteArray();
            else if (h == "*WAI" || h == "*SAV" || h == "*RCL" || h == "*ESE" || h == "*SRE")
                reply = call.query ? QByteArray("0") : QByteArray();
            else
                known = false;
        } else {
            const QList<SimScpiNode> own = call.nodes;
            known = false;
            if (!call.absolute && !branch.isEmpty()) {
                call.nodes = branch + own;
                known = execute(call, &reply);
            }
            if (!known) {
                call.nodes = own;
                if (call.query && is(call, "SYSTem:ERRor[:NEXT]")) {
                    int code = 0;
                    QByteArray text;
                    reply = takeError(&code, &text) ? errorReply(code, text) : errorReply(0, "No error");
                    known = true;
                } else {
                    known = execute(call, &reply);
                }
            }
            branch = call.nodes;
            branch.removeLast();
        }
        if (!known)
            pushError(-113, "Undefined header");
        else if (call.query && !reply.isEmpty())
            answers.append(reply);
    }
    if (answers.isEmpty())
        return QByteArray();
    return answers.join(';') + '\n';
}

QByteArray SimScpiDialect::errorReply(int code, const QByteArray& text) const
{
    return QByteArray::number(code) + ",\"" + text + '"';
}

int SimScpiDialect::channelOrSelected(int suffix)
{
    return checkedChannel(suffix < 0 ? m_selected : suffix);
}

int SimScpiDialect::checkedChannel(int ch)
{
    if (validChannel(ch))
        return ch;
    pushError(-222, "Data out of range");
    return 0;
}

bool SimScpiDialect::needParam(const SimScpiCall& call)
{
    if (!call.params.isEmpty() && !call.params.first().isEmpty())
        return true;
    pushError(-109, "Missing parameter");
    return false;
}

void SimScpiDialect::levelCommand(const SimScpiCall& call, int ch, bool voltage, QByteArray* reply, int param)
{
    if (ch == 0)
        return;
    const QByteArray p = call.params.value(param);
    if (call.query) {
        double value = voltage ? channel(ch).voltageSet : channel(ch).currentSet;
        if (SimScpi::isKeyword(p, "MAXimum"))
            value = voltage && channel(ch).rating.negative ? lowest(ch, true) : highest(ch, voltage);
        else if (SimScpi::isKeyword(p, "MINimum"))
            value = 0.0;
        *reply = voltage ? voltageText(value) : currentText(value);
        return;
    }
    if (p.isEmpty()) {
        pushError(-109, "Missing parameter");
        return;
    }
    setLevel(ch, voltage, p);
}

void SimScpiDialect::switchCommand(const SimScpiCall& call, bool* target, QByteArray* reply, int param)
{
    if (call.query) {
        *reply = boolText(*target);
        return;
    }
    if (call.params.value(param).isEmpty()) {
        pushError(-109, "Missing parameter");
        return;
    }
    bool on = false;
    if (!SimScpi::onOff(call.params.value(param), &on)) {
        pushError(-224, "Illegal parameter value");
        return;
    }
    *target = on;
}

QByteArray SimScpiDialect::measured(int ch, char quantity) const
{
    switch (quantity) {
    case 'V':
        return voltageText(outputVoltage(ch));
    case 'I':
        return currentText(outputCurrent(ch));
    default:
        return powerText(std::fabs(outputVoltage(ch)) * outputCurrent(ch));
    }
}

} // namespace vd
