// The set-point path without knobs: a voltage clamped as the voltage knob clamps it, the pair
// sent as given in one line, and nothing at all while the command gate is closed.
#include "LinkRig.h"
#include "LinkSetPointPath.h"

#include <QSignalSpy>
#include <QTest>

using namespace vd;

class LinkSetPointPathTest : public QObject
{
    Q_OBJECT
private slots:
    void voltageIsClampedToTheMaximum_data();
    void voltageIsClampedToTheMaximum();
    void pairGoesOutAsGivenInOneLine();
    void closedGateSendsNothing();

private:
    bool connect(LinkRig& rig)
    {
        if (!rig.start() || !rig.open())
            return false;
        rig.engine.setConnectionState(ConnectionState::Connected);
        return true;
    }
};

void LinkSetPointPathTest::voltageIsClampedToTheMaximum_data()
{
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("asked");
    QTest::addColumn<double>("sent");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("inside") << 30.0 << 12.5 << 12.5 << QByteArray("VOLT 12.5000");
    QTest::newRow("above the maximum") << 30.0 << 31.0 << 30.0 << QByteArray("VOLT 30.0000");
    QTest::newRow("negative") << 30.0 << -1.0 << 0.0 << QByteArray("VOLT 0.0000");
    QTest::newRow("maximum below zero") << -5.0 << 3.0 << 0.0 << QByteArray("VOLT 0.0000");
}

void LinkSetPointPathTest::voltageIsClampedToTheMaximum()
{
    QFETCH(double, maximum);
    QFETCH(double, asked);
    QFETCH(double, sent);
    QFETCH(QByteArray, line);
    LinkRig rig;
    QVERIFY(connect(rig));
    LinkSetPointPath path(&rig.commands, maximum);
    QCOMPARE(path.commandVoltage(asked), sent);
    QCOMPARE(path.voltage(), sent);
    QVERIFY(rig.waitForLines(1));
    QCOMPARE(rig.lines(), QList<QByteArray>{line});
}

void LinkSetPointPathTest::pairGoesOutAsGivenInOneLine()
{
    LinkRig rig;
    QVERIFY(connect(rig));
    LinkSetPointPath path(&rig.commands, 30.0);
    QVERIFY(path.commandVoltageCurrent(5.0, 1.25));
    QCOMPARE(path.voltage(), 5.0);
    QCOMPARE(path.current(), 1.25);
    QVERIFY(rig.waitForLines(1));
    QCOMPARE(rig.lines(), QList<QByteArray>{"VOLT 5.0000;CURR 1.2500"});
}

void LinkSetPointPathTest::closedGateSendsNothing()
{
    LinkRig rig;
    QVERIFY(rig.start() && rig.open());  // open, but the instrument not yet identified
    LinkSetPointPath path(&rig.commands, 30.0);
    QSignalSpy refused(&rig.engine, &LinkEngine::commandRefused);
    QCOMPARE(path.commandVoltage(5.0), -1.0);
    QVERIFY(!path.commandVoltageCurrent(5.0, 1.0));
    QCOMPARE(refused.size(), 2);
    QTest::qWait(100);
    QVERIFY(rig.lines().isEmpty());
    QVERIFY(rig.written.isEmpty());
}

QTEST_GUILESS_MAIN(LinkSetPointPathTest)
#include "link_setpoint_path_test.moc"
