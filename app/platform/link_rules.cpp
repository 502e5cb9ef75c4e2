/*
 * Judges one adapter from plain values, keeping no state. Ask countsAsLink first: linkKindOf knows
 * nothing of loopback and would call type 24 Other.
 */
#include "link_rules.h"

namespace merdiva::windows {

namespace {

// IANA interface types (ipifcons.h).
constexpr unsigned long kEthernet = 6;
constexpr unsigned long kPpp = 23;
constexpr unsigned long kSoftwareLoopback = 24;
constexpr unsigned long kPropVirtual = 53;
constexpr unsigned long kIeee80211 = 71;
constexpr unsigned long kTunnel = 131;
constexpr unsigned long kWwanPp = 243;
constexpr unsigned long kWwanPp2 = 244;

} // namespace

bool countsAsLink(const AdapterFacts &adapter)
{
    // All three must hold: an Ethernet adapter (6) that is up but has no gateway does not count.
    return adapter.interfaceType != kSoftwareLoopback && adapter.up && adapter.hasGateway;
}

LinkKind linkKindOf(unsigned long interfaceType)
{
    switch (interfaceType) {
    case kEthernet:
        return LinkKind::Wired;
    case kIeee80211:
        return LinkKind::Wireless;
    case kWwanPp:
    case kWwanPp2:
        return LinkKind::Mobile;
    case kPpp:
    case kPropVirtual:
    case kTunnel:
        return LinkKind::Vpn;
    // Types not listed above still count as links.
    default:
        return LinkKind::Other;
    }
}

} // namespace merdiva::windows
