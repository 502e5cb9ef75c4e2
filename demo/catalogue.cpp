/*
 * Answers questions about courses, bundles, purchases, content trees and notifications from the
 * fixture data it takes over when constructed. Course and bundle lists share one path through
 * select: filter, sort, then cut out a page. Content and notification replies are copies into
 * which the student's own state is merged through callbacks from the caller, so the stored records
 * stay as loaded. Access to a course is worked out on each call from its price, the purchases and
 * the course lists of the bundles.
 */
#include "catalogue.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace merdiva::demo {

namespace {

using Json = nlohmann::ordered_json;

// A member read as a number; `fallback` when it is absent or not numeric.
double number(const Json &record, const char *key, double fallback = 0)
{
    // Fixtures may write a number as text: "12.50" gives 12.5. std::stod reads only the leading
    // number, so "20%" gives 20, while "abc" throws and yields the fallback, as null does.
    const auto it = record.find(key);
    if (it == record.end())
        return fallback;
    if (it->is_number())
        return it->get<double>();
    if (it->is_string()) {
        try {
            return std::stod(it->get<std::string>());
        } catch (const std::exception &) {
            return fallback;
        }
    }
    return fallback;
}

bool isFree(const Json &course)
{
    // A missing or null price means free, just like 0. A price written as text does not, even "0".
    const auto price = course.find("price");
    return price == course.end() || price->is_null() || (price->is_number() && price->get<double>() == 0);
}

std::int64_t nowInSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Calls `visit` on every content item of the chapters, depth first.
template<typename JsonRef, typename ItemVisitor> void forEachItem(JsonRef &items, const ItemVisitor &visit)
{
    // JsonRef is deduced as const or non-const, so one walk serves both content, which writes into
    // the items, and the read-only searches. An item is visited before its sub-items are looked
    // up.
    for (auto &item : items) {
        if (!item.is_object())
            continue;
        visit(item);
        if (const auto sub = item.find("sub_items"); sub != item.end() && sub->is_array())
            forEachItem(*sub, visit);
    }
}

template<typename JsonRef, typename ItemVisitor> void forEachItemOfChapters(JsonRef &chapters, const ItemVisitor &visit)
{
    for (auto &chapter : chapters) {
        if (const auto items = chapter.find("items"); items != chapter.end() && items->is_array())
            forEachItem(*items, visit);
    }
}

} // namespace

std::string toggleKindOf(const Json &item)
{
    // The Json() default turns a missing type into null, so at() runs only when the type is there
    // and is a string. The item must be an object, because value() throws on other kinds.
    const auto type = item.value("type", Json()).is_string() ? item.at("type").get<std::string>() : std::string();
    if (type == "text_lesson")
        return "text_lesson_id";
    if (type == "file")
        return "file_id";
    // Whatever is neither a text lesson nor a file counts as a session, an item without a type
    // included.
    return "session_id";
}

Catalogue::Catalogue(FixtureData data)
    : m_data(std::move(data))
{
}

Json Catalogue::select(const std::vector<Json> &records, const CourseQuery &query) const
{
    // Pointers spare copying records that are filtered out or fall outside the page. They point
    // into `records`, which has to stay unchanged until the page is built.
    std::vector<const Json *> chosen;
    // Read once, so that all records are compared with the same moment.
    const auto now = nowInSeconds();
    for (const auto &record : records) {
        if (query.free && !isFree(record))
            continue;
        if (query.discount && number(record, "discount_percent") <= 0)
            continue;
        if (query.reward && number(record, "points") <= 0)
            continue;
        // A record without a start date reads as 0, which lies in the past, and drops out.
        if (query.upcoming && number(record, "start_date") <= static_cast<double>(now))
            continue;
        if (query.downloadable && !hasDownloadableItem(record.at("id").get<std::int64_t>()))
            continue;
        chosen.push_back(&record);
    }

    const auto by = [&](const char *key, bool descending) {
        // The stable sort leaves records with equal values in fixture order, which keeps pages
        // consistent between calls. A missing value sorts as 0, so courses without a price lead
        // "inexpensive" and end "expensive".
        std::stable_sort(chosen.begin(), chosen.end(), [=](const Json *a, const Json *b) {
            return descending ? number(*a, key) > number(*b, key) : number(*a, key) < number(*b, key);
        });
    };
    if (query.sort == "newest")
        by("created_at", true);
    else if (query.sort == "expensive")
        by("price", true);
    else if (query.sort == "inexpensive")
        by("price", false);
    else if (query.sort == "bestsellers")
        by("sales_count_number", true);
    else if (query.sort == "best_rates")
        by("rate", true);

    auto page = Json::array();
    // The page is cut after filtering and sorting: with 25 records chosen, offset 20 and limit 10
    // give the last 5. An offset past the end gives an empty array.
    for (std::size_t i = query.offset; i < chosen.size() && page.size() < query.limit; ++i)
        page.push_back(*chosen[i]);
    return page;
}

Json Catalogue::courses(const CourseQuery &query) const
{
    return select(m_data.courses, query);
}

Json Catalogue::bundles(const CourseQuery &query) const
{
    // select wants plain records, so they are copied out of the bundles; the page holds its own
    // copies and outlives this vector.
    std::vector<Json> records;
    records.reserve(m_data.bundles.size());
    for (const auto &bundle : m_data.bundles)
        records.push_back(bundle.record);
    return select(records, query);
}

Json Catalogue::purchases(std::int64_t studentId) const
{
    auto list = Json::array();
    for (const auto &purchase : m_data.purchases) {
        if (purchase.studentId == studentId)
            list.push_back(purchase.record);
    }
    return list;
}

Catalogue::Access Catalogue::access(std::int64_t studentId, std::int64_t courseId) const
{
    const auto course = std::find_if(
        m_data.courses.begin(), m_data.courses.end(), [&](const Json &record) { return record.at("id") == courseId; });
    if (course == m_data.courses.end())
        return Access::NoSuchCourse;
    // Tested before the purchases, so a free course needs none.
    if (isFree(*course))
        return Access::Granted;
    for (const auto &purchase : m_data.purchases) {
        if (purchase.studentId != studentId)
            continue;
        const auto &record = purchase.record;
        // An absent or null "webinar_id" never equals a number, so a purchase of something else
        // falls through to the bundle test.
        if (record.value("webinar_id", Json()) == courseId)
            return Access::Granted;
        if (const auto bundleId = record.value("bundle_id", Json()); bundleId.is_number_integer()) {
            for (const auto &bundle : m_data.bundles) {
                // A purchase of a bundle that lists courses 101 and 102 opens both, though neither
                // id stands in the purchase itself.
                if (bundle.record.at("id") == bundleId
                    && std::find(bundle.courseIds.begin(), bundle.courseIds.end(), courseId) != bundle.courseIds.end())
                    return Access::Granted;
            }
        }
    }
    return Access::NotPurchased;
}

Json Catalogue::content(std::int64_t courseId, const ReadState &readState) const
{
    const auto it = m_data.contents.find(courseId);
    if (it == m_data.contents.end())
        return Json::array();
    // A copy, because the read marks belong to one student and the stored tree is shared by all.
    auto chapters = it->second;
    forEachItemOfChapters(chapters, [&](Json &item) {
        const auto id = item.value("id", Json());
        // Leaves just this item unmarked; the walk goes on with its sub-items.
        if (!id.is_number_integer())
            return;
        // Without a value from the callback, the item keeps the "auth_has_read" its fixture gave
        // it.
        if (const auto read = readState(toggleKindOf(item), id.get<std::int64_t>()))
            item["auth_has_read"] = *read;
    });
    return chapters;
}

bool Catalogue::hasItem(std::int64_t courseId, const std::string &kind, std::int64_t itemId) const
{
    const auto it = m_data.contents.find(courseId);
    if (it == m_data.contents.end())
        return false;
    bool found = false;
    // Id and kind must both match, so a file's id sent as a "session_id" is not found. The walk
    // cannot stop early, hence `found` carries the hit through the remaining items.
    forEachItemOfChapters(it->second,
        [&](const Json &item) { found = found || (item.value("id", Json()) == itemId && toggleKindOf(item) == kind); });
    return found;
}

bool Catalogue::hasDownloadableItem(std::int64_t courseId) const
{
    const auto it = m_data.contents.find(courseId);
    if (it == m_data.contents.end())
        return false;
    bool found = false;
    // Only a number equal to 1 counts; a JSON true does not compare equal to it.
    forEachItemOfChapters(
        it->second, [&](const Json &item) { found = found || item.value("downloadable", Json()) == 1; });
    return found;
}

Json Catalogue::notifications(std::int64_t studentId, const std::function<bool(std::int64_t id)> &isSeen) const
{
    const auto it = m_data.notifications.find(studentId);
    if (it == m_data.notifications.end())
        return Json::array();
    auto list = it->second;
    for (auto &notification : list) {
        const auto id = notification.value("id", Json());
        // Unseen notifications keep the status from the fixture.
        if (id.is_number_integer() && isSeen(id.get<std::int64_t>()))
            notification["status"] = "read";
    }
    return list;
}

bool Catalogue::hasNotification(std::int64_t studentId, std::int64_t notificationId) const
{
    const auto it = m_data.notifications.find(studentId);
    if (it == m_data.notifications.end())
        return false;
    // Searches this student's own list, so the id of another student's notification is not found.
    return std::any_of(it->second.begin(), it->second.end(),
        [&](const Json &notification) { return notification.value("id", Json()) == notificationId; });
}

} // namespace merdiva::demo
