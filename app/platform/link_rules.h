#pragma once

// The Windows connectivity's decisions about one network adapter, free of
// Win32 and Qt so that they compile and are tested everywhere;
// connectivity_win.cpp reads the adapters and asks these.

namespace merdiva::windows {

enum class LinkKind {
    Wired,
    Wireless,
    Mobile,
    Vpn,
    Other,
};

// What the system reports of one adapter (IP_ADAPTER_ADDRESSES).
struct AdapterFacts
{
    unsigned long interfaceType = 0; // IfType, an IANA interface type
    bool up = false; // OperStatus is IfOperStatusUp
    bool hasGateway = false; // FirstGatewayAddress is set
};

// An adapter is a way to the network only when it is up and has a gateway:
// Hyper-V's and WSL's virtual switches (vEthernet), and Teredo or ISATAP
// tunnels, stay up on a machine with no network; loopback never counts.
[[nodiscard]] bool countsAsLink(const AdapterFacts &adapter);

// The kind of link an interface type is.
[[nodiscard]] LinkKind linkKindOf(unsigned long interfaceType);

} // namespace merdiva::windows
