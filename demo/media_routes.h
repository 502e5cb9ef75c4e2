#pragma once

#include "request_log.h"
#include "switches.h"

#include <httplib.h>

#include <filesystem>
#include <string>

namespace merdiva::demo {

// The platform's web site: course pictures ("/images/..."), PDF lessons
// ("/files/...") and HLS lessons ("/hls/..."), read from the media folder.
// Streams are served only to requests whose one "Referer" is the web origin.
// The media fault of `switches` applies to every request; the stream rate and
// the break-off to "/hls/" files; the offline switch drops every connection.
void addMediaRoutes(httplib::Server &server, const std::filesystem::path &mediaRoot, const std::string &webOrigin,
    Switches &switches, RequestLog &log);

// True when `referer` is the web origin itself or a page of it.
[[nodiscard]] bool isOwnReferer(const std::string &referer, const std::string &webOrigin);

} // namespace merdiva::demo
