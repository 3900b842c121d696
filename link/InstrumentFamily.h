#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace vd {

// What the program asks of an instrument, whatever its make spells it like.
enum class FamilyCommand : int {
    ReadOutput,
    ReadSense,
    ReadVoltageMax,
    ReadCurrentMax,
    ReadVoltageSet,
    ReadCurrentSet,
    MeasureVoltage,
    MeasureCurrent,
    MeasureDvm,
    SetOutput,
    SetSense,
    SetVoltageMax,
    SetCurrentMax,
    SetVoltage,
    SetCurrent,
    SetVoltageCurrent,
    SelectChannel,  // sent before a channel's command when the family addresses channels that way
    SetAllOutputs,
    ReadError,
    Count
};

struct ChannelLimits
{
    double volts = 0.0;
    double amps = 0.0;
};

// A model the family's maxima table knows: its channels and each one's limits.
struct FamilyModel
{
    const char* model;
    int channels;
    std::array<ChannelLimits, 4> limits;
};

struct FamilyCapabilities
{
    bool dvm = false;
    bool sense = false;
    bool hardwareList = false;
    bool allOutputs = false;
    int maxChannels = 1;
};

// One make's way of saying things: a row of the table below. Command texts are templates:
// {ch} the channel number, {v} volts, {a} amps, {on} the family's on or off word; a switch
// spelled as two different commands is written "on form|off form". A command the family
// lacks is nullptr and is never sent.
struct InstrumentFamily
{
    const char* id;              // kept in syscfg.ini
    const char* name;            // shown in the configuration dialog
    const char* identifyPattern; // matched, without case, against the identification reply
    std::array<const char*, int(FamilyCommand::Count)> commands;
    const char* onWord;
    const char* offWord;
    int voltDecimals;
    int ampDecimals;
    bool errorQueryAppends;      // ";:SYST:ERR?" may follow a set line
    bool maximaByQuery;          // else from the model table
    const FamilyModel* models;
    int modelCount;
    FamilyCapabilities capabilities;
    // A channel delivers only while the all-outputs (master) switch is on too: switching a
    // channel on switches the master on as well.
    bool masterGatesOutputs = false;
    // Lines end with the terminator; an instrument that sends none ends its replies by
    // falling quiet for quietEndMs (0: replies end with a line feed).
    const char* terminator = "\n";
    int quietEndMs = 0;
    int numberWidth = 0;  // set numbers zero-padded to this many characters (0: as wide as needed)
    int commandGapMs = 0;  // the least time between two lines the instrument can take apart

    bool has(FamilyCommand c) const { return commands[size_t(c)] != nullptr; }
    // The line for a command, or an empty string when the family lacks it.
    QString line(FamilyCommand c, int channel = 1, double value = 0.0, double value2 = 0.0, bool on = false) const;
    // A model's limits on a channel, when the table knows the model.
    bool modelLimits(const QString& model, int channel, ChannelLimits* limits, int* channels = nullptr) const;
};

namespace InstrumentFamilies {

// The family the program was made for: always the first row.
const InstrumentFamily& original();
int count();
const InstrumentFamily& at(int index);
// nullptr for an id no row has.
const InstrumentFamily* byId(const QString& id);
// The family whose identification pattern matches; the original family when none does.
const InstrumentFamily& forIdentification(const QString& identification);
// The setting's choice: "auto" (or anything no row has) follows the identification.
const InstrumentFamily& choose(const QString& setting, const QString& identification);

QString automaticId();

} // namespace InstrumentFamilies

} // namespace vd
