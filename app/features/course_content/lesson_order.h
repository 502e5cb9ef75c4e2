#pragma once

#include "records/content_model.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace merdiva {

// Where a video of a course is: its chapter and the path of indices from the
// chapter's items down to it.
struct VideoLocation
{
    std::size_t chapter = 0;
    std::vector<std::size_t> path;

    friend bool operator==(const VideoLocation &, const VideoLocation &) = default;
};

// Every video with a link, in the order the course tree shows them: chapters
// in turn, each item before its sub-items.
[[nodiscard]] std::vector<VideoLocation> videosInOrder(const std::vector<ContentModel> &chapters);

// Where the automatic selection lands: the first video with a link.
[[nodiscard]] std::optional<VideoLocation> findFirstVideo(const std::vector<ContentModel> &chapters);

// The video after (step +1) or before (step -1) the one with `id`, across
// chapter and group borders; nothing at either end or for an unknown id.
[[nodiscard]] std::optional<VideoLocation> neighbourVideo(
    const std::vector<ContentModel> &chapters, std::int64_t id, int step);

// The item at `location`.
[[nodiscard]] const ContentItem &itemAt(const std::vector<ContentModel> &chapters, const VideoLocation &location);
[[nodiscard]] ContentItem &itemAt(std::vector<ContentModel> &chapters, const VideoLocation &location);

} // namespace merdiva
