#include "InstrumentState.h"
#include "ReplyDecoding.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

using namespace vd;

class LinkInstrumentStateTest : public QObject
{
    Q_OBJECT
private slots:
    void modelTable_data();
    void modelTable();
    void identification_data();
    void identification();
    void modelCutTo255Characters();
    void smallStates_data();
    void smallStates();
    void maxima_data();
    void maxima();
    void presets();
    void measurements_data();
    void measurements();
    void invalidMeasurementKeepsLastReading();
    void listArea_data();
    void listArea();
    void otherKindsIgnored_data();
    void otherKindsIgnored();
    void randomBytesForEveryKind();
};

void LinkInstrumentStateTest::modelTable_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<double>("voltage");
    QTest::addColumn<double>("current");
    QTest::newRow("K3521") << "K3521" << 31.0 << 5.1;
    QTest::newRow("K3522") << "K3522" << 76.0 << 2.1;
    QTest::newRow("K3523") << "K3523" << 151.0 << 1.1;
    QTest::newRow("K3541") << "K3541" << 7.0 << 60.1;
    QTest::newRow("K3542") << "K3542" << 31.0 << 20.1;
    QTest::newRow("K3543") << "K3543" << 76.0 << 8.1;
    QTest::newRow("K3561") << "K3561" << 16.0 << 60.1;
    QTest::newRow("K3562") << "K3562" << 31.0 << 35.1;
    QTest::newRow("K3563") << "K3563" << 76.0 << 15.1;
    QTest::newRow("K3564") << "K3564" << 100.0 << 12.6;
    QTest::newRow("K3509") << "K3509" << 33.1 << 3.1;
    QTest::newRow("lower case") << "k3564" << 100.0 << 12.6;
    QTest::newRow("unknown model") << "X1" << 31.0 << 5.1;
    QTest::newRow("empty model") << "" << 31.0 << 5.1;
    QTest::newRow("no partial match") << "K35642" << 31.0 << 5.1;
}

void LinkInstrumentStateTest::modelTable()
{
    QFETCH(QString, model);
    QFETCH(double, voltage);
    QFETCH(double, current);
    InstrumentState state;
    state.SetCVCCLimit(model);
    QCOMPARE(state.ModelVoltageLimit, voltage);
    QCOMPARE(state.ModelCurrentLimit, current);
}

void LinkInstrumentStateTest::identification_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("model");
    QTest::addColumn<double>("voltage");
    QTest::addColumn<double>("current");
    QTest::addColumn<int>("profile");
    QTest::newRow("maker's instrument is fast")
        << QByteArray("KORVEL,K3562,123,V1.0\n") << "K3562" << 31.0 << 35.1 << 1;
    QTest::newRow("maker and model in lower case")
        << QByteArray("korvel,k3562,123,V1.0\n") << "k3562" << 31.0 << 35.1 << 1;
    QTest::newRow("ELECTRONIC with V6.00 firmware is standard")
        << QByteArray("KORVEL ELECTRONIC,K3521,123,V6.00\n") << "K3521" << 31.0 << 5.1 << 0;
    QTest::newRow("ELECTRONIC with other firmware stays fast")
        << QByteArray("KORVEL ELECTRONIC,K3521,123,V6.01\n") << "K3521" << 31.0 << 5.1 << 1;
    QTest::newRow("electronic in lower case is not the mark")
        << QByteArray("KORVEL electronic,K3521,123,V6.00\n") << "K3521" << 31.0 << 5.1 << 1;
    QTest::newRow("other maker is standard")
        << QByteArray("XYZ,K3521,1,V1\n") << "K3521" << 31.0 << 5.1 << 0;
    QTest::newRow("carriage return ends the model field")
        << QByteArray("KORVEL,X1\r\n") << "X1" << 31.0 << 5.1 << 1;
    QTest::newRow("single field gives an empty model")
        << QByteArray("KORVEL\n") << "" << 31.0 << 5.1 << 1;
    QTest::newRow("blank inside the model survives")
        << QByteArray("KORVEL,K35 62,1,V1\n") << "K35 62" << 31.0 << 5.1 << 1;
    QTest::newRow("K3509 of the maker")
        << QByteArray("KORVEL,K3509,9,V2.1\n") << "K3509" << 33.1 << 3.1 << 1;
}

void LinkInstrumentStateTest::identification()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, model);
    QFETCH(double, voltage);
    QFETCH(double, current);
    QFETCH(int, profile);
    InstrumentState state;
    QSignalSpy identified(&state, &InstrumentState::identified);
    QVERIFY(state.handleReply(1, reply).received);
    QCOMPARE(state.InstrumentModel, model);
    QCOMPARE(state.ModelVoltageLimit, voltage);
    QCOMPARE(state.ModelCurrentLimit, current);
    QCOMPARE(state.TimingProfile, profile);
    QCOMPARE(identified.count(), 1);
}

void LinkInstrumentStateTest::modelCutTo255Characters()
{
    InstrumentState state;
    const QByteArray reply = "KORVEL," + QByteArray(400, 'M') + ",1,V1\n";
    QVERIFY(state.handleReply(1, reply).received);
    QCOMPARE(state.InstrumentModel, QString(255, QLatin1Char('M')));
}

void LinkInstrumentStateTest::smallStates_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("state");
    QTest::newRow("output on") << 3 << QByteArray("1\n") << 1;
    QTest::newRow("output off") << 3 << QByteArray("0\n") << 0;
    QTest::newRow("output as real") << 3 << QByteArray("1.9\n") << 1;
    QTest::newRow("output low byte") << 3 << QByteArray("257\n") << 1;
    QTest::newRow("output negative low byte") << 3 << QByteArray("-1\n") << 255;
    QTest::newRow("output word keeps the shown state") << 3 << QByteArray("ON\n") << 7;
    QTest::newRow("sense on") << 4 << QByteArray("1\r\n") << 1;
    QTest::newRow("sense garbage keeps the shown state") << 4 << QByteArray("\x01\x02\n") << 7;
}

void LinkInstrumentStateTest::smallStates()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, reply);
    QFETCH(int, state);
    InstrumentState s;
    s.OutputState = 7;
    s.SenseState = 7;
    const ReplyOutcome outcome = s.handleReply(quint8(kind), reply);
    QVERIFY(outcome.received);
    QCOMPARE(outcome.valid, state != 7);
    QCOMPARE(int(kind == 3 ? s.OutputState : s.SenseState), state);
    QCOMPARE(int(kind == 3 ? s.SenseState : s.OutputState), 7);
}

void LinkInstrumentStateTest::maxima_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("emitted");
    QTest::addColumn<double>("value");
    QTest::newRow("voltage maximum") << 6 << QByteArray("31.000\n") << true << 31.0;
    QTest::newRow("current maximum") << 7 << QByteArray("+3.5100E+01\n") << true << 35.1;
    QTest::newRow("zero is a number") << 6 << QByteArray("0\n") << true << 0.0;
    QTest::newRow("unreadable voltage maximum keeps the old one") << 6 << QByteArray("ERR\n") << false << 0.0;
    QTest::newRow("unreadable current maximum keeps the old one") << 7 << QByteArray("\n") << false << 0.0;
}

void LinkInstrumentStateTest::maxima()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, reply);
    QFETCH(bool, emitted);
    QFETCH(double, value);
    InstrumentState state;
    QSignalSpy cv(&state, &InstrumentState::cvMaxReceived);
    QSignalSpy cc(&state, &InstrumentState::ccMaxReceived);
    QVERIFY(state.handleReply(quint8(kind), reply).received);
    QSignalSpy& wanted = kind == 6 ? cv : cc;
    QSignalSpy& other = kind == 6 ? cc : cv;
    QCOMPARE(other.count(), 0);
    QCOMPARE(wanted.count(), emitted ? 1 : 0);
    if (emitted)
        QCOMPARE(wanted.first().at(0).toDouble(), value);
}

void LinkInstrumentStateTest::presets()
{
    InstrumentState state;
    QSignalSpy voltage(&state, &InstrumentState::presetVoltageReceived);
    QSignalSpy current(&state, &InstrumentState::presetCurrentReceived);
    // Above any knob's range: the value is kept as received; the knob owner clamps.
    QVERIFY(state.handleReply(8, "999.5\n").received);
    QVERIFY(state.handleReply(9, "1.25\r\n").received);
    QCOMPARE(state.PresetVoltage, 999.5);
    QCOMPARE(state.PresetCurrent, 1.25);
    QCOMPARE(voltage.count(), 1);
    QCOMPARE(voltage.first().at(0).toDouble(), 999.5);
    QCOMPARE(current.first().at(0).toDouble(), 1.25);
    // A word is no set-point: moving the knob to 0 would show one that was never made.
    const ReplyOutcome unreadable = state.handleReply(8, "OFF\n");
    QVERIFY(unreadable.received);
    QVERIFY(!unreadable.valid);
    QCOMPARE(state.PresetVoltage, 999.5);
    QCOMPARE(voltage.count(), 1);
}

void LinkInstrumentStateTest::measurements_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("voltage") << 10 << 0 << QByteArray("12.345\n");
    QTest::newRow("current") << 11 << 1 << QByteArray("01.23\r\n");
    QTest::newRow("DVM") << 12 << 2 << QByteArray("+1.0000E+00\n");
}

void LinkInstrumentStateTest::measurements()
{
    QFETCH(int, kind);
    QFETCH(int, channel);
    QFETCH(QByteArray, reply);
    InstrumentState state;
    QSignalSpy measured(&state, &InstrumentState::measured);
    QVERIFY(state.handleReply(quint8(kind), reply).received);
    const double expected = reply.trimmed().toDouble();
    const double stored[] = {state.MeasuredVoltage, state.MeasuredCurrent, state.MeasuredDvm};
    for (int c = 0; c < 3; ++c)
        QCOMPARE(stored[c], c == channel ? expected : 0.0);
    QCOMPARE(measured.count(), 1);
    QCOMPARE(measured.first().at(0).toInt(), channel);
    QCOMPARE(measured.first().at(1).toDouble(), expected);
}

void LinkInstrumentStateTest::invalidMeasurementKeepsLastReading()
{
    InstrumentState state;
    QVERIFY(state.handleReply(10, "05.000\n").received);
    QSignalSpy measured(&state, &InstrumentState::measured);
    const QList<QByteArray> bad = {"1.23\n", "0\n", "VOLT\n", "+-+-+\n", "\n", QByteArray(1, '\0'),
                                   "12.V4\n", "1E999\n"};
    for (const QByteArray& line : bad) {
        QVERIFY2(!state.handleReply(10, line).received, line.constData());
        QCOMPARE(state.MeasuredVoltage, 5.0);
    }
    QCOMPARE(measured.count(), 0);
}

void LinkInstrumentStateTest::listArea_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("area");
    QTest::newRow("1") << QByteArray("1\n") << 1;
    QTest::newRow("2") << QByteArray("2\n") << 2;
    QTest::newRow("4") << QByteArray("4\n") << 4;
    QTest::newRow("8") << QByteArray("8\n") << 8;
    QTest::newRow("3 is not a partition") << QByteArray("3\n") << 0;
    QTest::newRow("8.9 truncates to 8") << QByteArray("8.9\n") << 8;
    QTest::newRow("word") << QByteArray("NONE\n") << 0;
    QTest::newRow("huge") << QByteArray("1E300\n") << 0;
}

void LinkInstrumentStateTest::listArea()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, area);
    InstrumentState state;
    state.ListArea = 5;
    QVERIFY(state.handleReply(13, reply).received);
    QCOMPARE(state.ListArea, area);
}

void LinkInstrumentStateTest::otherKindsIgnored_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("idle") << 0;
    QTest::newRow("error-query reply") << 55;
    QTest::newRow("list error-query reply") << 87;
    QTest::newRow("unused kind 2") << 2;
}

void LinkInstrumentStateTest::otherKindsIgnored()
{
    QFETCH(int, kind);
    InstrumentState state;
    QSignalSpy measured(&state, &InstrumentState::measured);
    QSignalSpy identified(&state, &InstrumentState::identified);
    QVERIFY(state.handleReply(quint8(kind), "KORVEL,K3562,1,V1\n").received);
    QVERIFY(state.InstrumentModel.isEmpty());
    QCOMPARE(state.TimingProfile, 0);
    QCOMPARE(measured.count() + identified.count(), 0);
}

void LinkInstrumentStateTest::randomBytesForEveryKind()
{
    QRandomGenerator random(0x5eed);
    const quint8 kinds[] = {0, 1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 55, 87, 255};
    InstrumentState state;
    QVERIFY(state.handleReply(10, "01.500\n").received);
    QVERIFY(state.handleReply(11, "02.500\n").received);
    QVERIFY(state.handleReply(12, "03.500\n").received);
    double last[] = {1.5, 2.5, 3.5};
    int readings = 0;
    connect(&state, &InstrumentState::measured, this, [&last, &readings](int channel, double value) {
        last[channel] = value;
        ++readings;
    });
    for (quint8 kind : kinds) {
        for (int i = 0; i < 400; ++i) {
            QByteArray line(int(random.bounded(0, 64)), '\0');
            for (char& c : line)
                c = char(random.bounded(0, 256));
            // A quarter begin like a number, so that readings and failed conversions both occur.
            static const QByteArray numberCharacters(" +-.0123456789Ee");
            if (random.bounded(0, 4) == 0) {
                for (int k = 0; k < qMin(int(line.size()), 8); ++k)
                    line[k] = numberCharacters.at(int(random.bounded(0, int(numberCharacters.size()))));
            }
            if (random.bounded(0, 2) == 1)
                line.append('\n');
            const bool received = state.handleReply(kind, line).received;
            const bool measurement = kind >= 10 && kind <= 12;
            if (!measurement)
                QVERIFY(received);
            else if (received)
                QVERIFY(CheckRevDataValidValue(line, int(line.size()) - 1));
            QCOMPARE(state.MeasuredVoltage, last[0]);
            QCOMPARE(state.MeasuredCurrent, last[1]);
            QCOMPARE(state.MeasuredDvm, last[2]);
            QVERIFY(std::isfinite(state.PresetVoltage) && std::isfinite(state.PresetCurrent));
            QVERIFY(QList<int>({0, 1, 2, 4, 8}).contains(state.ListArea));
            QVERIFY(state.InstrumentModel.size() <= 255);
        }
    }
    QVERIFY(readings > 0);
}

QTEST_GUILESS_MAIN(LinkInstrumentStateTest)
#include "link_instrument_state_test.moc"
