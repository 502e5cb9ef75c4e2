/*
 * Turns link kinds into names and brings lists of them into one normal form, so that equal sets
 * compare equal.
 */
#include "connectivity_service.h"

#include <algorithm>

namespace merdiva {

QString connectivityName(ConnectivityResult result)
{
    switch (result) {
    case ConnectivityResult::Wired:
        return QStringLiteral("ethernet");
    case ConnectivityResult::Wireless:
        return QStringLiteral("wifi");
    case ConnectivityResult::Mobile:
        return QStringLiteral("mobile");
    case ConnectivityResult::Vpn:
        return QStringLiteral("vpn");
    case ConnectivityResult::Other:
        return QStringLiteral("other");
    case ConnectivityResult::None:
        return QStringLiteral("none");
    }
    Q_UNREACHABLE();
}

QList<ConnectivityResult> connectivityList(QList<ConnectivityResult> kinds)
{
    // None goes first, as it may only stand alone: [Wireless, None, Wired, Wireless] becomes
    // [Wired, Wireless], in the order of the enum, and [None] comes back as [None].
    kinds.removeAll(ConnectivityResult::None);
    std::sort(kinds.begin(), kinds.end());
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    if (kinds.isEmpty())
        kinds.append(ConnectivityResult::None);
    return kinds;
}

} // namespace merdiva
