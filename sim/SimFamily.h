#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace vd {

class SimDialect;

struct SimChannelRating {
    double maxVoltage = 0.0;   // highest settable magnitude, volts
    double maxCurrent = 0.0;   // amperes
    bool negative = false;     // delivers negative voltage: set-points run from -maxVoltage to 0
    double fixedVoltage = 0.0; // above 0: not programmable, a front switch sets the voltage
};

struct SimFamilyModel {
    QString family;
    QString model;
    QVector<SimChannelRating> channels;
};

// The makes the simulator can play besides its own ("korvel", the default, which
// SimInstrument plays itself): their ids, their models, and the dialect that speaks for one.
namespace SimFamily {

inline const QString Korvel = QStringLiteral("korvel");

QStringList ids();                          // "korvel" first
QStringList models(const QString& family);  // empty for an unknown family
// The model as the family spells it (case-insensitive lookup); false when unknown.
// An empty model names the family's first one.
bool find(const QString& family, const QString& model, SimFamilyModel* out);
// Null for "korvel" and unknown families.
std::unique_ptr<SimDialect> makeDialect(const SimFamilyModel& model);

} // namespace SimFamily

} // namespace vd
