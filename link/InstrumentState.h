#pragma once
#include "InstrumentFamily.h"
#include "LinkTiming.h"
#include "ReplyOutcome.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace vd {

struct ModelLimits {
    double voltage;
    double current;
};

// The instrument as the program knows it: identification, model limits, timing profile and
// the last decoded values. Only handleReply() and the connection set-up write these fields.
class InstrumentState : public QObject
{
    Q_OBJECT
public:
    explicit InstrumentState(QObject* parent = nullptr);

    QString IdentificationText;  // the whole "*IDN?" answer, without its line end
    const InstrumentFamily* Family = &InstrumentFamilies::original();  // chosen at set-up
    int Channels = 1;  // outputs of the identified model
    QString InstrumentModel;
    double ModelVoltageLimit = 0.0;
    double ModelCurrentLimit = 0.0;
    int TimingProfile = 0;
    quint8 OutputState = 0;
    quint8 SenseState = 0;
    double PresetVoltage = 0.0;
    double PresetCurrent = 0.0;
    double MeasuredVoltage = 0.0;
    double MeasuredCurrent = 0.0;
    double MeasuredDvm = 0.0;
    int ListArea = 0;

    // Decodes one complete reply line (line feed included) for the pending reply kind.
    // A line that does not decode leaves the stored values as they were and is not valid.
    ReplyOutcome handleReply(quint8 kind, const QByteArray& line);

    int timing(TimingEntry entry) const { return LinkTiming(entry, TimingProfile); }

    // Replies about an output other than the selected one carry the output in their kind:
    // OtherOutputKindBase + 4 * output + (0 voltage, 1 current, 2 output switch).
    static constexpr quint8 OtherOutputKindBase = 100;
    static constexpr int MaxOtherOutput = 8;
    static quint8 otherOutputKind(int output, int quantity) { return quint8(OtherOutputKindBase + 4 * output + quantity); }

    // The limits of the model table (upper-cased exact match; default row otherwise).
    static ModelLimits limitsForModel(const QString& model);
    void SetCVCCLimit(const QString& model);
    // 1 (fast) for the maker's instruments, 0 for the "ELECTRONIC ... ,V6.00" firmware and
    // for every other maker.
    static int timingProfileForIdentification(const QString& text);
    // A family that does not report its maxima: the model table's for the channel, as if read.
    void applyTableMaxima(int channel);
    // The family's and the model's number of outputs (a model the table does not know: the
    // family's most).
    void applyFamily(const InstrumentFamily& family);

signals:
    void identified();
    void cvMaxReceived(double value);
    void ccMaxReceived(double value);
    void presetVoltageReceived(double value);
    void presetCurrentReceived(double value);
    void measured(int channel, double value);  // 0 voltage, 1 current, 2 DVM
    // A reading of an output that is not the selected one (0 voltage, 1 current), and the
    // state of its output switch.
    void outputMeasured(int output, int quantity, double value);
    void outputSwitchRead(int output, quint8 state);
    void outputStateChanged(quint8 state);
    void senseStateChanged(quint8 state);
    void listAreaReceived(int area);
    // A reply to a line typed in the command console, or the error queue read after one.
    void consoleReply(bool errorQueue, const QString& text);

private:
    bool identify(const QByteArray& line);
    static bool readingValue(const QByteArray& line, double* value);
    bool storeMeasurement(int channel, const QByteArray& line);
    bool switchState(const QByteArray& line, quint8* state) const;
    ReplyOutcome otherOutputReply(quint8 kind, const QByteArray& line);
};

} // namespace vd
