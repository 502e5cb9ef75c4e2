/*
 * Asks the connectivity service once per call; an empty list of links counts as connected.
 */
#include "network_mixin.h"

#include "platform/connectivity_service.h"

namespace merdiva {

QCoro::Task<bool> NetworkMixin::isConnected() const
{
    const QList<ConnectivityResult> results = co_await m_connectivity.checkConnectivity();
    co_return !results.contains(ConnectivityResult::None);
}

} // namespace merdiva
