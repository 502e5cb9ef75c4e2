#pragma once

#include <qcoro/qcorotask.h>

namespace merdiva {

class ConnectivityService;

// The connectivity check that a data source makes before it sends, so that an
// offline request fails at once instead of going through the retries.
class NetworkMixin
{
public:
    explicit NetworkMixin(ConnectivityService &connectivity)
        : m_connectivity(connectivity)
    {
    }

    // True when the current list of link kinds does not contain "none".
    QCoro::Task<bool> isConnected() const;

protected:
    ConnectivityService &connectivity() const { return m_connectivity; }

private:
    ConnectivityService &m_connectivity;
};

} // namespace merdiva
