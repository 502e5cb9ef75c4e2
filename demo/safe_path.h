#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace merdiva::demo {

// The regular file under `root` that a request path ("/hls/py-intro/master.m3u8",
// already percent-decoded) names, or nothing when the path is unsafe or names
// no such file. Only plain segments pass: printable names (UTF-8 and spaces
// included) without a backslash, a leading dot (no "..", no hidden names) or an
// empty segment, and the resolved file must still lie inside `root` after
// symbolic links are followed.
[[nodiscard]] std::optional<std::filesystem::path> resolveMediaPath(
    const std::filesystem::path &root, std::string_view requestPath);

} // namespace merdiva::demo
