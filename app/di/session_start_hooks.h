#pragma once

#include <functional>

namespace merdiva {

// What a session starts beside the home, resumed at start or new after a
// sign-in, registered by the start-up wiring: the push notification
// initialiser, whose device registration then carries the session's token.
struct SessionStartHooks
{
    std::function<void()> pushInitializer;
};

} // namespace merdiva
