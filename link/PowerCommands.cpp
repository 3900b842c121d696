#include "PowerCommands.h"

#include "Helpers.h"
#include "InstrumentState.h"
#include "LinkEngine.h"

namespace vd {

namespace {
// Wire numbers: "." and four decimals whatever the locale.
QString real(double value)
{
    return FormatWithDot("%-.4f", value);
}

QString integer(int value)
{
    return QString::number(value);
}

} // namespace

PowerCommands::PowerCommands(LinkEngine* engine, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
{
}

QString PowerCommands::ListModeName(int index)
{
    static const char* const names[] = {"STEP", "CONT", "LOOP"};
    if (index < 0 || index > 2)
        return QString();
    return QString::fromLatin1(names[index]);
}

void PowerCommands::setFamily(const InstrumentFamily& family)
{
    m_family = &family;
    m_selectedChannel = 0;  // nothing is known to be selected on a new instrument
}

void PowerCommands::setChannel(int channel)
{
    m_channel = qBound(1, channel, qMax(1, m_family->capabilities.maxChannels));
}

void PowerCommands::selectChannel()
{
    if (!m_family->has(FamilyCommand::SelectChannel) || m_selectedChannel == m_channel)
        return;
    m_engine->SendDataToCommPort(m_family->line(FamilyCommand::SelectChannel, m_channel), LinkEngine::NoReplyExpected, 0);
    m_selectedChannel = m_channel;
}

void PowerCommands::query(const QString& line, quint8 kind, int waitMs, int replyTimeoutMs)
{
    m_engine->SendDataToCommPort(line, kind, waitMs, replyTimeoutMs);
}

void PowerCommands::query(FamilyCommand command, quint8 kind, int waitMs)
{
    if (!m_family->has(command))
        return;
    selectChannel();
    query(m_family->line(command, m_channel), kind, waitMs);
}

void PowerCommands::set(const QString& line, quint8 kindWithErrorQuery, bool errorQuery, int waitMs)
{
    if (errorQuery && m_family->errorQueryAppends)
        m_engine->SendDataToCommPort(line + QStringLiteral(";:") + m_family->line(FamilyCommand::ReadError),
                                     kindWithErrorQuery, waitMs);
    else if (errorQuery && m_family->has(FamilyCommand::ReadError)) {
        m_engine->SendDataToCommPort(line, LinkEngine::NoReplyExpected, 0);
        m_engine->SendDataToCommPort(m_family->line(FamilyCommand::ReadError), kindWithErrorQuery, waitMs);
    } else
        m_engine->SendDataToCommPort(line, LinkEngine::NoReplyExpected, waitMs);
}

void PowerCommands::set(FamilyCommand command, quint8 kindWithErrorQuery, bool errorQuery, int waitMs, double value,
                        double value2, bool on)
{
    if (!m_family->has(command))
        return;
    selectChannel();
    set(m_family->line(command, m_channel, value, value2, on), kindWithErrorQuery, errorQuery, waitMs);
}

bool PowerCommands::listsInHardware() const
{
    return m_family->capabilities.hardwareList;
}

void PowerCommands::SendPowerReadProductInfomation(int waitMs) { query(QStringLiteral("*IDN?"), 1, waitMs); }
void PowerCommands::SendPowerReadOutputState(int waitMs) { query(FamilyCommand::ReadOutput, 3, waitMs); }
void PowerCommands::SendPowerReadSenseState(int waitMs) { query(FamilyCommand::ReadSense, 4, waitMs); }
void PowerCommands::SendPowerReadCVMAX(int waitMs) { query(FamilyCommand::ReadVoltageMax, 6, waitMs); }
void PowerCommands::SendPowerReadCCMAX(int waitMs) { query(FamilyCommand::ReadCurrentMax, 7, waitMs); }
void PowerCommands::SendPowerReadPreSetVoltage(int waitMs) { query(FamilyCommand::ReadVoltageSet, 8, waitMs); }
void PowerCommands::SendPowerReadPreSetCurrent(int waitMs) { query(FamilyCommand::ReadCurrentSet, 9, waitMs); }
void PowerCommands::SendPowerReadMeasVoltage(int waitMs) { query(FamilyCommand::MeasureVoltage, 10, waitMs); }
void PowerCommands::SendPowerReadMeasCurrent(int waitMs) { query(FamilyCommand::MeasureCurrent, 11, waitMs); }
void PowerCommands::SendPowerReadMeasDVM(int waitMs) { query(FamilyCommand::MeasureDvm, 12, waitMs); }
bool PowerCommands::SendPowerReadOtherOutput(int output, int quantity, int waitMs)
{
    static const FamilyCommand commands[] = {FamilyCommand::MeasureVoltage, FamilyCommand::MeasureCurrent,
                                             FamilyCommand::ReadOutput};
    if (quantity < 0 || quantity > 2 || output < 1 || output > InstrumentState::MaxOtherOutput ||
        output > m_family->capabilities.maxChannels || !m_family->has(commands[quantity]))
        return false;
    // Addressed like the selected channel, which the next line for it selects again.
    const int selected = m_channel;
    m_channel = output;
    query(commands[quantity], InstrumentState::otherOutputKind(output, quantity), waitMs);
    m_channel = selected;
    return true;
}

void PowerCommands::SendPowerReadListArea(int waitMs)
{
    if (listsInHardware())
        query(QStringLiteral("LIST:AREA?"), 13, waitMs, waitMs);
}

void PowerCommands::SendPowerSetOutputState(bool on, bool errorQuery, int waitMs)
{
    const bool master = on && m_family->masterGatesOutputs;
    set(FamilyCommand::SetOutput, 50, errorQuery && !master, master ? 0 : waitMs, 0.0, 0.0, on);
    if (master)
        set(FamilyCommand::SetAllOutputs, 50, errorQuery, waitMs, 0.0, 0.0, true);
}

void PowerCommands::SendPowerSetSenseState(bool on, bool errorQuery, int waitMs)
{
    set(FamilyCommand::SetSense, 51, errorQuery, waitMs, 0.0, 0.0, on);
}

void PowerCommands::SendPowerSetCVMAX(double voltage, bool errorQuery, int waitMs)
{
    set(FamilyCommand::SetVoltageMax, 53, errorQuery, waitMs, voltage);
}

void PowerCommands::SendPowerSetCCMAX(double current, bool errorQuery, int waitMs)
{
    set(FamilyCommand::SetCurrentMax, 54, errorQuery, waitMs, current);
}

void PowerCommands::SendPowerSetVoltage(double voltage, bool errorQuery, int waitMs)
{
    set(FamilyCommand::SetVoltage, 55, errorQuery, waitMs, voltage);
}

void PowerCommands::SendPowerSetCurrent(double current, bool errorQuery, int waitMs)
{
    set(FamilyCommand::SetCurrent, 56, errorQuery, waitMs, current);
}

void PowerCommands::SendPowerSetVoltageCurrent(double voltage, double current, bool errorQuery,
                                               int waitMs)
{
    if (m_family->has(FamilyCommand::SetVoltageCurrent)) {
        set(FamilyCommand::SetVoltageCurrent, 57, errorQuery, waitMs, voltage, current);
        return;
    }
    set(FamilyCommand::SetVoltage, 55, false, 0, voltage);
    set(FamilyCommand::SetCurrent, 57, errorQuery, waitMs, current);
}

void PowerCommands::SendPowerSetListArea(int areaSize, bool errorQuery, int waitMs)
{
    if (!listsInHardware())
        return;
    set(QStringLiteral("LIST:AREA ") + integer(areaSize), 80, errorQuery, waitMs);
}

void PowerCommands::SendPowerSetListRCL(int fileNumber, bool errorQuery, int waitMs)
{
    if (!listsInHardware())
        return;
    set(QStringLiteral("LIST:RCL ") + integer(fileNumber), 81, errorQuery, waitMs);
}

void PowerCommands::SendPowerSetListMode(const QString& mode, bool errorQuery, int waitMs)
{
    if (!listsInHardware())
        return;
    set(QStringLiteral("LIST:MODE ") + mode, 82, errorQuery, waitMs);
}

void PowerCommands::SendPowerSetListStepCount(int count, bool errorQuery, int waitMs)
{
    if (!listsInHardware())
        return;
    set(QStringLiteral("LIST:COUN ") + integer(count), 83, errorQuery, waitMs);
}

void PowerCommands::SendPowerSetListVoltage(int step, double voltage, bool errorQuery, int waitMs)
{
    if (!listsInHardware())
        return;
    set(QStringLiteral("LIST:VOLT ") + integer(step) + QLatin1Char(',') + real(voltage), 84,
        errorQuery, waitMs);
}

void PowerCommands::SendPowerSetListCurrent(int step, double current, bool errorQuery, int waitMs)
{
    if (!listsInHardware())
        return;
    set(QStringLiteral("LIST:CURR ") + integer(step) + QLatin1Char(',') + real(current), 85,
        errorQuery, waitMs);
}

void PowerCommands::SendPowerSetListWidth(int step, int widthMs, bool errorQuery, int waitMs)
{
    if (!listsInHardware())
        return;
    set(QStringLiteral("LIST:WIDT ") + integer(step) + QLatin1Char(',') + integer(widthMs), 86,
        errorQuery, waitMs);
}

void PowerCommands::SendPowerSetListVoltageCurrentWidth(int step, int widthMs, double voltage,
                                                        double current, bool errorQuery, int waitMs)
{
    if (!listsInHardware())
        return;
    const QString s = integer(step) + QLatin1Char(',');
    set(QStringLiteral("LIST:VOLT ") + s + real(voltage) + QStringLiteral(";CURR ") + s
            + real(current) + QStringLiteral(";WIDT ") + s + integer(widthMs),
        87, errorQuery, waitMs);
}

} // namespace vd
