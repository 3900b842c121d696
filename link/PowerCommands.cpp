#include "PowerCommands.h"

#include "Helpers.h"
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

QString onOff(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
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

void PowerCommands::query(const QString& line, quint8 kind, int waitMs, int replyTimeoutMs)
{
    m_engine->SendDataToCommPort(line, kind, waitMs, replyTimeoutMs);
}

void PowerCommands::set(const QString& line, quint8 kindWithErrorQuery, bool errorQuery, int waitMs)
{
    if (errorQuery)
        m_engine->SendDataToCommPort(line + QStringLiteral(";:SYST:ERR?"), kindWithErrorQuery, waitMs);
    else
        m_engine->SendDataToCommPort(line, LinkEngine::NoReplyExpected, waitMs);
}

void PowerCommands::SendPowerReadProductInfomation(int waitMs) { query(QStringLiteral("*IDN?"), 1, waitMs); }
void PowerCommands::SendPowerReadOutputState(int waitMs) { query(QStringLiteral("OUTP?"), 3, waitMs); }
void PowerCommands::SendPowerReadSenseState(int waitMs) { query(QStringLiteral("SYST:SENS?"), 4, waitMs); }
void PowerCommands::SendPowerReadCVMAX(int waitMs) { query(QStringLiteral("VOLT:PROT?"), 6, waitMs); }
void PowerCommands::SendPowerReadCCMAX(int waitMs) { query(QStringLiteral("CURR? MAX"), 7, waitMs); }
void PowerCommands::SendPowerReadPreSetVoltage(int waitMs) { query(QStringLiteral("VOLT?"), 8, waitMs); }
void PowerCommands::SendPowerReadPreSetCurrent(int waitMs) { query(QStringLiteral("CURR?"), 9, waitMs); }
void PowerCommands::SendPowerReadMeasVoltage(int waitMs) { query(QStringLiteral("MEAS:VOLT?"), 10, waitMs); }
void PowerCommands::SendPowerReadMeasCurrent(int waitMs) { query(QStringLiteral("MEAS:CURR?"), 11, waitMs); }
void PowerCommands::SendPowerReadMeasDVM(int waitMs) { query(QStringLiteral("MEAS:DVM?"), 12, waitMs); }
void PowerCommands::SendPowerReadListArea(int waitMs) { query(QStringLiteral("LIST:AREA?"), 13, waitMs, waitMs); }

void PowerCommands::SendPowerSetOutputState(bool on, bool errorQuery, int waitMs)
{
    set(QStringLiteral("OUTP ") + onOff(on), 50, errorQuery, waitMs);
}

void PowerCommands::SendPowerSetSenseState(bool on, bool errorQuery, int waitMs)
{
    set(QStringLiteral("SYST:SENS ") + onOff(on), 51, errorQuery, waitMs);
}

void PowerCommands::SendPowerSetCVMAX(double voltage, bool errorQuery, int waitMs)
{
    set(QStringLiteral("VOLT:PROT ") + real(voltage), 53, errorQuery, waitMs);
}

void PowerCommands::SendPowerSetCCMAX(double current, bool errorQuery, int waitMs)
{
    set(QStringLiteral("CURR:PROT ") + real(current), 54, errorQuery, waitMs);
}

void PowerCommands::SendPowerSetVoltage(double voltage, bool errorQuery, int waitMs)
{
    set(QStringLiteral("VOLT ") + real(voltage), 55, errorQuery, waitMs);
}

void PowerCommands::SendPowerSetCurrent(double current, bool errorQuery, int waitMs)
{
    set(QStringLiteral("CURR ") + real(current), 56, errorQuery, waitMs);
}

void PowerCommands::SendPowerSetVoltageCurrent(double voltage, double current, bool errorQuery,
                                               int waitMs)
{
    set(QStringLiteral("VOLT ") + real(voltage) + QStringLiteral(";CURR ") + real(current), 57,
        errorQuery, waitMs);
}

void PowerCommands::SendPowerSetListArea(int areaSize, bool errorQuery, int waitMs)
{
    set(QStringLiteral("LIST:AREA ") + integer(areaSize), 80, errorQuery, waitMs);
}

void PowerCommands::SendPowerSetListRCL(int fileNumber, bool errorQuery, int waitMs)
{
    set(QStringLiteral("LIST:RCL ") + integer(fileNumber), 81, errorQuery, waitMs);
}

void PowerCommands::SendPowerSetListMode(const QString& mode, bool errorQuery, int waitMs)
{
    set(QStringLiteral("LIST:MODE ") + mode, 82, errorQuery, waitMs);
}

void PowerCommands::SendPowerSetListStepCount(int count, bool errorQuery, int waitMs)
{
    set(QStringLiteral("LIST:COUN ") + integer(count), 83, errorQuery, waitMs);
}

void PowerCommands::SendPowerSetListVoltage(int step, double voltage, bool errorQuery, int waitMs)
{
    set(QStringLiteral("LIST:VOLT ") + integer(step) + QLatin1Char(',') + real(voltage), 84,
        errorQuery, waitMs);
}

void PowerCommands::SendPowerSetListCurrent(int step, double current, bool errorQuery, int waitMs)
{
    set(QStringLiteral("LIST:CURR ") + integer(step) + QLatin1Char(',') + real(current), 85,
        errorQuery, waitMs);
}

void PowerCommands::SendPowerSetListWidth(int step, int widthMs, bool errorQuery, int waitMs)
{
    set(QStringLiteral("LIST:WIDT ") + integer(step) + QLatin1Char(',') + integer(widthMs), 86,
        errorQuery, waitMs);
}

void PowerCommands::SendPowerSetListVoltageCurrentWidth(int step, int widthMs, double voltage,
                                                        double current, bool errorQuery, int waitMs)
{
    const QString s = integer(step) + QLatin1Char(',');
    set(QStringLiteral("LIST:VOLT ") + s + real(voltage) + QStringLiteral(";CURR ") + s
            + real(current) + QStringLiteral(";WIDT ") + s + integer(widthMs),
        87, errorQuery, waitMs);
}

} // namespace vd
