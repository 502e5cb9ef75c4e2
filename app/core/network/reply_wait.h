#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>

class QNetworkReply;

namespace merdiva {

enum class ReplyEnd {
    Finished,
    // Destroyed before it finished: its access manager was deleted first.
    Gone,
    TimedOut,
};

// Waits for `reply` to finish, to be destroyed, or for the deadline, whichever
// comes first. A reply destroyed unfinished never emits finished(), so a wait
// on its own signals alone would never end; every wait for a reply goes
// through here. The caller holds the reply through a QPointer, never owning
// it outright, since its manager may delete it.
QCoro::Task<ReplyEnd> waitForReply(QNetworkReply *reply, std::chrono::milliseconds timeout);

// How many waits above have not ended yet; the program's end processes events
// until there are none, since their ends are delivered through the event loop.
[[nodiscard]] int repliesAwaited();

} // namespace merdiva
