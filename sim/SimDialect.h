#pragma once

#include "SimFamily.h"
#include "SimScpiTools.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVector>

namespace vd {

struct SimChannel {
    SimChannelRating rating;
    double voltageSet = 0.0;
    double currentSet = 0.0;
    bool on = false;              // the channel's own switch
    double voltageProtection = 0.0;
    bool voltageProtectionOn = false;
    bool currentProtectionOn = false;
};

// Another make's supply: its channels into the resistive load, its error queue and its
// command language. Readings carry no noise, so tests can compare reply texts exactly.
// No I/O; SimInstrument hands it the lines.
class SimDialect
{
public:
    explicit SimDialect(const SimFamilyModel& model);
    virtual ~SimDialect() = default;

    // One received command line (or, for makes without terminators, one burst of bytes).
    // Returns the reply with the make's terminator, or empty when nothing answers.
    virtual QByteArray handleLine(const QByteArray& line) = 0;
    virtual QByteArray identification() const = 0;
    // Korad-style makes end a command by falling quiet instead of by a line feed.
    virtual bool commandsEndOnSilence() const { return false; }
    virtual void reset();

    QString family() const { return m_model.family; }
    QString model() const { return m_model.model; }
    int channelCount() const { return int(m_channels.size()); }
    const SimChannel& channel(int ch) const; // from 1; an empty channel when out of range
    // A channel delivers when its own switch and the all-outputs switch (where the make has
    // one) are both on.
    bool delivering(int ch) const;
    bool constantCurrent(int ch) const;
    double outputVoltage(int ch) const; // signed, as at the terminals
    double outputCurrent(int ch) const;

    void setLoadOhms(double ohms) { m_loadOhms = ohms; }
    void setIdentificationOverride(const QByteArray& text) { m_idnOverride = text; }
    QByteArray identificationReply() const;
    QStringList pendingErrors() const;

protected:
    bool validChannel(int ch) const { return ch >= 1 && ch <= channelCount(); }
    SimChannel& at(int ch) { return m_channels[ch - 1]; }
    void pushError(int code, const char* text);
    bool takeError(int* code, QByteArray* text);

    // Set-point limits of a channel; MIN/MAX/DEF in place of a value.
    double lowest(int ch, bool voltage) const;
    double highest(int ch, bool voltage) const;
    // Parses a level for channel ch; an unusable or out-of-range value queues an error
    // and leaves the set-point alone, as the makes' SCPI parsers do.
    bool level(int ch, bool voltage, const QByteArray& param, double* out);
    bool setLevel(int ch, bool voltage, const QByteArray& param);

    SimFamilyModel m_model;
    QVector<SimChannel> m_channels;
    bool m_master = true; // the all-outputs switch; stays on for makes without one
    int m_selected = 1;
    double m_loadOhms = 10.0;
    QByteArray m_idnOverride;
    QList<QPair<int, QByteArray>> m_errors;
};

// SCPI makes: a line split at ';', headers resolved against the previous one's branch,
// common commands and the error queue handled here; the make's own headers in execute().
class SimScpiDialect : public SimDialect
{
public:
    using SimDialect::SimDialect;
    QByteArray handleLine(const QByteArray& line) override;

protected:
    // One command; false when the make has no such header (queues "Undefined header").
    virtual bool execute(const SimScpiCall& call, QByteArray* reply) = 0;
    virtual QByteArray errorReply(int code, const QByteArray& text) const;
    virtual QByteArray voltageText(double volts) const { return SimScpi::fixed(volts, 3); }
    virtual QByteArray currentText(double amps) const { return SimScpi::fixed(amps, 4); }
    virtual QByteArray powerText(double watts) const { return SimScpi::fixed(watts, 3); }
    virtual QByteArray boolText(bool on) const { return on ? "1" : "0"; }

    bool is(const SimScpiCall& call, const char* pattern, int* suffix = nullptr) const
    {
        return SimScpi::matches(call.nodes, pattern, suffix);
    }
    // The channel a header suffix names, or the selected one when there is none; 0 (with an
    // error queued) when the make has no such channel.
    int channelOrSelected(int suffix);
    int checkedChannel(int ch); // ch itself, or 0 with an error queued
    bool needParam(const SimScpiCall& call); // queues "Missing parameter" when there is none

    // Shared command bodies: "VOLT 5" / "VOLT?" / "VOLT? MAX" on channel ch, the parameter
    // at index `param` (later ones, such as a channel list, are the caller's).
    void levelCommand(const SimScpiCall& call, int ch, bool voltage, QByteArray* reply, int param = 0);
    void switchCommand(const SimScpiCall& call, bool* target, QByteArray* reply, int param = 0);
    QByteArray measured(int ch, char quantity) const; // 'V', 'I' or 'P'
};

} // namespace vd
