#include "SimInstrument.h"

#include <QtMath>

#include <cmath>

namespace vd {

namespace {

// Ratings stay at or below the limits the program allows each model.
const SimModelRating kModels[] = {
    {QStringLiteral("K3521"), 30.0, 5.0},   {QStringLiteral("K3522"), 75.0, 2.0},
    {QStringLiteral("K3523"), 150.0, 1.0},  {QStringLiteral("K3541"), 6.0, 60.0},
    {QStringLiteral("K3542"), 30.0, 20.0},  {QStringLiteral("K3543"), 75.0, 8.0},
    {QStringLiteral("K3561"), 15.0, 60.0},  {QStringLiteral("K3562"), 30.0, 35.0},
    {QStringLiteral("K3563"), 75.0, 15.0},  {QStringLiteral("K3564"), 100.0, 12.5},
    {QStringLiteral("K3509"), 32.0, 3.0},
};

constexpr double kVoltageNoise = 0.0005;
constexpr double kCurrentNoise = 0.0001;

QSet<QByteArray> knownHeaders()
{
    return {"*IDN", "*RST", "*CLS", "OUTP", "OUTP:STAT", "SYST:SENS", "SYST:ERR",
            "VOLT", "VOLT:PROT", "CURR", "CURR:PROT", "MEAS:VOLT", "MEAS:CURR", "MEAS:DVM",
            "LIST:AREA", "LIST:RCL", "LIST:MODE", "LIST:COUN", "LIST:VOLT", "LIST:CURR",
            "LIST:WIDT"};
}

} // namespace

SimInstrument::SimInstrument(const QString& model, bool standardProfile)
    : m_rating(ratingFor(model)), m_standardProfile(standardProfile), m_parser(knownHeaders()),
      m_list(m_rating.ratedVoltage, m_rating.ratedCurrent)
{
    m_clock.start();
    reset();
}

SimInstrument::~SimInstrument() = default;

bool SimInstrument::setFamily(const QString& family, const QString& model)
{
    if (family.compare(SimFamily::Korvel, Qt::CaseInsensitive) == 0) {
        if (!model.isEmpty() && !knownModels().contains(model, Qt::CaseInsensitive))
            return false;
        m_dialect.reset();
        if (!model.isEmpty()) {
            m_rating = ratingFor(model);
            m_list = SimListCommands(m_rating.ratedVoltage, m_rating.ratedCurrent);
            reset();
        }
        return true;
    }
    SimFamilyModel found;
    if (!SimFamily::find(family, model, &found))
        return false;
    m_dialect = SimFamily::makeDialect(found);
    m_dialect->setLoadOhms(m_loadOhms);
    m_dialect->setIdentificationOverride(m_idnOverride);
    return true;
}

QString SimInstrument::family() const
{
    return m_dialect ? m_dialect->family() : SimFamily::Korvel;
}

QStringList SimInstrument::families()
{
    return SimFamily::ids();
}

QStringList SimInstrument::familyModels(const QString& family)
{
    return SimFamily::models(family);
}

int SimInstrument::channelCount() const
{
    return m_dialect ? m_dialect->channelCount() : 1;
}

double SimInstrument::channelVoltageSet(int ch) const
{
    if (m_dialect)
        return m_dialect->channel(ch).voltageSet;
    return ch == 1 ? m_voltageSet : 0.0;
}

double SimInstrument::channelCurrentSet(int ch) const
{
    if (m_dialect)
        return m_dialect->channel(ch).currentSet;
    return ch == 1 ? m_currentSet : 0.0;
}

bool SimInstrument::channelOutputOn(int ch) const
{
    if (m_dialect)
        return m_dialect->delivering(ch);
    return ch == 1 && m_outputOn;
}

void SimInstrument::setIdentificationOverride(const QByteArray& text)
{
    m_idnOverride = text;
    if (m_dialect)
        m_dialect->setIdentificationOverride(text);
}

void SimInstrument::setLoadOhms(double ohms)
{
    m_loadOhms = ohms;
    if (m_dialect)
        m_dialect->setLoadOhms(ohms);
}

QStringList SimInstrument::knownModels()
{
    QStringList names;
    for (const SimModelRating& r : kModels)
        names.append(r.model);
    return names;
}

SimModelRating SimInstrument::ratingFor(const QString& model)
{
    for (const SimModelRating& r : kModels) {
        if (r.model.compare(model, Qt::CaseInsensitive) == 0)
            return r;
    }
    // Models outside the family behave like the smallest 30 V / 5 A unit.
    return SimModelRating{model, 30.0, 5.0};
}

void SimInstrument::reset()
{
    if (m_dialect)
        m_dialect->reset();
    m_voltageProtection = m_rating.ratedVoltage;
    m_currentProtection = m_rating.ratedCurrent;
    m_voltageSet = 0.0;
    m_currentSet = 0.0;
    m_outputOn = false;
    m_senseOn = false;
}

QByteArray SimInstrument::identification() const
{
    if (m_dialect)
        return m_dialect->identificationReply();
    if (!m_idnOverride.isEmpty())
        return m_idnOverride;
    const QByteArray maker = m_standardProfile ? QByteArrayLiteral("KORVEL ELECTRONIC")
                                               : QByteArrayLiteral("KORVEL");
    const QByteArray firmware = m_standardProfile ? QByteArrayLiteral("V6.00") : QByteArrayLiteral("V1.20");
    return maker + ',' + m_rating.model.toLatin1() + ',' + m_serial.toLatin1() + ',' + firmware;
}

SimInstrument::Regulation SimInstrument::regulation() const
{
    if (!m_outputOn)
        return Regulation::Off;
    if (m_loadOhms <= 0.0)
        return Regulation::ConstantCurrent;
    return (m_voltageSet / m_loadOhms > m_currentSet) ? Regulation::ConstantCurrent
                                                     : Regulation::ConstantVoltage;
}

double SimInstrument::outputVoltage() const
{
    switch (regulation()) {
    case Regulation::Off:
        return 0.0;
    case Regulation::ConstantVoltage:
        return m_voltageSet;
    case Regulation::ConstantCurrent:
        return m_loadOhms <= 0.0 ? 0.0 : m_currentSet * m_loadOhms;
    }
    return 0.0;
}

double SimInstrument::outputCurrent() const
{
    switch (regulation()) {
    case Regulation::Off:
        return 0.0;
    case Regulation::ConstantVoltage:
        return std::isinf(m_loadOhms) ? 0.0 : m_voltageSet / m_loadOhms;
    case Regulation::ConstantCurrent:
        return m_currentSet;
    }
    return 0.0;
}

void SimInstrument::setDvmInput(double volts, double swingVolts, double periodSeconds)
{
    m_dvmVolts = volts;
    m_dvmSwing = swingVolts;
    m_dvmPeriod = periodSeconds > 0.0 ? periodSeconds : 20.0;
}

double SimInstrument::dvmInput() const
{
    const double t = double(m_clock.elapsed()) / 1000.0;
    return m_dvmVolts + m_dvmSwing * std::sin(2.0 * M_PI * t / m_dvmPeriod);
}

QByteArray SimInstrument::handleLine(const QByteArray& lineWithoutLf)
{
    if (m_dialect)
        return m_dialect->handleLine(lineWithoutLf);
    m_list.finishRepartition();
    QByteArray line = lineWithoutLf;
    while (!line.isEmpty() && (line.endsWith('\r') || line.endsWith('\n')))
        line.chop(1);
    if (line.trimmed().isEmpty())
        return QByteArray();

    QList<QByteArray> answers;
    for (const SimScpiCommand& cmd : m_parser.parse(line)) {
        bool answered = false;
        const QByteArray part = execute(cmd, &answered);
        if (answered)
            answers.append(part);
    }
    if (answers.isEmpty())
        return QByteArray();
    return answers.join(';') + '\n';
}

QByteArray SimInstrument::execute(const SimScpiCommand& cmd, bool* answered)
{
    if (!cmd.syntaxOk) {
        m_errors.push(-100, "Command error");
        return QByteArray();
    }
    if (!cmd.known) {
        m_errors.push(-113, "Undefined header");
        return QByteArray();
    }
    if (cmd.query)
        return query(cmd, answered);
    setCommand(cmd);
    return QByteArray();
}

QByteArray SimInstrument::query(const SimScpiCommand& cmd, bool* answered)
{
    *answered = true;
    const QByteArray& h = cmd.header;
    const QByteArray param = cmd.params.value(0).toUpper();
    const auto measured = [this](double value, double noise) {
        return m_noiseOn ? value + m_random.symmetric(noise) : value;
    };
    if (h == "MEAS:VOLT" && !m_voltageReply.isEmpty())
        return m_voltageReply;
    if (h == "MEAS:CURR" && !m_currentReply.isEmpty())
        return m_currentReply;

    if (h == "*IDN")
        return identification();
    if (h == "OUTP" || h == "OUTP:STAT")
        return m_outputOn ? "1" : "0";
    if (h == "SYST:SENS")
        return m_senseOn ? "1" : "0";
    if (h == "SYST:ERR")
        return m_errors.pop();
    if (h == "VOLT:PROT")
        return number(param.startsWith("MAX") ? m_rating.ratedVoltage : m_voltageProtection, SimQuantity::Voltage);
    if (h == "CURR:PROT")
        return number(param.startsWith("MAX") ? m_rating.ratedCurrent : m_currentProtection, SimQuantity::Current);
    if (h == "VOLT") {
        if (param.startsWith("MAX"))
            return number(m_voltageProtection, SimQuantity::Voltage);
        return number(param.startsWith("MIN") ? 0.0 : m_voltageSet, SimQuantity::Voltage);
    }
    if (h == "CURR") {
        if (param.startsWith("MAX"))
            return number(m_currentProtection, SimQuantity::Current);
        return number(param.startsWith("MIN") ? 0.0 : m_currentSet, SimQuantity::Current);
    }
    if (h == "MEAS:VOLT")
        return number(m_outputOn ? qMax(0.0, measured(outputVoltage(), kVoltageNoise)) : 0.0, SimQuantity::Voltage);
    if (h == "MEAS:CURR")
        return number(m_outputOn ? qMax(0.0, measured(outputCurrent(), kCurrentNoise)) : 0.0, SimQuantity::Current);
    if (h == "MEAS:DVM")
        return number(measured(dvmInput(), kVoltageNoise), SimQuantity::Voltage);
    if (h.startsWith("LIST:"))
        return m_list.query(cmd, m_numberForm, m_errors, answered);

    *answered = false;
    m_errors.push(-113, "Undefined header");
    return QByteArray();
}

void SimInstrument::setCommand(const SimScpiCommand& cmd)
{
    const QByteArray& h = cmd.header;
    if (h == "*RST") {
        reset();
        return;
    }
    if (h == "*CLS") {
        m_errors.clear();
        return;
    }
    if (h == "*IDN" || h == "SYST:ERR" || h.startsWith("MEAS:")) {
        m_errors.push(-113, "Undefined header");
        return;
    }
    if (cmd.params.isEmpty() || cmd.params.first().isEmpty()) {
        m_errors.push(-109, "Missing parameter");
        return;
    }
    const QByteArray& p = cmd.params.first();

    if (h == "OUTP" || h == "OUTP:STAT" || h == "SYST:SENS") {
        bool on = false;
        if (!parseBool(p, &on))
            return;
        (h == "SYST:SENS" ? m_senseOn : m_outputOn) = on;
        return;
    }
    double value = 0.0;
    if (h == "VOLT") {
        if (parseReal(p, m_voltageProtection, &value))
            m_voltageSet = value;
        return;
    }
    if (h == "CURR") {
        if (parseReal(p, m_currentProtection, &value))
            m_currentSet = value;
        return;
    }
    if (h == "VOLT:PROT") {
        if (parseReal(p, m_rating.ratedVoltage, &value)) {
            m_voltageProtection = value;
            m_voltageSet = qMin(m_voltageSet, value);
        }
        return;
    }
    if (h == "CURR:PROT") {
        if (parseReal(p, m_rating.ratedCurrent, &value)) {
            m_currentProtection = value;
            m_currentSet = qMin(m_currentSet, value);
        }
        return;
    }
    m_list.set(cmd, m_errors); // every other header is a list command
}

QByteArray SimInstrument::number(double value, SimQuantity quantity) const
{
    return formatSimNumber(value, quantity, m_numberForm);
}

// Out-of-range set-points are clamped to the maximum (and to 0), with an error entry
// so an error query still tells the operator.
bool SimInstrument::parseReal(const QByteArray& text, double maximum, double* out)
{
    const QByteArray upper = text.toUpper();
    if (upper.startsWith("MAX")) {
        *out = maximum;
        return true;
    }
    if (upper.startsWith("MIN")) {
        *out = 0.0;
        return true;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        m_errors.push(-224, "Illegal parameter value");
        return false;
    }
    if (value < 0.0 || value > maximum)
        m_errors.push(-222, "Data out of range");
    *out = qBound(0.0, value, maximum);
    return true;
}

bool SimInstrument::parseBool(const QByteArray& text, bool* out)
{
    const QByteArray upper = text.toUpper();
    if (upper == "1" || upper == "ON") {
        *out = true;
        return true;
    }
    if (upper == "0" || upper == "OFF") {
        *out = false;
        return true;
    }
    m_errors.push(-224, "Illegal parameter value");
    return false;
}

} // namespace vd
