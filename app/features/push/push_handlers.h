#pragma once

#include "features/push/push_message.h"

#include <qcoro/qcorotask.h>

namespace merdiva {

// The background handler: it only initialises the push messaging project
// again and does nothing with the message.
QCoro::Task<> _firebaseMessagingBackgroundHandler(PushMessage message);

// The foreground handler: logs the message's title and shows it as a local
// notification.
void foregroundMessageHandler(const PushMessage &message);

// Registers the background handler and subscribes the foreground one to the
// stream of foreground messages.
void installPushHandlers();

} // namespace merdiva
