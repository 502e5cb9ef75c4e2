#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace merdiva::demo {

// NOLINTNEXTLINE(bugprone-exception-escape): the JSON member's move cannot throw; the check sees its asserts
struct StudentFixture
{
    std::string countryCode; // dialling code without "+", e.g. "971"
    std::string login; // the national number as registered; may start with 0
    std::string password;
    nlohmann::ordered_json user; // the record served at "data.user"
};

struct BundleFixture
{
    nlohmann::ordered_json record; // a course-shaped record
    std::vector<std::int64_t> courseIds;
};

struct PurchaseFixture
{
    std::int64_t studentId = 0;
    nlohmann::ordered_json record; // complete, with its "webinar" or "bundle"
};

// Everything the demo platform serves, read from the fixture files.
struct FixtureData
{
    std::vector<StudentFixture> students;
    std::vector<nlohmann::ordered_json> courses;
    std::vector<BundleFixture> bundles;
    std::vector<PurchaseFixture> purchases;
    std::map<std::int64_t, nlohmann::ordered_json> contents; // course id -> chapters
    std::map<std::int64_t, nlohmann::ordered_json> notifications; // student id -> notifications
};

// Reads the fixture files of `dir`. In them "{webOrigin}" stands for the web
// site's origin; members whose names start with "$" are directives of the
// fixture format (defaults to leave out, references to other records) and are
// never served. Throws std::runtime_error naming the file and the problem.
[[nodiscard]] FixtureData loadFixtures(const std::filesystem::path &dir, const std::string &webOrigin);

} // namespace merdiva::demo
