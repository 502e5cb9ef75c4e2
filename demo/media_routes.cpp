#include "media_routes.h"

#include "safe_path.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>

namespace merdiva::demo {

namespace {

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

} // namespace

bool isOwnReferer(const std::string &referer, const std::string &webOrigin)
{
    return referer == webOrigin || referer.starts_with(webOrigin + "/");
}

void addMediaRoutes(
    httplib::Server &server, const std::filesystem::path &mediaRoot, const std::string &webOrigin, RequestLog &log)
{
    server.Get(R"(/.*)", [mediaRoot, webOrigin, &log](const httplib::Request &request, httplib::Response &response) {
        if (request.path.starts_with("/hls/")) {
            // Exactly one Referer: a second one is a client sending it twice.
            if (request.get_header_value_count("Referer") != 1
                || !isOwnReferer(request.get_header_value("Referer"), webOrigin)) {
                refuse(response, 403, "Streams are served only to the web site (Referer " + webOrigin + ").");
                return;
            }
        }
        const auto file = resolveMediaPath(mediaRoot, request.path);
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
        if (type->first == ".m3u8")
            response.set_header("Cache-Control", "no-cache");
        response.set_content(bytes.str(), type->second);
    });
}

} // namespace merdiva::demo
