#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace merdiva {

// Starts the push subscription client and reads its subscription id, which
// the device registration sends to the platform. A fresh one per
// registration; it keeps nothing.
class PushSubscriptionService
{
public:
    QCoro::Task<> init();
    QCoro::Task<std::optional<QString>> getOneSignalUserId();
};

} // namespace merdiva
