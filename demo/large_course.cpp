/*
 * Builds one very large free course in memory and adds it to the fixture data. addLargeCourse
 * clones the first free course under a new id, then fills chapters through a single Generator,
 * whose running count and id counter are shared by chapters, groups and lessons. Both adders test
 * that count before each item, so the total stops exactly at the limit, even in the middle of a
 * chapter or group.
 */
#include "large_course.h"

#include <stdexcept>
#include <string>

namespace merdiva::demo {

namespace {

using Json = nlohmann::ordered_json;

// Counts lessons and groups alike in `made`, while chapters stay out of it. One instance must
// serve the whole course, or ids would repeat and the total would be lost.
struct Generator
{
    std::string webOrigin;
    std::int64_t nextId = 900000;
    int made = 0;

    Json lesson(int number)
    {
        ++made;
        // Numbers 2, 5, 8 and so on become PDFs and the rest videos; the fields below switch
        // together on this flag.
        const bool video = number % 3 != 2;
        Json item {
            { "can_view_error", nullptr },
            { "auth_has_read", number % 4 == 0 },
            { "sub_items", Json::array() },
            { "type", "file" },
            { "created_at", 1704067200 },
            { "link", nullptr },
            { "id", nextId++ },
            { "title", "Lesson " + std::to_string(made) },
            { "accessibility", "free" },
            { "file_type", video ? "video" : "pdf" },
            { "storage", video ? "external_link" : "upload" },
            { "volume", video ? "00:06" : "0.2 MB" },
            { "video_link", video ? webOrigin + "/hls/py-intro/master.m3u8" : "/files/python-cheatsheet.pdf" },
            { "downloadable", video ? 0 : 1 },
        };
        // Odd-numbered lessons go without "can", so both shapes of the record occur.
        if (number % 2 == 0)
            item["can"] = { { "pin", false }, { "resolve", false }, { "update", false }, { "view", true } };
        return item;
    }

    // A group at `level` (1 = directly in a chapter) holding a few lessons
    // and, above the deepest level, a smaller group.
    Json group(int level, int budget)
    {
        // The group counts itself before its children, so lesson titles skip a number: after 25
        // lessons the group is item 26 and its first lesson is "Lesson 27".
        ++made;
        Json entries = Json::array();
        const int lessons = level == kLargeCourseDepth ? budget - 1 : 3;
        for (int i = 0; i < lessons && made < kLargeCourseItems; ++i)
            entries.push_back(lesson(i));
        if (level < kLargeCourseDepth && made < kLargeCourseItems)
            entries.push_back(group(level + 1, budget - lessons - 1));
        // The children are already built here, so a group's id is higher than the ids inside it.
        return Json {
            { "can_view_error", nullptr },
            { "auth_has_read", false },
            { "sub_items", std::move(entries) },
            { "type", "text_lesson" },
            { "created_at", 1704067200 },
            { "link", nullptr },
            { "id", nextId++ },
            { "title", "Group level " + std::to_string(level) },
            { "accessibility", "free" },
            { "file_type", nullptr },
            { "storage", nullptr },
            { "volume", nullptr },
            { "video_link", "" },
            { "downloadable", 0 },
        };
    }
};

} // namespace

void addLargeCourse(FixtureData &data, const std::string &webOrigin)
{
    const Json *free = nullptr;
    for (const Json &course : data.courses) {
        const auto price = course.find("price");
        // A missing, null or numerically zero price counts as free; a price stored as a string
        // does not.
        if (price == course.end() || price->is_null() || (price->is_number() && price->get<double>() == 0)) {
            free = &course;
            break;
        }
    }
    if (free == nullptr)
        throw std::runtime_error("the large course copies a free course, and the fixtures have none");
    // The copy is taken before push_back, which may reallocate the vector and leave `free`
    // dangling.
    Json course = *free;
    course["id"] = kLargeCourseId;
    course["title"] = "Performance: 10,000 lessons";
    data.courses.push_back(std::move(course));

    // Chapters of 25 lessons and one group chain 6 deep (~50 items each),
    // until the course holds exactly kLargeCourseItems items.
    Generator generator { .webOrigin = webOrigin };
    Json chapters = Json::array();
    for (std::int64_t chapter = 1; generator.made < kLargeCourseItems; ++chapter) {
        Json items = Json::array();
        for (int i = 0; i < 25 && generator.made < kLargeCourseItems; ++i)
            items.push_back(generator.lesson(i));
        if (generator.made < kLargeCourseItems)
            items.push_back(generator.group(1, 10));
        // Braced lists are evaluated in order, so "topics_count" must stay ahead of "items", whose
        // move empties the array.
        chapters.push_back({
            { "type", "chapter" },
            { "id", 190000 + chapter },
            { "title", "Chapter " + std::to_string(chapter) },
            { "topics_count", items.size() },
            { "created_at", 1704067200 },
            { "check_all_contents_pass", 0 },
            { "items", std::move(items) },
        });
    }
    data.contents[kLargeCourseId] = std::move(chapters);
}

} // namespace merdiva::demo
