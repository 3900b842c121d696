#include "SimFamily.h"

#include "SimDialects.h"
#include "SimInstrument.h"

#include <functional>

namespace vd {

namespace {

using Factory = std::function<std::unique_ptr<SimDialect>(const SimFamilyModel&)>;

struct ModelRow {
    const char* model;
    QVector<SimChannelRating> channels;
};

struct FamilyRow {
    const char* id;
    Factory make;
    QVector<ModelRow> models;
};

SimChannelRating rated(double volts, double amps)
{
    return SimChannelRating{volts, amps, false, 0.0};
}

// Settable maxima, where the makers' tables give them; otherwise the nominal rating.
const QVector<FamilyRow>& table()
{
    // Keysight lets every output go 3 % over its nominal rating.
    const auto keysight = [](double volts, double amps) { return rated(volts * 1.03, amps * 1.03); };
    const SimChannelRating negative25{25.75, 1.03, true, 0.0};
    const SimChannelRating negative32{32.0, 2.1, true, 0.0};
    const SimChannelRating fixed5{5.0, 3.2, false, 5.0};
    // Korad's firmware takes a volt and a tenth of an ampere over the nominal rating.
    const auto korad = [](double volts, double amps) { return QVector<SimChannelRating>{rated(volts + 1.0, amps + 0.1)}; };

    static const QVector<FamilyRow> rows = {
        {"keysight-e36100", makeKeysightDialect,
         {{"E36102A", {keysight(6, 5)}}, {"E36102B", {keysight(6, 5)}},
          {"E36103A", {keysight(20, 2)}}, {"E36103B", {keysight(20, 2)}},
          {"E36104A", {keysight(35, 1)}}, {"E36104B", {keysight(35, 1)}},
          {"E36105A", {keysight(60, 0.6)}}, {"E36105B", {keysight(60, 0.6)}},
          {"E36106A", {keysight(100, 0.4)}}, {"E36106B", {keysight(100, 0.4)}}}},
        {"keysight-e36300", makeKeysightDialect,
         {{"E36311A", {rated(6.18, 5.15), rated(25.75, 1.03), negative25}},
          {"E36312A", {rated(6.18, 5.15), rated(25.75, 1.03), rated(25.75, 1.03)}},
          {"E36313A", {rated(6.18, 10.3), rated(25.75, 2.06), rated(25.75, 2.06)}}}},
        {"rigol-dp700", makeRigolDialect, {{"DP711", {rated(30, 5)}}, {"DP712", {rated(50, 3)}}}},
        {"rigol-dp800", makeRigolDialect,
         // DP811 is played in its 20 V range, the one it starts in.
         {{"DP811", {rated(21, 10.5)}}, {"DP811A", {rated(21, 10.5)}},
          {"DP821", {rated(63, 1.05), rated(8.4, 10.5)}}, {"DP821A", {rated(63, 1.05), rated(8.4, 10.5)}},
          {"DP831", {rated(8.4, 5.3), rated(32, 2.1), negative32}},
          {"DP831A", {rated(8.4, 5.3), rated(32, 2.1), negative32}},
          {"DP832", {rated(32, 3.2), rated(32, 3.2), rated(5.3, 3.2)}},
          {"DP832A", {rated(32, 3.2), rated(32, 3.2), rated(5.3, 3.2)}}}},
        {"siglent-spd1000x", makeSiglentDialect, {{"SPD1168X", {rated(16, 8)}}, {"SPD1305X", {rated(30, 5)}}}},
        {"siglent-spd3303", makeSiglentDialect,
         // CH3 only switches on and off; its voltage comes from a front switch (5 V here).
         {{"SPD3303X", {rated(32, 3.2), rated(32, 3.2), fixed5}},
          {"SPD3303X-E", {rated(32, 3.2), rated(32, 3.2), fixed5}},
          {"SPD3303C", {rated(32, 3.2), rated(32, 3.2), fixed5}}}},
        {"rs-hmc804x", makeRohdeSchwarzDialect,
         {{"HMC8041", {rated(32.05, 10.01)}},
          {"HMC8042", {rated(32.05, 5.01), rated(32.05, 5.01)}},
          {"HMC8043", {rated(32.05, 3.01), rated(32.05, 3.01), rated(32.05, 3.01)}}}},
        {"rs-hmp", makeRohdeSchwarzDialect,
         {{"HMP2020", {rated(32.05, 10.01), rated(32.05, 5.01)}},
          {"HMP2030", {rated(32.05, 5.01), rated(32.05, 5.01), rated(32.05, 5.01)}},
          {"HMP4030", {rated(32.05, 10.01), rated(32.05, 10.01), rated(32.05, 10.01)}},
          {"HMP4040", {rated(32.05, 10.01), rated(32.05, 10.01), rated(32.05, 10.01), rated(32.05, 10.01)}}}},
        {"rs-nge100", makeRohdeSchwarzDialect,
         {{"NGE102", {rated(32.05, 3), rated(32.05, 3)}},
          {"NGE103", {rated(32.05, 3), rated(32.05, 3), rated(32.05, 3)}},
          {"NGE102B", {rated(32.05, 3), rated(32.05, 3)}},
          {"NGE103B", {rated(32.05, 3), rated(32.05, 3), rated(32.05, 3)}}}},
        {"bk-9130", makeBkDialect,
         {{"9130", {rated(30, 3), rated(30, 3), rated(5, 3)}},
          {"9130B", {rated(30, 3), rated(30, 3), rated(5, 3)}},
          {"9129B", {rated(30, 3), rated(30, 3), rated(5, 3)}}}},
        {"gw-psw", makeGwInstekDialect,
         {{"PSW30-36", {rated(30, 36)}}, {"PSW80-13.5", {rated(80, 13.5)}}, {"PSW160-7.2", {rated(160, 7.2)}},
          {"PSW250-4.5", {rated(250, 4.5)}}, {"PSW800-1.44", {rated(800, 1.44)}},
          {"PSW30-72", {rated(30, 72)}}, {"PSW80-27", {rated(80, 27)}}, {"PSW160-14.4", {rated(160, 14.4)}},
          {"PSW250-9", {rated(250, 9)}}, {"PSW800-2.88", {rated(800, 2.88)}},
          {"PSW30-108", {rated(30, 108)}}, {"PSW80-40.5", {rated(80, 40.5)}}, {"PSW160-21.6", {rated(160, 21.6)}},
          {"PSW250-13.5", {rated(250, 13.5)}}, {"PSW800-4.32", {rated(800, 4.32)}}}},
        {"korad-ka3000", makeKoradDialect,
         {{"KA3005P", korad(30, 5)}, {"KA3003P", korad(30, 3)}, {"KA3010P", korad(30, 10)},
          {"KA6002P", korad(60, 2)}, {"KA6003P", korad(60, 3)}, {"KA6005P", korad(60, 5)},
          {"KD3005P", korad(30, 5)}, {"KD6005P", korad(60, 5)}}},
    };
    return rows;
}

const FamilyRow* row(const QString& family)
{
    for (const FamilyRow& r : table()) {
        if (family.compare(QLatin1String(r.id), Qt::CaseInsensitive) == 0)
            return &r;
    }
    return nullptr;
}

} // namespace

namespace SimFamily {

QStringList ids()
{
    QStringList out{Korvel};
    for (const FamilyRow& r : table())
        out.append(QLatin1String(r.id));
    return out;
}

QStringList models(const QString& family)
{
    if (family.compare(Korvel, Qt::CaseInsensitive) == 0)
        return SimInstrument::knownModels();
    QStringList out;
    if (const FamilyRow* r = row(family)) {
        for (const ModelRow& m : r->models)
            out.append(QLatin1String(m.model));
    }
    return out;
}

bool find(const QString& family, const QString& model, SimFamilyModel* out)
{
    const FamilyRow* r = row(family);
    if (!r)
        return false;
    for (const ModelRow& m : r->models) {
        if (model.isEmpty() || model.compare(QLatin1String(m.model), Qt::CaseInsensitive) == 0) {
            if (out)
                *out = SimFamilyModel{QLatin1String(r->id), QLatin1String(m.model), m.channels};
            return true;
        }
    }
    return false;
}

std::unique_ptr<SimDialect> makeDialect(const SimFamilyModel& model)
{
    const FamilyRow* r = row(model.family);
    return r ? r->make(model) : nullptr;
}

} // namespace SimFamily

} // namespace vd
