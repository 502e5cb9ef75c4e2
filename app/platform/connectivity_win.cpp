/*
 * Takes snapshots of the network adapters from the IP helper API and reports interface changes,
 * throwing LinkError when a call fails. Each snapshot is read afresh, and link_rules decides which
 * adapters count and as what. A change report carries no details, so its receiver has to ask for
 * the kinds again.
 */
#include "connectivity_win.h"

// The order matters: winsock2.h before windows.h, both before the IP helper.
#include <winsock2.h>

#include <windows.h>

#include <ws2ipdef.h>

#include <iphlpapi.h>

#include <ipifcons.h>
#include <netioapi.h>

#include <string>

namespace merdiva::windows {

namespace {

class NotifyWatch final : public LinkChangeWatch
{
public:
    // `onChange` must not destroy this watch, since the cancelling would wait for the very call it
    // is made from.
    explicit NotifyWatch(std::function<void()> onChange)
        : m_onChange(std::move(onChange))
    {
        // m_onChange is set before this, as a report may arrive at once on another thread. FALSE
        // asks for no initial report.
        const DWORD result = NotifyIpInterfaceChange(AF_UNSPEC, &NotifyWatch::callback, this, FALSE, &m_handle);
        if (result != NO_ERROR)
            throw LinkError("NotifyIpInterfaceChange failed with error " + std::to_string(result));
    }

    // CancelMibChangeNotify2 waits for a callback that is running to return.
    ~NotifyWatch() override { CancelMibChangeNotify2(m_handle); }

    // The system holds this object's address as the callback's context, so it must stay where it
    // is.
    NotifyWatch(const NotifyWatch &) = delete;
    NotifyWatch &operator=(const NotifyWatch &) = delete;

private:
    static VOID NETIOAPI_API_ callback(PVOID context, PMIB_IPINTERFACE_ROW, MIB_NOTIFICATION_TYPE)
    {
        static_cast<NotifyWatch *>(context)->m_onChange();
    }

    std::function<void()> m_onChange;
    HANDLE m_handle = nullptr;
};

} // namespace

std::vector<LinkKind> currentLinkKinds()
{
    // Without GAA_FLAG_INCLUDE_GATEWAYS the gateway list would stay empty and countsAsLink would
    // turn down every adapter.
    const ULONG flags
        = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_INCLUDE_GATEWAYS;
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // The list may grow between the two calls; a few rounds settle it.
    for (int round = 0; round < 4 && result == ERROR_BUFFER_OVERFLOW; ++round) {
        // On overflow the call writes the size it needs into `size`, which the next round
        // allocates.
        buffer.resize(size);
        result = GetAdaptersAddresses(
            AF_UNSPEC, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES *>(buffer.data()), &size);
    }
    if (result == ERROR_NO_DATA)
        return {};
    if (result != NO_ERROR)
        throw LinkError("GetAdaptersAddresses failed with error " + std::to_string(result));

    std::vector<LinkKind> kinds;
    for (auto *adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES *>(buffer.data()); adapter != nullptr;
         adapter = adapter->Next) {
        const AdapterFacts facts { adapter->IfType, adapter->OperStatus == IfOperStatusUp,
            adapter->FirstGatewayAddress != nullptr };
        if (countsAsLink(facts))
            kinds.push_back(linkKindOf(adapter->IfType));
    }
    return kinds;
}

std::unique_ptr<LinkChangeWatch> watchLinkChanges(std::function<void()> onChange)
{
    return std::make_unique<NotifyWatch>(std::move(onChange));
}

} // namespace merdiva::windows
