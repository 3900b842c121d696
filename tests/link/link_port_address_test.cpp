// The port-name rule for serial devices and network addresses.
#include "PortAddress.h"
#include "Translations.h"

#include <QTest>

using namespace vd;

Q_DECLARE_METATYPE(vd::PortAddress::Kind)

class LinkPortAddressTest : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void refusalIsInTheCurrentLanguage();
    void greyedForAnyNetworkText_data();
    void greyedForAnyNetworkText();
};

void LinkPortAddressTest::parse_data()
{
    using K = PortAddress::Kind;
    QTest::addColumn<QString>("setting");
    QTest::addColumn<K>("kind");
    QTest::addColumn<QString>("nameOrHost");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("shown");

    QTest::newRow("serial device") << "/dev/ttyUSB0" << K::Serial << "/dev/ttyUSB0" << 0 << "/dev/ttyUSB0";
    QTest::newRow("serial with description") << "COM3 (USB Serial)" << K::Serial << "COM3" << 0 << "COM3";
    QTest::newRow("nothing configured") << "  " << K::None << "" << 0 << "";
    QTest::newRow("host name and port") << "tcp://psu-rack-3:5025" << K::Tcp << "psu-rack-3" << 5025
                                        << "tcp://psu-rack-3:5025";
    QTest::newRow("IPv4 without port takes 5025") << "tcp://192.168.1.40" << K::Tcp << "192.168.1.40" << 5025
                                                   << "tcp://192.168.1.40:5025";
    QTest::newRow("scheme in capitals, blanks around") << "  TCP://10.0.0.2:6000 " << K::Tcp << "10.0.0.2" << 6000
                                                       << "tcp://10.0.0.2:6000";
    QTest::newRow("IPv6 in brackets") << "tcp://[::1]:5025" << K::Tcp << "::1" << 5025 << "tcp://[::1]:5025";
    QTest::newRow("IPv6 in brackets without port") << "tcp://[fe80::1]" << K::Tcp << "fe80::1" << 5025
                                                   << "tcp://[fe80::1]:5025";
    QTest::newRow("highest port") << "tcp://h:65535" << K::Tcp << "h" << 65535 << "tcp://h:65535";
    QTest::newRow("lowest port") << "tcp://h:1" << K::Tcp << "h" << 1 << "tcp://h:1";

    QTest::newRow("scheme alone") << "tcp://" << K::Invalid << "" << 0 << "";
    QTest::newRow("port 0") << "tcp://h:0" << K::Invalid << "" << 0 << "";
    QTest::newRow("port 65536") << "tcp://h:65536" << K::Invalid << "" << 0 << "";
    QTest::newRow("port in letters") << "tcp://h:scpi" << K::Invalid << "" << 0 << "";
    QTest::newRow("empty port after colon") << "tcp://h:" << K::Invalid << "" << 0 << "";
    QTest::newRow("signed port") << "tcp://h:+5025" << K::Invalid << "" << 0 << "";
    QTest::newRow("port without host") << "tcp://:5025" << K::Invalid << "" << 0 << "";
    QTest::newRow("IPv6 without brackets") << "tcp://::1:5025" << K::Invalid << "" << 0 << "";
    QTest::newRow("unclosed bracket") << "tcp://[::1:5025" << K::Invalid << "" << 0 << "";
    QTest::newRow("bracketed name") << "tcp://[host]:5025" << K::Invalid << "" << 0 << "";
    QTest::newRow("text after bracket") << "tcp://[::1]5025" << K::Invalid << "" << 0 << "";
    QTest::newRow("a path after the port") << "tcp://h:5025/x" << K::Invalid << "" << 0 << "";
}

void LinkPortAddressTest::parse()
{
    QFETCH(QString, setting);
    QFETCH(PortAddress::Kind, kind);
    QFETCH(QString, nameOrHost);
    QFETCH(int, port);
    QFETCH(QString, shown);

    const PortAddress address = PortAddress::fromSetting(setting);
    QCOMPARE(address.kind, kind);
    QCOMPARE(address.display(), shown);
    switch (kind) {
    case PortAddress::Kind::Serial:
        QCOMPARE(address.serialName, nameOrHost);
        break;
    case PortAddress::Kind::Tcp:
        QCOMPARE(address.host, nameOrHost);
        QCOMPARE(int(address.tcpPort), port);
        break;
    case PortAddress::Kind::Invalid:
        // The refusal names what the operator typed, so the message shows what to fix.
        QVERIFY2(address.error.contains(setting.trimmed()), qPrintable(address.error));
        break;
    default:
        break;
    }
}

void LinkPortAddressTest::refusalIsInTheCurrentLanguage()
{
    Translations::apply(0);
    const QString chinese = PortAddress::fromSetting(QStringLiteral("tcp://h:0")).error;
    Translations::apply(1);
    const QString english = PortAddress::fromSetting(QStringLiteral("tcp://h:0")).error;
    QVERIFY2(english.contains(QStringLiteral("port number")), qPrintable(english));
    QVERIFY2(chinese.contains(QStringLiteral("端口号")), qPrintable(chinese));
}

void LinkPortAddressTest::greyedForAnyNetworkText_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("network");
    QTest::newRow("valid address") << "tcp://h:5025" << true;
    QTest::newRow("address being typed") << "tcp://" << true;
    QTest::newRow("serial device") << "/dev/ttyS0" << false;
    QTest::newRow("device whose name mentions tcp") << "/dev/tcp0" << false;
}

void LinkPortAddressTest::greyedForAnyNetworkText()
{
    QFETCH(QString, setting);
    QFETCH(bool, network);
    QCOMPARE(PortAddress::looksLikeTcp(setting), network);
}

QTEST_GUILESS_MAIN(LinkPortAddressTest)
#include "link_port_address_test.moc"
