/*
 * Flattens a course's tree of chapters, items and sub-items into a sequence of playable videos and
 * finds positions in it. One depth-first walk serves both the full list and the first video: it
 * hands each playable item's chapter and index path to a callback, whose true ends the walk.
 * Neighbours are looked up in the full list, so a step crosses chapters without a special case. A
 * location holds indices only, so it fits the chapters it was computed from while their items keep
 * their places.
 */
#include "lesson_order.h"

#include <algorithm>

namespace merdiva {

namespace {

bool isPlayable(const ContentItem &item)
{
    return item.file_type == "video" && !item.video_link.empty();
}

// Depth first, each item before its sub-items; `path` holds the indices down
// to the item being looked at. Stops when `found` says so.
template<class Found>
bool walk(const std::vector<ContentItem> &items, std::vector<std::size_t> &path, const Found &found)
{
    for (std::size_t index = 0; index < items.size(); ++index) {
        const ContentItem &item = items[index];
        path.push_back(index);
        if (isPlayable(item) && found(path))
            return true;
        if (walk(item.sub_items, path, found))
            return true;
        // Back to the parent's indices before the next sibling; a true return skips this, leaving
        // `path` at the found item.
        path.pop_back();
    }
    return false;
}

template<class Found> void walkCourse(const std::vector<ContentModel> &chapters, const Found &found)
{
    for (std::size_t chapter = 0; chapter < chapters.size(); ++chapter) {
        if (!chapters[chapter].items)
            continue;
        std::vector<std::size_t> path;
        if (walk(
                *chapters[chapter].items, path, [&](const std::vector<std::size_t> &at) { return found(chapter, at); }))
            return;
    }
}

} // namespace

std::vector<VideoLocation> videosInOrder(const std::vector<ContentModel> &chapters)
{
    std::vector<VideoLocation> videos;
    walkCourse(chapters, [&](std::size_t chapter, const std::vector<std::size_t> &path) {
        videos.push_back({ chapter, path });
        return false;
    });
    return videos;
}

std::optional<VideoLocation> findFirstVideo(const std::vector<ContentModel> &chapters)
{
    std::optional<VideoLocation> first;
    walkCourse(chapters, [&](std::size_t chapter, const std::vector<std::size_t> &path) {
        first = VideoLocation { chapter, path };
        return true;
    });
    return first;
}

std::optional<VideoLocation> neighbourVideo(const std::vector<ContentModel> &chapters, std::int64_t id, int step)
{
    const std::vector<VideoLocation> videos = videosInOrder(chapters);
    const auto current = std::find_if(videos.begin(), videos.end(),
        [&](const VideoLocation &location) { return itemAt(chapters, location).id == id; });
    if (current == videos.end())
        return std::nullopt;
    // The distance is signed: step -1 from the first video gives -1, which the range check turns
    // into nothing.
    const auto index = std::distance(videos.begin(), current) + step;
    if (index < 0 || index >= std::ssize(videos))
        return std::nullopt;
    return videos[std::size_t(index)];
}

const ContentItem &itemAt(const std::vector<ContentModel> &chapters, const VideoLocation &location)
{
    // Nothing is checked here: the chapter must have items and the path at least one index. Path
    // {2, 0} is the first sub-item of the third item.
    const ContentItem *item = &(*chapters[location.chapter].items)[location.path.front()];
    for (std::size_t step = 1; step < location.path.size(); ++step)
        item = &item->sub_items[location.path[step]];
    return *item;
}

ContentItem &itemAt(std::vector<ContentModel> &chapters, const VideoLocation &location)
{
    return const_cast<ContentItem &>(itemAt(std::as_const(chapters), location));
}

} // namespace merdiva
