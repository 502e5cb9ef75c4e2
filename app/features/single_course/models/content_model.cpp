/*
 * Converts chapters and their nested items between JSON and structs. Parsing an item descends
 * through its sub_items with a level counter and throws once the nesting passes kMaxContentDepth.
 * Destruction walks the same tree with a work list instead of recursion, so stack use does not
 * grow with depth.
 */
#include "content_model.h"

#include <string>
#include <utility>

namespace merdiva {

ContentItem::~ContentItem()
{
    // Leaves and already emptied items stop here, which ends the destructor calls made for the
    // emptied children below.
    if (sub_items.empty())
        return;
    // The work list holds what recursion would keep on the stack. With a root holding A and A
    // holding B, pending starts as A; A is popped, B is moved in, A dies with only an empty B,
    // then B is popped and the loop ends.
    std::vector<ContentItem> pending = std::move(sub_items);
    while (!pending.empty()) {
        // Moved to a local first: pop_back destroys the slot, and the push_back calls may
        // reallocate the vector.
        ContentItem item = std::move(pending.back());
        pending.pop_back();
        for (ContentItem &child : item.sub_items)
            pending.push_back(std::move(child));
        // `item` now holds only emptied children: destroying it goes one level deep.
    }
}

ContentItem ContentItem::fromJson(const Json &json)
{
    return fromJsonAtLevel(json, 1);
}

ContentItem ContentItem::fromJsonAtLevel(const Json &json, std::size_t level)
{
    // Tested before any field is read. The outermost item is level 1 and its sub_items are level
    // 2; an item at exactly kMaxContentDepth is still accepted.
    if (level > kMaxContentDepth)
        throw JsonReadError({}, "content items nested deeper than " + std::to_string(kMaxContentDepth) + " levels");
    requireObject(json);
    ContentItem item;
    item.can = readObject<Can>(json, "can");
    item.can_view_error = readAny(json, "can_view_error");
    item.auth_has_read = readBoolOrFalse(json, "auth_has_read");
    item.type = readText(json, "type");
    item.created_at = readInt(json, "created_at");
    item.link = readText(json, "link");
    item.id = readInt(json, "id");
    item.title = readText(json, "title");
    item.accessibility = readText(json, "accessibility");
    item.file_type = readText(json, "file_type");
    item.storage = readText(json, "storage");
    item.volume = readText(json, "volume");
    item.video_link = readTextOrEmpty(json, "video_link");
    item.downloadable = readInt(json, "downloadable");
    // The values under these four keys are not stored in the item.
    checkIntOrNull(json, "time");
    checkIntOrNull(json, "question_count");
    checkIntOrNull(json, "date");
    checkTextOrNull(json, "summary");
    item.sub_items = readLenientList(json, "sub_items",
                                     [level](const Json &element) { return fromJsonAtLevel(element, level + 1); });
    return item;
}

Json ContentItem::toJson() const
{
    Json json = Json::object();
    writeIfSet(json, "can", can);
    writeAlways(json, "can_view_error", can_view_error);
    writeAlways(json, "auth_has_read", auth_has_read);
    writeAlways(json, "type", type);
    writeAlways(json, "created_at", created_at);
    writeAlways(json, "link", link);
    writeAlways(json, "id", id);
    writeAlways(json, "title", title);
    writeAlways(json, "accessibility", accessibility);
    writeAlways(json, "file_type", file_type);
    writeAlways(json, "storage", storage);
    writeAlways(json, "volume", volume);
    writeAlways(json, "downloadable", downloadable);
    // Written although fromJson does not read it, so a parsed item starts from the member's
    // default.
    writeAlways(json, "isOpen", isOpen);
    writeAlways(json, "sub_items", sub_items);
    return json;
}

ContentModel ContentModel::fromJson(const Json &json)
{
    requireObject(json);
    ContentModel chapter;
    chapter.type = readText(json, "type");
    chapter.id = readInt(json, "id");
    chapter.title = readText(json, "title");
    chapter.topics_count = readInt(json, "topics_count");
    chapter.created_at = readInt(json, "created_at");
    chapter.check_all_contents_pass = readInt(json, "check_all_contents_pass");
    chapter.items = readArray<ContentItem>(json, "items");
    return chapter;
}

Json ContentModel::toJson() const
{
    Json json = Json::object();
    writeAlways(json, "type", type);
    writeAlways(json, "id", id);
    writeAlways(json, "title", title);
    writeAlways(json, "topics_count", topics_count);
    writeAlways(json, "created_at", created_at);
    writeAlways(json, "check_all_contents_pass", check_all_contents_pass);
    writeIfSet(json, "items", items);
    return json;
}

} // namespace merdiva
