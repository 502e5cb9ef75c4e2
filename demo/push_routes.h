#pragma once

#include "platform_parts.h"

#include <httplib.h>

namespace merdiva::demo {

// The push relay under "/push/": installations, messaging tokens, one
// server-sent event stream per installation, and the loopback-only sending of
// messages. The protocol is described in the README ("Push relay").
void addPushRoutes(httplib::Server &server, PlatformParts &parts);

} // namespace merdiva::demo
