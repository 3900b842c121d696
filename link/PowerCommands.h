#pragma once
#include "InstrumentFamily.h"

#include <QObject>
#include <QString>

namespace vd {

class LinkEngine;

// The instrument's command set: every method builds one line and hands it to
// LinkEngine::SendDataToCommPort. Queries take the caller's wait; set commands take an
// error-query flag (appends ";:SYST:ERR?" and expects a reply) and a wait.
class PowerCommands : public QObject
{
    Q_OBJECT
public:
    explicit PowerCommands(LinkEngine* engine, QObject* parent = nullptr);

    LinkEngine* engine() const { return m_engine; }

    // The family whose spelling every line takes (the program's own until set), and the
    // channel its channel commands address.
    void setFamily(const InstrumentFamily& family);
    const InstrumentFamily& family() const { return *m_family; }
    void setChannel(int channel);
    int channel() const { return m_channel; }
    bool listsInHardware() const;

    // List-mode names indexed by the run option: 0 "STEP", 1 "CONT", 2 "LOOP".
    static QString ListModeName(int index);

    void SendPowerReadProductInfomation(int waitMs);
    void SendPowerReadOutputState(int waitMs);
    void SendPowerReadSenseState(int waitMs);
    void SendPowerReadCVMAX(int waitMs);
    void SendPowerReadCCMAX(int waitMs);
    void SendPowerReadPreSetVoltage(int waitMs);
    void SendPowerReadPreSetCurrent(int waitMs);
    void SendPowerReadMeasVoltage(int waitMs);
    void SendPowerReadMeasCurrent(int waitMs);
    void SendPowerReadMeasDVM(int waitMs);
    // Another output than the selected one (0 measured voltage, 1 measured current, 2 output
    // switch), answered under InstrumentState::otherOutputKind; false when the family cannot.
    bool SendPowerReadOtherOutput(int output, int quantity, int waitMs);
    // The instrument answers only once a repartition has finished: the transaction stays open
    // for the whole wait, so a late answer is taken rather than discarded as stale.
    void SendPowerReadListArea(int waitMs);

    void SendPowerSetOutputState(bool on, bool errorQuery = false, int waitMs = 0);
    void SendPowerSetSenseState(bool on, bool errorQuery = false, int waitMs = 0);
    void SendPowerSetCVMAX(double voltage, bool errorQuery = false, int waitMs = 0);
    void SendPowerSetCCMAX(double current, bool errorQuery = false, int waitMs = 0);
    void SendPowerSetVoltage(double voltage, bool errorQuery = false, int waitMs = 0);
    void SendPowerSetCurrent(double current, bool errorQuery = false, int waitMs = 0);
    void SendPowerSetVoltageCurrent(double voltage, double current, bool errorQuery = false,
                                    int waitMs = 0);
    void SendPowerSetListArea(int areaSize, bool errorQuery = false, int waitMs = 0);
    void SendPowerSetListRCL(int fileNumber, bool errorQuery = false, int waitMs = 0);
    void SendPowerSetListMode(const QString& mode, bool errorQuery = false, int waitMs = 0);
    void SendPowerSetListStepCount(int count, bool errorQuery = false, int waitMs = 0);
    void SendPowerSetListVoltage(int step, double voltage, bool errorQuery = false, int waitMs = 0);
    void SendPowerSetListCurrent(int step, double current, bool errorQuery = false, int waitMs = 0);
    void SendPowerSetListWidth(int step, int widthMs, bool errorQuery = false, int waitMs = 0);
    void SendPowerSetListVoltageCurrentWidth(int step, int widthMs, double voltage, double current,
                                             bool errorQuery = false, int waitMs = 0);

private:
    void query(const QString& line, quint8 kind, int waitMs, int replyTimeoutMs = 0);
    void query(FamilyCommand command, quint8 kind, int waitMs);
    void set(const QString& line, quint8 kindWithErrorQuery, bool errorQuery, int waitMs);
    void set(FamilyCommand command, quint8 kindWithErrorQuery, bool errorQuery, int waitMs, double value = 0.0,
             double value2 = 0.0, bool on = false);
    void selectChannel();

    LinkEngine* m_engine;
    const InstrumentFamily* m_family = &InstrumentFamilies::original();
    int m_channel = 1;
    int m_selectedChannel = 0;
};

} // namespace vd
