#pragma once

#include "platform/connectivity_service.h"

namespace merdiva::test {

// A connectivity service whose links a test sets and changes.
class FakeConnectivityService final : public ConnectivityService
{
public:
    QList<ConnectivityResult> links { ConnectivityResult::Wired };
    bool failChecks = false;
    int checks = 0;

    QCoro::Task<QList<ConnectivityResult>> checkConnectivity() override
    {
        ++checks;
        if (failChecks)
            throw ConnectivityError("the links cannot be read");
        // A copy: QCoro's co_return moves from a named lvalue, which would
        // empty the member and make every later check report a link.
        co_return QList<ConnectivityResult>(links);
    }

    // Changes the links and reports the change, as the platform would.
    void change(QList<ConnectivityResult> now)
    {
        links = std::move(now);
        Q_EMIT connectivityChanged(links);
    }
};

} // namespace merdiva::test
