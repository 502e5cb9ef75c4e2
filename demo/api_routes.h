#pragma once

#include "platform_parts.h"

#include <httplib.h>

namespace merdiva::demo {

// The REST service under "/api/development/": every endpoint the client
// calls, the API key and bearer token checks, and the switches.
void addApiRoutes(httplib::Server &server, PlatformParts &parts);

// "/admin/switches": read and flip the switches while the platform runs.
// Answers only requests from the loopback address that carry the API key.
void addAdminRoutes(httplib::Server &server, PlatformParts &parts);

// A request from the loopback address that carries the API key: the demo's
// own controls (switches, push messages).
[[nodiscard]] bool isAdminRequest(const httplib::Request &request, const PlatformParts &parts);

// The JSON error replies of both sites: fills a "message" into every 4xx or
// 5xx reply that has no body (unknown path, oversized body, malformed request).
void addJsonErrorReplies(httplib::Server &server);

} // namespace merdiva::demo
