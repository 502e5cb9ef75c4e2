/*
 * Builds the platform's data from five JSON files. Records are laid over the defaults of their
 * file, and "{webOrigin}" in strings becomes the real address. Keys that begin with "$" steer the
 * loader, for logins and for links to teachers, courses and bundles, and are left out of the
 * served record. Later files refer to earlier ones, so the order in loadFixtures matters. An
 * unreadable file, malformed JSON or an unknown reference ends the load with an exception.
 */
#include "fixtures.h"

#include <charconv>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace merdiva::demo {

namespace {

using Json = nlohmann::ordered_json;

// One parsed file with checked access to its members. Failures carry the file's name, and those
// about a member also quote the start of the object concerned, so a fixture can be corrected from
// the message alone.
class FixtureFile
{
public:
    FixtureFile(const std::filesystem::path &dir, const char *name, const std::string &webOrigin)
        : m_name(name)
    {
        std::ifstream in(dir / name, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot read the fixture file " + (dir / name).string());
        std::stringstream text;
        text << in.rdbuf();
        try {
            m_json = Json::parse(text.str());
        } catch (const Json::parse_error &error) {
            // m_name is already set at this point, so the parser's message can be passed on with
            // the file name in front.
            fail(error.what());
        }
        // Done before anything is read, so defaults and entries copied from here already hold real
        // addresses.
        substitute(m_json, webOrigin);
    }

    // [[noreturn]] tells the compiler that a failed check ends the function, so callers can use
    // the checked value straight after it.
    [[noreturn]] void fail(const std::string &problem) const
    {
        throw std::runtime_error("fixtures/" + m_name + ": " + problem);
    }

    const Json &member(const Json &object, const char *key, Json::value_t kind) const
    {
        // The kind must match exactly; null does not pass for an object or a list. The result
        // refers into `object`, so it is valid no longer than that.
        if (!object.is_object() || !object.contains(key) || object.at(key).type() != kind)
            fail(std::string("\"") + key + "\" is missing or of the wrong kind in " + object.dump().substr(0, 120));
        return object.at(key);
    }

    std::int64_t id(const Json &object, const char *key) const
    {
        // A missing key becomes null and fails the integer test below. The conditional yields a
        // temporary, which the reference keeps alive to the end of the function.
        const auto &value = object.contains(key) ? object.at(key) : Json();
        // Covers signed and unsigned numbers alike. The exact comparison in member would not do,
        // because the parser stores 5 and -5 as different kinds.
        if (!value.is_number_integer())
            fail(std::string("\"") + key + "\" must be an integer in " + object.dump().substr(0, 120));
        return value.get<std::int64_t>();
    }

    // An id written as an object key ("101").
    [[nodiscard]] std::int64_t keyId(const std::string &key) const
    {
        std::int64_t id = 0;
        const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), id);
        // The whole key must be used up: "101" gives 101, while "101a" and an empty key are
        // refused.
        if (key.empty() || error != std::errc() || end != key.data() + key.size())
            fail("\"" + key + "\" is not an id");
        return id;
    }

    [[nodiscard]] const Json &json() const { return m_json; }

private:
    static void substitute(Json &value, const std::string &webOrigin)
    {
        if (value.is_string()) {
            auto text = value.get<std::string>();
            const std::string placeholder = "{webOrigin}";
            for (auto at = text.find(placeholder); at != std::string::npos;
                 at = text.find(placeholder, at + webOrigin.size()))
                text.replace(at, placeholder.size(), webOrigin);
            value = text;
        } else if (value.is_structured()) {
            // Visits the values of lists and objects; object keys are not changed.
            for (auto &element : value)
                substitute(element, webOrigin);
        }
    }

    std::string m_name;
    Json m_json;
};

// `entry` laid over `defaults`: the defaults' key order first, then the
// entry's own keys; directives ("$...") dropped and "$omit" keys removed.
Json withDefaults(const Json &defaults, const Json &entry)
{
    // Defaults {"a": 1, "b": 2} and entry {"b": 3, "$omit": ["a"]} give {"b": 3}. The merge is one
    // level deep: a nested object in the entry replaces the default's as a whole.
    Json result = defaults;
    for (const auto &[key, value] : entry.items()) {
        if (!key.empty() && key.front() != '$')
            result[key] = value;
    }
    // Runs last, so it also removes a key that the entry itself sets.
    if (const auto omit = entry.find("$omit"); omit != entry.end()) {
        for (const auto &key : *omit)
            result.erase(key.get<std::string>());
    }
    return result;
}

void applyItemDefaults(const Json &defaults, Json &items)
{
    for (auto &item : items) {
        if (!item.is_object())
            continue;
        item = withDefaults(defaults, item);
        // Looked up after the merge, because assigning to the item replaces its members and would
        // leave an earlier iterator dangling.
        if (const auto sub = item.find("sub_items"); sub != item.end() && sub->is_array())
            applyItemDefaults(defaults, *sub);
    }
}

void loadStudents(const FixtureFile &file, FixtureData &data)
{
    const auto &defaults = file.member(file.json(), "defaults", Json::value_t::object);
    std::set<std::int64_t> ids;
    for (const auto &entry : file.member(file.json(), "students", Json::value_t::array)) {
        StudentFixture student;
        // The "$" members are read from the raw entry, since withDefaults leaves them out of the
        // user record.
        student.countryCode = file.member(entry, "$country_code", Json::value_t::string).get<std::string>();
        student.login = file.member(entry, "$login", Json::value_t::string).get<std::string>();
        student.password = file.member(entry, "$password", Json::value_t::string).get<std::string>();
        student.user = withDefaults(defaults, entry);
        // insert reports false for an id already in the set, so a duplicate stops the load. The
        // check uses the merged record, where the id finally served is found.
        if (!ids.insert(file.id(student.user, "id")).second)
            file.fail("two students share the id " + student.user.at("id").dump());
        data.students.push_back(std::move(student));
    }
}

void loadCourses(const FixtureFile &file, FixtureData &data)
{
    const auto &defaults = file.member(file.json(), "defaults", Json::value_t::object);
    const auto &teachers = file.member(file.json(), "teachers", Json::value_t::object);
    const auto build = [&](const Json &entry) {
        auto record = withDefaults(defaults, entry);
        // Called for its check alone: Catalogue later reads "id" with at() and relies on an
        // integer being there.
        file.id(record, "id");
        if (const auto teacher = entry.find("$teacher"); teacher != entry.end()) {
            // Teachers are keyed by text while "$teacher" is a number: dump turns 3 into "3". A
            // string would keep its quotes in the dump and not be found.
            const auto key = teacher->dump();
            if (!teachers.contains(key))
                file.fail("unknown teacher " + key);
            record["teacher"] = teachers.at(key);
        }
        return record;
    };
    for (const auto &entry : file.member(file.json(), "courses", Json::value_t::array))
        data.courses.push_back(build(entry));
    for (const auto &entry : file.member(file.json(), "bundles", Json::value_t::array)) {
        BundleFixture bundle { build(entry), {} };
        for (const auto &courseId : file.member(entry, "$courses", Json::value_t::array)) {
            if (!courseId.is_number_integer())
                file.fail("\"$courses\" holds course ids");
            bundle.courseIds.push_back(courseId.get<std::int64_t>());
        }
        data.bundles.push_back(std::move(bundle));
    }
}

const Json *findById(const std::vector<Json> &records, std::int64_t id)
{
    // The pointer leads into the vector and holds until that changes, so callers copy the record
    // right away.
    for (const auto &record : records) {
        if (record.at("id") == id)
            return &record;
    }
    return nullptr;
}

void loadPurchases(const FixtureFile &file, FixtureData &data)
{
    const auto &defaults = file.member(file.json(), "defaults", Json::value_t::object);
    for (const auto &entry : file.member(file.json(), "purchases", Json::value_t::array)) {
        PurchaseFixture purchase { file.id(entry, "$student"), withDefaults(defaults, entry) };
        if (entry.contains("$webinar")) {
            const auto *course = findById(data.courses, file.id(entry, "$webinar"));
            if (!course)
                file.fail("unknown course " + entry.at("$webinar").dump());
            // Embeds a full copy of the course. Catalogue::access does not look at it but at
            // "webinar_id" and "bundle_id", so those must come from the entry or the defaults.
            purchase.record["webinar"] = *course;
        }
        if (entry.contains("$bundle")) {
            const auto bundleId = file.id(entry, "$bundle");
            const Json *bundle = nullptr;
            for (const auto &candidate : data.bundles) {
                // The bundle's own record is copied below without its list of course ids, which
                // stays in data.bundles for the access check.
                if (candidate.record.at("id") == bundleId)
                    bundle = &candidate.record;
            }
            if (!bundle)
                file.fail("unknown bundle " + entry.at("$bundle").dump());
            purchase.record["bundle"] = *bundle;
        }
        data.purchases.push_back(std::move(purchase));
    }
}

void loadContents(const FixtureFile &file, FixtureData &data)
{
    const auto &chapterDefaults = file.member(file.json(), "chapter_defaults", Json::value_t::object);
    const auto &itemDefaults = file.member(file.json(), "item_defaults", Json::value_t::object);
    for (const auto &[key, chapters] : file.member(file.json(), "courses", Json::value_t::object).items()) {
        const auto courseId = file.keyId(key);
        // Needs the courses already loaded; contents for an unknown id would otherwise never be
        // served.
        if (!findById(data.courses, courseId))
            file.fail("contents for the unknown course " + key);
        auto served = Json::array();
        for (const auto &entry : chapters) {
            auto chapter = withDefaults(chapterDefaults, entry);
            // The chapter's items are completed in the merged copy, nested ones included; a
            // chapter without a list of items is served as it is.
            if (const auto items = chapter.find("items"); items != chapter.end() && items->is_array())
                applyItemDefaults(itemDefaults, *items);
            served.push_back(std::move(chapter));
        }
        data.contents[courseId] = std::move(served);
    }
}

void loadNotifications(const FixtureFile &file, FixtureData &data)
{
    for (const auto &[key, list] : file.json().items()) {
        // Students are the top-level keys here, and there are no defaults: apart from the address,
        // notifications are served as written.
        if (!list.is_array())
            file.fail("the notifications of student " + key + " must be a list");
        data.notifications[file.keyId(key)] = list;
    }
}

} // namespace

FixtureData loadFixtures(const std::filesystem::path &dir, const std::string &webOrigin)
{
    FixtureData data;
    // Each FixtureFile is a temporary that lives until its loader returns, so the loaders copy
    // what they keep into `data`. Courses must come before purchases and contents, which look them
    // up.
    loadStudents(FixtureFile(dir, "students.json", webOrigin), data);
    loadCourses(FixtureFile(dir, "courses.json", webOrigin), data);
    loadPurchases(FixtureFile(dir, "purchases.json", webOrigin), data);
    loadContents(FixtureFile(dir, "contents.json", webOrigin), data);
    loadNotifications(FixtureFile(dir, "notifications.json", webOrigin), data);
    return data;
}

} // namespace merdiva::demo
