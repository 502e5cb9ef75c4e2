#include "media_routes.h"

#include "safe_path.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

namespace merdiva::demo {

namespace {

// Also decides what may be served: an extension not listed here, compared with case, is answered
// with 404.
const std::map<std::string, std::string> kContentTypes = {
    { ".m3u8", "application/vnd.apple.mpegurl" },
    { ".ts", "video/mp2t" },
    { ".jpg", "image/jpeg" },
    { ".png", "image/png" },
    { ".pdf", "application/pdf" },
};

void refuse(httplib::Response &response, int status, const std::string &message)
{
    response.status = status;
    response.set_content(nlohmann::json { { "message", message } }.dump(), "application/json; charset=utf-8");
}

// Ends the connection after the headers, before any byte of the body: what a
// client sees of a network that went away.
void dropConnection(httplib::Response &response)
{
    response.set_content_provider(
        1, "application/octet-stream", [](std::size_t, std::size_t, httplib::DataSink &) { return false; });
}

// A stream file sent at `rate` bytes a second (0: at once), or, when
// `breakOff`, only the first half of what was asked before the connection
// closes. Ranges are served by the server from the provider's offsets.
void sendStreamFile(httplib::Response &response, std::shared_ptr<const std::string> content, const std::string &type,
    std::size_t rate, bool breakOff)
{
    const std::size_t part = rate == 0 ? content->size() : std::max<std::size_t>(rate / 10, 1);
    response.set_content_provider(content->size(), type,
        [content, part, rate, breakOff, stopAt = std::optional<std::size_t>()](
            std::size_t offset, std::size_t length, httplib::DataSink &sink) mutable {
            if (breakOff && !stopAt)
                stopAt = offset + length / 2;
            if (stopAt && offset >= *stopAt)
                return false;
            std::size_t send = std::min(length, part);
            if (stopAt)
                send = std::min(send, *stopAt - offset);
            if (rate != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            sink.write(content->data() + offset, send);
            return true;
        });
}

} // namespace

bool isOwnReferer(const std::string &referer, const std::string &webOrigin)
{
    // The slash matters: without it, an origin that merely begins with ours, such as one with a
    // longer port number, would match.
    return referer == webOrigin || referer.starts_with(webOrigin + "/");
}

void addMediaRoutes(httplib::Server &server, const std::filesystem::path &mediaRoot, const std::string &webOrigin,
    Switches &switches, RequestLog &log)
{
    server.Get(R"(/.*)",
        [mediaRoot, webOrigin, &switches, &log](const httplib::Request &request, httplib::Response &response) {
            if (switches.isOffline()) {
                dropConnection(response);
                return;
            }
            if (const auto fault = switches.mediaFaultFor(request.path)) {
                if (fault->status != 0) {
                    refuse(response, fault->status, "Not found.");
                    return;
                }
                // Stalled: nothing is sent while the fault lasts (a minute at most).
                for (int waited = 0; waited < 1200 && switches.mediaFaultFor(request.path); ++waited)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (request.path.starts_with("/hls/")) {
                // Exactly one Referer: a second one is a client sending it twice.
                if (request.get_header_value_count("Referer") != 1
                    || !isOwnReferer(request.get_header_value("Referer"), webOrigin)) {
                    refuse(response, 403, "Streams are served only to the web site (Referer " + webOrigin + ").");
                    return;
                }
            }
            // "/files/page/x.pdf" answers a web page in place of the file, as a
            // site's sign-in or error page under the file's address would.
            if (request.path.starts_with("/files/page/")) {
                response.set_content(
                    "<!DOCTYPE html><html><body><h1>Please sign in</h1></body></html>", "text/html; charset=utf-8");
                return;
            }
            // "/files/empty/x.pdf" answers with no body at all.
            if (request.path.starts_with("/files/empty/")) {
                response.set_content("", "application/pdf");
                return;
            }
            // "/files/partial/x.pdf" announces all of "/files/x.pdf" and sends half of
            // it before closing the connection: a transfer that breaks off.
            // "/files/slow/x.pdf" sends it whole in ten parts over three seconds.
            static const std::string partialPrefix = "/files/partial/";
            static const std::string slowPrefix = "/files/slow/";
            const bool partial = request.path.starts_with(partialPrefix);
            const bool slow = request.path.starts_with(slowPrefix);
            std::string mediaPath = request.path;
            if (partial)
                mediaPath = "/files/" + request.path.substr(partialPrefix.size());
            else if (slow)
                mediaPath = "/files/" + request.path.substr(slowPrefix.size());
            const auto file = resolveMediaPath(mediaRoot, mediaPath);
            const auto type = file ? kContentTypes.find(file->extension().string()) : kContentTypes.end();
            if (type == kContentTypes.end()) {
                refuse(response, 404, "Not found.");
                return;
            }
            std::ifstream in(*file, std::ios::binary);
            if (!in) {
                log.write("[web] Cannot read " + file->string());
                refuse(response, 500, "The file cannot be read.");
                return;
            }
            std::stringstream bytes;
            bytes << in.rdbuf();
            if (slow) {
                auto content = std::make_shared<std::string>(bytes.str());
                const std::size_t part = content->size() / 10 + 1;
                response.set_content_provider(content->size(), type->second,
                    [content, part](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(300));
                        sink.write(content->data() + offset, std::min({ length, part, content->size() - offset }));
                        return true;
                    });
                return;
            }
            if (partial) {
                auto content = std::make_shared<std::string>(bytes.str());
                const std::size_t half = content->size() / 2;
                response.set_content_provider(content->size(), type->second,
                    [content, half](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                        if (offset >= half)
                            return false;
                        sink.write(content->data() + offset, std::min(length, half - offset));
                        return true;
                    });
                return;
            }
            if (type->first == ".m3u8")
                response.set_header("Cache-Control", "no-cache");
            if (request.path.starts_with("/hls/")) {
                const bool breakOff = switches.takeBreakOff(request.path);
                const std::size_t rate = switches.mediaBytesPerSecond();
                if (breakOff || rate != 0) {
                    sendStreamFile(
                        response, std::make_shared<const std::string>(bytes.str()), type->second, rate, breakOff);
                    return;
                }
            }
            response.set_content(bytes.str(), type->second);
        });
}

} // namespace merdiva::demo
