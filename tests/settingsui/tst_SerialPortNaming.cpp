#include "SerialPortNaming.h"

#include <QTest>

using namespace vd;

class TestSerialPortNaming : public QObject
{
    Q_OBJECT
private slots:
    void entry_data();
    void entry();
    void busOfRefusesPaths();
    void availableEntriesFollowTheRule();
};

void TestSerialPortNaming::entry_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("bus");
    QTest::addColumn<QString>("expected");
    QTest::newRow("on-board port on the pnp bus has no suffix") << "/dev/ttyS0" << "pnp" << "/dev/ttyS0";
    QTest::newRow("on-board platform port has no suffix") << "/dev/ttyS1" << "platform" << "/dev/ttyS1";
    QTest::newRow("usb-serial adapter") << "/dev/ttyUSB0" << "usb-serial" << "/dev/ttyUSB0 (USB)";
    QTest::newRow("usb modem class") << "/dev/ttyACM0" << "usb" << "/dev/ttyACM0 (USB)";
    QTest::newRow("pci card gets its bus upper-cased") << "/dev/ttyS4" << "pci" << "/dev/ttyS4 (PCI)";
    QTest::newRow("long bus name is cut to four letters") << "/dev/ttyX0" << "pcmcia" << "/dev/ttyX0 (PCMC)";
    QTest::newRow("unknown bus counts as an adapter") << "/dev/ttyS9" << "" << "/dev/ttyS9 (USB)";
}

void TestSerialPortNaming::entry()
{
    QFETCH(QString, location);
    QFETCH(QString, bus);
    QFETCH(QString, expected);
    QCOMPARE(SerialPortNaming::entry(location, bus), expected);
}

void TestSerialPortNaming::busOfRefusesPaths()
{
    QCOMPARE(SerialPortNaming::busOf(QStringLiteral("../../etc")), QString());
    QCOMPARE(SerialPortNaming::busOf(QStringLiteral("pts/3")), QString());
    QCOMPARE(SerialPortNaming::busOf(QString()), QString());
    QCOMPARE(SerialPortNaming::busOf(QStringLiteral("no-such-tty")), QString());
}

void TestSerialPortNaming::availableEntriesFollowTheRule()
{
    // Whatever this machine has: every entry is a device path, at most one
    // suffix, and the text before "(" is the path the link will open.
    const QStringList entries = SerialPortNaming::availableEntries();
    QVERIFY(entries.size() <= 256);
    for (const QString& e : entries) {
        QVERIFY2(e.startsWith(QLatin1Char('/')), qPrintable(e));
        QVERIFY2(e.count(QLatin1Char('(')) <= 1, qPrintable(e));
    }
}

QTEST_GUILESS_MAIN(TestSerialPortNaming)
#include "tst_SerialPortNaming.moc"
