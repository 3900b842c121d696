#include "InstrumentState.h"

#include "Helpers.h"
#include "ReplyDecoding.h"

namespace vd {

namespace {
struct ModelRow {
    const char* model;
    ModelLimits limits;
};

constexpr ModelRow kModelTable[] = {
    {"K3521", {31.0, 5.1}},   {"K3522", {76.0, 2.1}},  {"K3523", {151.0, 1.1}},
    {"K3541", {7.0, 60.1}},   {"K3542", {31.0, 20.1}}, {"K3543", {76.0, 8.1}},
    {"K3561", {16.0, 60.1}},  {"K3562", {31.0, 35.1}}, {"K3563", {76.0, 15.1}},
    {"K3564", {100.0, 12.6}}, {"K3509", {33.1, 3.1}},
};
constexpr ModelLimits kDefaultLimits{31.0, 5.1};
constexpr int kModelMaxLength = 255;

enum ReplyKind : quint8 {
    Identification = 1,
    OutputStateKind = 3,
    SenseStateKind = 4,
    CvMax = 6,
    CcMax = 7,
    PresetVoltageKind = 8,
    PresetCurrentKind = 9,
    MeasVoltage = 10,
    MeasCurrent = 11,
    MeasDvm = 12,
    ListAreaKind = 13,
    ConsoleReplyKind = 14,
    ConsoleErrorQueueKind = 15,
};

int lastIndex(const QByteArray& line)
{
    return int(line.size()) - 1;
}
} // namespace

InstrumentState::InstrumentState(QObject* parent)
    : QObject(parent)
{
}

ModelLimits InstrumentState::limitsForModel(const QString& model)
{
    const QString upper = model.toUpper();
    for (const ModelRow& row : kModelTable) {
        if (upper == QLatin1String(row.model))
            return row.limits;
    }
    return kDefaultLimits;
}

void InstrumentState::SetCVCCLimit(const QString& model)
{
    const ModelLimits limits = limitsForModel(model);
    ModelVoltageLimit = limits.voltage;
    ModelCurrentLimit = limits.current;
}

int InstrumentState::timingProfileForIdentification(const QString& text)
{
    int profile = 1;
    if (text.contains(QStringLiteral("ELECTRONIC")) && text.contains(QStringLiteral(",V6.00")))
        profile = 0;
    if (!text.toUpper().contains(QStringLiteral("KORVEL")))
        profile = 0;
    return profile;
}

void InstrumentState::applyFamily(const InstrumentFamily& family)
{
    Family = &family;
    int channels = 0;
    if (!family.modelLimits(InstrumentModel, 1, nullptr, &channels)) {
        // Identifications without fields ("KORAD KA3005P V5.8"): the model named anywhere in it.
        const QString text = IdentificationText.toUpper();
        for (int i = 0; i < family.modelCount; ++i)
            if (text.contains(QLatin1String(family.models[i].model))) {
                InstrumentModel = QString::fromLatin1(family.models[i].model);
                family.modelLimits(InstrumentModel, 1, nullptr, &channels);
                break;
            }
    }
    Channels = channels > 0 ? channels : family.capabilities.maxChannels;
}

void InstrumentState::applyTableMaxima(int channel)
{
    ChannelLimits limits;
    if (!Family->modelLimits(InstrumentModel, channel, &limits))
        return;  // an unknown model keeps the settings' maxima
    ModelVoltageLimit = limits.volts;
    ModelCurrentLimit = limits.amps;
    emit cvMaxReceived(limits.volts);
    emit ccMaxReceived(limits.amps);
}

bool InstrumentState::identify(const QByteArray& line)
{
    QByteArray body = line;
    if (body.endsWith('\n'))
        body.chop(1);
    // Line noise is no identification: it would name a model, pick limits and unlock the panel.
    const QByteArray text7 = body.endsWith('\r') ? body.left(body.size() - 1) : body;
    for (const char c : text7) {
        if (uchar(c) < 0x20 || uchar(c) > 0x7E)
            return false;
    }
    const QString text = QString::fromLatin1(body);
    IdentificationText = QString::fromLatin1(text7);
    InstrumentModel = GetDelimitedField(text, QLatin1Char(','), 1).left(kModelMaxLength);
    SetCVCCLimit(InstrumentModel);
    TimingProfile = timingProfileForIdentification(text);
    emit identified();
    return true;
}

bool InstrumentState::readingValue(const QByteArray& line, double* value)
{
    if (!CheckRevDataValidValue(line, lastIndex(line)))
        return false;
    bool converted = false;
    *value = ConvRevDataToNumericalValue(line, lastIndex(line), &converted);
    // Five number characters that do not form a number ("+-+-+") are no reading either.
    return converted;
}

bool InstrumentState::storeMeasurement(int channel, const QByteArray& line)
{
    double value = 0.0;
    if (!readingValue(line, &value))
        return false;
    switch (channel) {
    case 0:
        MeasuredVoltage = value;
        break;
    case 1:
        MeasuredCurrent = value;
        break;
    default:
        MeasuredDvm = value;
        break;
    }
    emit measured(channel, value);
    return true;
}

ReplyOutcome InstrumentState::handleReply(quint8 kind, const QByteArray& line)
{
    const int last = lastIndex(line);
    bool converted = false;
    const auto number = [&] { return ConvRevDataToNumericalValue(line, last, &converted); };
    switch (kind) {
    case Identification:
        return {true, identify(line)};
    case OutputStateKind:
    case SenseStateKind: {
        // An unreadable state keeps the one shown: the switch must not claim "off" from noise.
        quint8 state = 0;
        if (!switchState(line, &state))
            return {true, false};
        if (kind == OutputStateKind) {
            OutputState = state;
            emit outputStateChanged(state);
        } else {
            SenseState = state;
            emit senseStateChanged(state);
        }
        return {true, true};
    }
    case CvMax:
    case CcMax: {
        // An unreadable maximum keeps the previous one: a maximum of 0 would lock every knob.
        const double value = number();
        if (converted) {
            if (kind == CvMax)
                emit cvMaxReceived(value);
            else
                emit ccMaxReceived(value);
        }
        return {true, converted};
    }
    case PresetVoltageKind:
    case PresetCurrentKind: {
        // An unreadable set-point keeps the knob where it is; 0 would be a set-point never made.
        const double value = number();
        if (!converted)
            return {true, false};
        if (kind == PresetVoltageKind) {
            PresetVoltage = value;
            emit presetVoltageReceived(value);
        } else {
            PresetCurrent = value;
            emit presetCurrentReceived(value);
        }
        return {true, true};
    }
    case MeasVoltage:
    case MeasCurrent:
    case MeasDvm: {
        const bool valid = storeMeasurement(kind - MeasVoltage, line);
        return {valid, valid};
    }
    case ListAreaKind: {
        const qint64 n = TruncateReplyValue(number());
        ListArea = (n == 1 || n == 2 || n == 4 || n == 8) ? int(n) : 0;
        emit listAreaReceived(ListArea);
        return {true, converted};
    }
    case ConsoleReplyKind:
    case ConsoleErrorQueueKind: {
        // Shown as the instrument wrote it, without the line end; control bytes as dots.
        QByteArray text = line;
        while (text.endsWith('\n') || text.endsWith('\r'))
            text.chop(1);
        for (char& c : text)
            if (uchar(c) < 0x20 || uchar(c) > 0x7E)
                c = '.';
        emit consoleReply(kind == ConsoleErrorQueueKind, QString::fromLatin1(text));
        return {true, true};
    }
    default:
        if (kind >= OtherOutputKindBase && kind < OtherOutputKindBase + 4 * (MaxOtherOutput + 1))
            return otherOutputReply(kind, line);
        return {true, true};
    }
}

bool InstrumentState::switchState(const QByteArray& line, quint8* state) const
{
    bool converted = false;
    double value = ConvRevDataToNumericalValue(line, lastIndex(line), &converted);
    if (!converted) {
        // Families that answer in words ("ON", "OFF").
        const QByteArray word = line.trimmed().toUpper();
        if (Family != &InstrumentFamilies::original() && (word == "ON" || word == "OFF")) {
            value = word == "ON" ? 1.0 : 0.0;
            converted = true;
        }
    }
    if (converted)
        *state = quint8(TruncateReplyValue(value) & 0xFF);
    return converted;
}

ReplyOutcome InstrumentState::otherOutputReply(quint8 kind, const QByteArray& line)
{
    const int output = (kind - OtherOutputKindBase) / 4;
    const int quantity = (kind - OtherOutputKindBase) % 4;
    if (quantity == 2) {
        quint8 state = 0;
        if (!switchState(line, &state))
            return {true, false};
        emit outputSwitchRead(output, state);
        return {true, true};
    }
    double value = 0.0;
    if (quantity > 1 || !readingValue(line, &value))
        return {false, false};
    emit outputMeasured(output, quantity, value);
    return {true, true};
}

} // namespace vd
