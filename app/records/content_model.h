#pragma once

#include "records/course_model.h"
#include "records/json_read_rules.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace merdiva {

// Deepest nesting of content items that a reply may hold (items directly in a
// chapter are level 1). The platform sets no limit; this one keeps a hostile
// reply from exhausting the stack in the recursive writing, copying and comparing.
inline constexpr std::size_t kMaxContentDepth = 512;

// A chapter's items start three levels into a reply (envelope, list, chapter)
// and take two levels each (object, "sub_items" array).
static_assert(kMaxJsonDepth >= 2 * kMaxContentDepth + 16, "a reply with the deepest allowed content must parse");

// One entry of a chapter or of another item: a lesson, a file, or a group of
// sub-items.
struct ContentItem
{
    std::optional<Can> can;
    std::optional<Json> can_view_error;
    bool auth_has_read = false;
    std::vector<ContentItem> sub_items;
    std::optional<std::string> type;
    std::optional<std::int64_t> created_at;
    std::optional<std::string> link;
    std::optional<std::int64_t> id;
    std::optional<std::string> title;
    std::optional<std::string> accessibility;
    std::optional<std::string> file_type;
    std::optional<std::string> storage;
    std::optional<std::string> volume;
    // Stream URL of a video, or the web path of a PDF; read, never written.
    std::string video_link;
    std::optional<std::int64_t> downloadable;
    // Whether the item's sub-list is open on screen.
    bool isOpen = false;

    ContentItem() = default;
    ContentItem(const ContentItem &) = default;
    ContentItem(ContentItem &&) noexcept = default;
    ContentItem &operator=(const ContentItem &) = default;
    ContentItem &operator=(ContentItem &&) noexcept = default;
    // Takes the tree apart without recursion, so no depth can exhaust the stack.
    ~ContentItem();

    [[nodiscard]] static ContentItem fromJson(const Json &json);
    [[nodiscard]] static ContentItem fromTape(const TapeValue &value);
    [[nodiscard]] Json toJson() const;

    friend bool operator==(const ContentItem &, const ContentItem &) = default;

private:
    template<JsonValue V> [[nodiscard]] static ContentItem read(const V &json);
    // Every field but "sub_items", into a new item (made where it is kept:
    // an item is large, and moving it costs a copy of each short text).
    template<JsonValue V> static void readOwnFields(const V &json, ContentItem &item);
};

// One chapter of a course's content.
struct ContentModel
{
    std::optional<std::string> type;
    std::optional<std::int64_t> id;
    std::optional<std::string> title;
    std::optional<std::int64_t> topics_count;
    std::optional<std::int64_t> created_at;
    std::optional<std::int64_t> check_all_contents_pass;
    std::optional<std::vector<ContentItem>> items;
    // Whether the chapter's tile is expanded on screen.
    bool isExpanded = false;

    [[nodiscard]] static ContentModel fromJson(const Json &json);
    [[nodiscard]] static ContentModel fromTape(const TapeValue &value);
    [[nodiscard]] Json toJson() const;

    friend bool operator==(const ContentModel &, const ContentModel &) = default;

private:
    // One set of rules for both kinds of value.
    template<JsonValue V> [[nodiscard]] static ContentModel read(const V &json);
};

} // namespace merdiva
