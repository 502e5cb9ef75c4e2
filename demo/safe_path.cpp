/*
 * Turns a request path into an existing file in two stages. Each segment is first checked as text,
 * before the disk is touched; then the joined path is resolved and compared with the resolved
 * root. A refusal at either stage gives the same empty result.
 */
#include "safe_path.h"

#include <algorithm>
#include <system_error>

namespace merdiva::demo {

namespace {

// Platforms keep files under the names they were uploaded with (spaces, "%",
// "|", Arabic letters): any printable name passes, but no separator, no
// control character and no leading dot ("..", hidden files).
bool isPlainSegment(std::string_view segment)
{
    if (segment.empty() || segment.front() == '.')
        return false;
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and count
    // as control characters.
    return std::none_of(segment.begin(), segment.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || c == '\\';
    });
}

bool isInside(const std::filesystem::path &root, const std::filesystem::path &file)
{
    // Compares whole components, so "/media2/a" is not inside "/media"; the root itself does not
    // count either.
    const auto [rootEnd, fileIt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return rootEnd == root.end() && fileIt != file.end();
}

} // namespace

std::optional<std::filesystem::path> resolveMediaPath(const std::filesystem::path &root, std::string_view requestPath)
{
    if (requestPath.empty() || requestPath.front() != '/')
        return std::nullopt;
    std::filesystem::path relative;
    std::string_view rest = requestPath.substr(1);
    while (true) {
        const auto slash = rest.find('/');
        const auto segment = rest.substr(0, slash);
        if (!isPlainSegment(segment))
            return std::nullopt;
        relative /= std::string(segment);
        // "/hls/" goes round once more with an empty segment and is refused.
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }

    std::error_code error;
    // The root is resolved too, since a symbolic link in it would make the comparison with the
    // resolved file fail.
    const auto canonicalRoot = std::filesystem::canonical(root, error);
    if (error)
        return std::nullopt;
    const auto file = std::filesystem::canonical(canonicalRoot / relative, error);
    if (error || !isInside(canonicalRoot, file) || !std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    return file;
}

} // namespace merdiva::demo
