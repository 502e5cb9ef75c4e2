/*
 * Maps a request path to an existing regular file below a root folder, or to nothing. The path is
 * first checked segment by segment as text, then resolved on disk, and the result must still lie
 * below the root.
 */
#include "safe_path.h"

#include <algorithm>
#include <system_error>

namespace merdiva::demo {

namespace {

bool isPlainSegment(std::string_view segment)
{
    // Refusing a leading dot rules out "..", "." and hidden files; the empty case covers "//" and
    // a trailing slash.
    if (segment.empty() || segment.front() == '.')
        return false;
    return std::all_of(segment.begin(), segment.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.';
    });
}

bool isInside(const std::filesystem::path &root, const std::filesystem::path &file)
{
    // Compares whole path components, so "/media2/a" is not inside "/media". The root itself does
    // not count either.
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
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }

    std::error_code error;
    const auto canonicalRoot = std::filesystem::canonical(root, error);
    if (error)
        return std::nullopt;
    // Resolves symbolic links and fails for a missing file, so isInside() judges the real target
    // of a link.
    const auto file = std::filesystem::canonical(canonicalRoot / relative, error);
    if (error || !isInside(canonicalRoot, file) || !std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    return file;
}

} // namespace merdiva::demo
