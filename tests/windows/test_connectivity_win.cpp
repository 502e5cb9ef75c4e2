// The network links on Windows as the connectivity monitor reads them from the
// adapter list, where an adapter counts only when it is up and has a gateway.
// The answer expected comes from another of the system's tables: the
// interfaces that are up and hold a default route with a next hop (the
// routes' table). Under Wine both reflect this machine's interfaces and
// routes: its loopback, which never counts, and whatever has a default
// gateway.

#include "platform/connectivity_service.h"
#include "platform/connectivity_win.h"
#include "support/run_task.h"

#include <QtTest>

#include <winsock2.h>

#include <windows.h>

#include <ws2ipdef.h>

#include <iphlpapi.h>

#include <netioapi.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

using namespace merdiva;
using merdiva::windows::LinkKind;

namespace {

bool unspecified(const SOCKADDR_INET &address)
{
    if (address.si_family == AF_INET)
        return address.Ipv4.sin_addr.s_addr == 0;
    if (address.si_family == AF_INET6)
        return std::all_of(std::begin(address.Ipv6.sin6_addr.s6_addr), std::end(address.Ipv6.sin6_addr.s6_addr),
            [](unsigned char byte) { return byte == 0; });
    return true;
}

// The kinds of the interfaces that are up and route to everywhere through a
// gateway, one per interface, sorted.
std::vector<int> kindsWithDefaultRoute()
{
    MIB_IPFORWARD_TABLE2 *table = nullptr;
    if (GetIpForwardTable2(AF_UNSPEC, &table) != NO_ERROR)
        qFatal("GetIpForwardTable2 failed");
    std::set<NET_IFINDEX> interfaces;
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IPFORWARD_ROW2 &route = table->Table[i];
        if (route.DestinationPrefix.PrefixLength == 0 && !unspecified(route.NextHop))
            interfaces.insert(route.InterfaceIndex);
    }
    FreeMibTable(table);
    std::vector<int> kinds;
    for (const NET_IFINDEX index : interfaces) {
        MIB_IF_ROW2 row {};
        row.InterfaceIndex = index;
        if (GetIfEntry2(&row) == NO_ERROR && row.OperStatus == IfOperStatusUp)
            kinds.push_back(int(windows::linkKindOf(row.Type)));
    }
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

ConnectivityResult resultOf(int kind)
{
    switch (LinkKind(kind)) {
    case LinkKind::Wired:
        return ConnectivityResult::Wired;
    case LinkKind::Wireless:
        return ConnectivityResult::Wireless;
    case LinkKind::Mobile:
        return ConnectivityResult::Mobile;
    case LinkKind::Vpn:
        return ConnectivityResult::Vpn;
    case LinkKind::Other:
        return ConnectivityResult::Other;
    }
    return ConnectivityResult::Other;
}

} // namespace

class TestConnectivityWin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void adaptersCountOnlyWithAGateway()
    {
        std::vector<int> links;
        for (const LinkKind kind : windows::currentLinkKinds())
            links.push_back(int(kind));
        std::sort(links.begin(), links.end());
        const std::vector<int> expected = kindsWithDefaultRoute();
        qInfo("%d adapters count as links; %d interfaces are up with a default route", int(links.size()),
            int(expected.size()));
        QCOMPARE(links, expected);
    }

    // The service the program asks: the same links, each kind once, or "none".
    void serviceReportsTheAdapters()
    {
        QList<ConnectivityResult> kinds;
        for (const int kind : kindsWithDefaultRoute())
            kinds.append(resultOf(kind));
        const std::unique_ptr<ConnectivityService> service = createConnectivityService();
        QCOMPARE(test::runTask(service->checkConnectivity()), connectivityList(kinds));
    }
};

QTEST_GUILESS_MAIN(TestConnectivityWin)
#include "test_connectivity_win.moc"
