/*
 * Converts a course's chapters and their nested content items between JSON and structs. For each
 * type one private read template holds the field rules, and both fromJson and fromTape run it, so
 * the two kinds of input follow the same rules. Item trees are read and destroyed with explicit
 * stacks instead of recursion. A failed read leaves by JsonReadError, which ContentItem::read
 * extends with the position in the nested lists.
 */
#include "content_model.h"

#include <string>
#include <utility>

namespace merdiva {

ContentItem::~ContentItem()
{
    // Leaves stop here, which also ends the destructor calls made for the emptied children below.
    if (sub_items.empty())
        return;
    std::vector<ContentItem> pending = std::move(sub_items);
    while (!pending.empty()) {
        // Moved out before pop_back, because the push_back calls below may reallocate pending and
        // would leave a reference to its last element dangling.
        ContentItem item = std::move(pending.back());
        pending.pop_back();
        for (ContentItem &child : item.sub_items)
            pending.push_back(std::move(child));
        // `item` now holds only emptied children: destroying it goes one level deep.
    }
}

ContentItem ContentItem::fromJson(const Json &json)
{
    return read(json);
}

ContentItem ContentItem::fromTape(const TapeValue &value)
{
    return read(value);
}

template<JsonValue V> ContentItem ContentItem::read(const V &json)
{
    // Depth-first with a stack of our own: the tree's depth costs heap, not the
    // call stack, and the limit is checked before an item is read.
    struct Level
    {
        std::vector<ListElement<V>> elements;
        // Index of the element to take next. While an element is being read it is next - 1, which
        // the error path relies on.
        std::size_t next = 0;
        ContentItem *item = nullptr;
    };
    ContentItem root;
    readOwnFields(json, root);
    std::vector<Level> levels;
    // An empty list pushes no level, so each level on the stack has at least one element to take.
    const auto open = [&levels](const V &object, ContentItem &item) {
        auto elements = lenientListElements(object, "sub_items");
        if (elements.empty())
            return;
        // Reserved in full, so the children stay put while deeper levels point at them.
        item.sub_items.reserve(elements.size());
        levels.push_back({ std::move(elements), 0, &item });
    };
    open(json, root);
    while (!levels.empty()) {
        Level &level = levels.back();
        if (level.next == level.elements.size()) {
            levels.pop_back();
            continue;
        }
        // The element and the parent pointer are copied out, because open can grow levels and
        // leave the reference level dangling.
        const ListElement<V> element = level.elements[level.next++];
        ContentItem *parent = level.item;
        // With 511 levels open the element is at level 512 and is read; with 512 open it would be
        // at level 513 and is refused before it is added to its parent.
        try {
            // The root is level 1; this element sits one below the open levels.
            if (levels.size() + 1 > kMaxContentDepth)
                throw JsonReadError(
                    {}, "content items nested deeper than " + std::to_string(kMaxContentDepth) + " levels");
            readOwnFields(*element.value, parent->sub_items.emplace_back());
        } catch (const JsonReadError &error) {
            JsonReadError located = error;
            // Runs from the innermost list out to the root's. For a bad second child of the root's
            // third child, it adds the second child's index first and the third child's last.
            for (std::size_t outer = levels.size(); outer-- > 0;) {
                const Level &enclosing = levels[outer];
                located = located.withinElement(enclosing.elements[enclosing.next - 1].index).within("sub_items");
            }
            throw located;
        }
        // Opening the new item's list now puts it on top of the stack, so its descendants are read
        // before its next sibling.
        open(*element.value, parent->sub_items.back());
    }
    return root;
}

template<JsonValue V> void ContentItem::readOwnFields(const V &json, ContentItem &item)
{
    requireObject(json);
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
    // ContentItem has no field for these four values, so they are checked and then dropped.
    checkIntOrNull(json, "time");
    checkIntOrNull(json, "question_count");
    checkIntOrNull(json, "date");
    checkTextOrNull(json, "summary");
}

// Leaves out video_link and writes isOpen, which read does not look at: an item written and read
// back has an empty video_link and is closed.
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
    writeAlways(json, "isOpen", isOpen);
    writeAlways(json, "sub_items", sub_items);
    return json;
}

ContentModel ContentModel::fromJson(const Json &json)
{
    return read(json);
}

ContentModel ContentModel::fromTape(const TapeValue &value)
{
    return read(value);
}

// Neither this nor toJson touches isExpanded, so a chapter that has just been read starts
// collapsed.
template<JsonValue V> ContentModel ContentModel::read(const V &json)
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
