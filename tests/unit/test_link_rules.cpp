// Which Windows network adapters count as a way to the network, and as what:
// only an adapter that is up and has a gateway, so the always-up virtual
// switches of Hyper-V and WSL leave a machine without a network "offline".

#include "platform/link_rules.h"

#include <QtTest>

using merdiva::windows::AdapterFacts;
using merdiva::windows::LinkKind;

// Checks two independent rules on plain values, without asking Windows for real adapters.
// countsAsLink() decides from an adapter's type, its up state and its gateway whether it leads to
// a network; linkKindOf() maps the interface type alone to a kind. The metatype declarations let
// both types be columns of the test tables.
Q_DECLARE_METATYPE(AdapterFacts)
Q_DECLARE_METATYPE(LinkKind)

namespace {

// IANA interface types, as Windows reports them.
constexpr unsigned long kEthernet = 6;
constexpr unsigned long kPpp = 23;
constexpr unsigned long kLoopback = 24;
constexpr unsigned long kPropVirtual = 53;
constexpr unsigned long kWifi = 71;
constexpr unsigned long kTunnel = 131;
constexpr unsigned long kWwan = 243;
// Mobile broadband has two interface types, and both must map to LinkKind::Mobile.
constexpr unsigned long kWwan2 = 244;
constexpr unsigned long kFirewire = 144;

} // namespace

class TestLinkRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void anAdapterCountsWhenUpWithAGateway_data()
    {
        // The values in braces are the interface type, whether the adapter is up and whether it
        // has a gateway.
        QTest::addColumn<AdapterFacts>("adapter");
        QTest::addColumn<bool>("counts");
        QTest::newRow("ethernet with a gateway") << AdapterFacts { kEthernet, true, true } << true;
        QTest::newRow("wi-fi with a gateway") << AdapterFacts { kWifi, true, true } << true;
        QTest::newRow("mobile broadband with a gateway") << AdapterFacts { kWwan, true, true } << true;
        QTest::newRow("a VPN's tunnel with a gateway") << AdapterFacts { kTunnel, true, true } << true;
        // Hyper-V's and WSL's switches are ethernet adapters, up, leading nowhere.
        QTest::newRow("vEthernet switch, no gateway") << AdapterFacts { kEthernet, true, false } << false;
        QTest::newRow("wi-fi associated, no gateway") << AdapterFacts { kWifi, true, false } << false;
        QTest::newRow("Teredo tunnel, no gateway") << AdapterFacts { kTunnel, true, false } << false;
        // The reverse of the switch above: a gateway that is configured does not help while the
        // adapter is down.
        QTest::newRow("ethernet down, a gateway configured") << AdapterFacts { kEthernet, false, true } << false;
        QTest::newRow("wi-fi down") << AdapterFacts { kWifi, false, false } << false;
        // Up and with a gateway, yet refused: here the type alone decides, so testing the two
        // flags would not be enough.
        QTest::newRow("loopback, even with a gateway") << AdapterFacts { kLoopback, true, true } << false;
    }

    void anAdapterCountsWhenUpWithAGateway()
    {
        QFETCH(AdapterFacts, adapter);
        QFETCH(bool, counts);
        QCOMPARE(merdiva::windows::countsAsLink(adapter), counts);
    }

    void interfaceTypesNameTheLinkKind_data()
    {
        // The column type matches the constants' unsigned long exactly, as QtTest requires of
        // streamed values.
        QTest::addColumn<unsigned long>("interfaceType");
        QTest::addColumn<LinkKind>("kind");
        QTest::newRow("ethernet") << kEthernet << LinkKind::Wired;
        QTest::newRow("wi-fi") << kWifi << LinkKind::Wireless;
        QTest::newRow("mobile broadband") << kWwan << LinkKind::Mobile;
        QTest::newRow("mobile broadband, second kind") << kWwan2 << LinkKind::Mobile;
        // PPP, virtual and tunnel adapters are three types that share one kind.
        QTest::newRow("ppp") << kPpp << LinkKind::Vpn;
        QTest::newRow("virtual adapter") << kPropVirtual << LinkKind::Vpn;
        QTest::newRow("tunnel") << kTunnel << LinkKind::Vpn;
        // A type without a kind of its own falls to Other instead of being taken for a wired link.
        QTest::newRow("firewire") << kFirewire << LinkKind::Other;
    }

    void interfaceTypesNameTheLinkKind()
    {
        QFETCH(unsigned long, interfaceType);
        QFETCH(LinkKind, kind);
        // The kind says nothing about whether the adapter counts: a virtual switch of ethernet
        // type is Wired here and is still refused above for want of a gateway.
        QCOMPARE(merdiva::windows::linkKindOf(interfaceType), kind);
    }
};

// The rules need no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestLinkRules)
#include "test_link_rules.moc"
