#pragma once

#include "SimDialect.h"
#include "SimErrorQueue.h"
#include "SimListCommands.h"
#include "SimNumberForm.h"
#include "SimRandom.h"
#include "SimScpiParser.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <memory>

namespace vd {

struct SimModelRating {
    QString model;
    double ratedVoltage = 0.0; // volts the model can deliver
    double ratedCurrent = 0.0; // amperes
};

// The power supply's protocol state machine: parses one received line, changes its state
// and returns the reply. No I/O; PtySimulator puts it behind a pseudo-terminal.
// Not thread-safe: PtySimulator serialises access (see PtySimulator::withInstrument).
class SimInstrument
{
public:
    enum class Regulation { Off, ConstantVoltage, ConstantCurrent };

    explicit SimInstrument(const QString& model = QStringLiteral("K3562"), bool standardProfile = false);
    ~SimInstrument();
    SimInstrument(const SimInstrument&) = delete;
    SimInstrument& operator=(const SimInstrument&) = delete;

    // Other makes: "korvel" (the default) is this instrument's own language; any other id
    // of families() hands every line to that make's dialect (see SimFamily). False, and
    // nothing changed, for an unknown family or a model the family does not have; an empty
    // model names the family's first one.
    bool setFamily(const QString& family, const QString& model = QString());
    QString family() const;
    static QStringList families();
    static QStringList familyModels(const QString& family);
    // True for makes whose commands end when the line falls quiet instead of at a line feed.
    bool commandsEndOnSilence() const { return m_dialect && m_dialect->commandsEndOnSilence(); }

    // Per channel (from 1); the korvel instrument is channel 1.
    int channelCount() const;
    double channelVoltageSet(int ch) const;
    double channelCurrentSet(int ch) const;
    bool channelOutputOn(int ch) const; // delivering: its own and any all-outputs switch on

    // Every model of the family; an unknown name is simulated with SimInstrument::ratingFor's defaults.
    static QStringList knownModels();
    static SimModelRating ratingFor(const QString& model);

    // One received line without its line feed (a trailing carriage return is tolerated).
    // Returns the reply ending in "\n", or an empty array when the line asks nothing
    // (set commands, and queries the instrument does not know: those queue an error).
    QByteArray handleLine(const QByteArray& lineWithoutLf);

    // Identification
    QString model() const { return m_dialect ? m_dialect->model() : m_rating.model; }
    bool standardProfile() const { return m_standardProfile; }
    QString serialNumber() const { return m_serial; }
    void setSerialNumber(const QString& serial) { m_serial = serial; }
    QByteArray identification() const; // the "*IDN?" reply without line feed
    // Replaces the "*IDN?" reply (without line feed) to play foreign or odd instruments;
    // an empty text restores the model's own identification.
    void setIdentificationOverride(const QByteArray& text);

    // Ratings and maxima
    double ratedVoltage() const { return m_rating.ratedVoltage; }
    double ratedCurrent() const { return m_rating.ratedCurrent; }
    double cvMax() const { return m_voltageProtection; }  // "VOLT:PROT?"
    double ccMax() const { return m_currentProtection; }  // "CURR? MAX"

    // Set-points and switches
    double voltageSet() const { return m_dialect ? channelVoltageSet(1) : m_voltageSet; }
    double currentSet() const { return m_dialect ? channelCurrentSet(1) : m_currentSet; }
    bool outputOn() const { return m_dialect ? channelOutputOn(1) : m_outputOn; }
    bool senseOn() const { return m_senseOn; }

    // Output into a resistive load (ohms; 0 or less is a short circuit, infinity an open output).
    void setLoadOhms(double ohms);
    double loadOhms() const { return m_loadOhms; }
    Regulation regulation() const;
    double outputVoltage() const; // noise-free terminal voltage
    double outputCurrent() const; // noise-free output current

    // DVM input: volts + swing * sin(2 pi t / period), t since construction.
    void setDvmInput(double volts, double swingVolts = 0.0, double periodSeconds = 20.0);
    double dvmInput() const;

    // Readings a test needs exactly (a limit plus a ten-millionth, a form of its own):
    // "MEAS:VOLT?" and "MEAS:CURR?" answer these texts (without line feed) whatever the output
    // does, until they are set back to empty.
    void setMeasuredVoltageReply(const QByteArray& text) { m_voltageReply = text; }
    void setMeasuredCurrentReply(const QByteArray& text) { m_currentReply = text; }

    // Reading noise: +-0.5 mV on voltages, +-0.1 mA on currents; deterministic per seed.
    void setNoiseEnabled(bool on) { m_noiseOn = on; }
    bool noiseEnabled() const { return m_noiseOn; }
    void setNoiseSeed(quint64 seed) { m_random.seed(seed); }

    // How real numbers are written in answers (default plain, four decimals).
    void setNumberForm(SimNumberForm form) { m_numberForm = form; }
    SimNumberForm numberForm() const { return m_numberForm; }

    // List memory (see SimListCommands).
    static constexpr int DefaultRepartitionMs = SimListCommands::DefaultRepartitionMs;
    void setRepartitionMs(int ms) { m_list.setRepartitionMs(ms); }
    int repartitionMs() const { return m_list.repartitionMs(); }
    bool repartitioning() const { return m_list.repartitioning(); }
    int listArea() const { return m_list.area(); }
    const SimListMemory& listMemory() const { return m_list.memory(); }
    // Makes "LIST:AREA?" answer n (any number, e.g. 3) until the next "LIST:AREA n" command;
    // -1 restores the real answer.
    void setListAreaReply(int n) { m_list.setAreaReply(n); }

    // Error queue, oldest first, as "code,\"text\"".
    QStringList pendingErrors() const { return m_dialect ? m_dialect->pendingErrors() : m_errors.entries(); }

    void reset(); // "*RST": output off, set-points 0, maxima back to the ratings

private:
    QByteArray execute(const SimScpiCommand& cmd, bool* answered);
    QByteArray query(const SimScpiCommand& cmd, bool* answered);
    void setCommand(const SimScpiCommand& cmd);
    QByteArray number(double value, SimQuantity quantity) const;
    bool parseReal(const QByteArray& text, double maximum, double* out);
    bool parseBool(const QByteArray& text, bool* out);

    SimModelRating m_rating;
    bool m_standardProfile = false;
    QString m_serial = QStringLiteral("000001");
    QByteArray m_idnOverride;
    SimScpiParser m_parser;
    SimListCommands m_list;
    SimErrorQueue m_errors;

    double m_voltageProtection = 0.0;
    double m_currentProtection = 0.0;
    double m_voltageSet = 0.0;
    double m_currentSet = 0.0;
    bool m_outputOn = false;
    bool m_senseOn = false;
    double m_loadOhms = 10.0;

    double m_dvmVolts = 5.0;
    double m_dvmSwing = 0.05;
    double m_dvmPeriod = 20.0;
    QElapsedTimer m_clock;
    QByteArray m_voltageReply;
    QByteArray m_currentReply;

    bool m_noiseOn = true;
    SimRandom m_random{0x5eed};

    SimNumberForm m_numberForm = SimNumberForm::Plain;

    std::unique_ptr<SimDialect> m_dialect; // null while playing korvel
};

} // namespace vd
