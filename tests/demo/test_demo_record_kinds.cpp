// Every record the demo platform serves has, key by key, a JSON kind that the
// client's read rules accept: the client fails a whole list on one bad value,
// so one wrong kind in a fixture would empty a screen.

#include "demo_session.h"

#include <QtTest>

#include <map>
#include <utility>
#include <vector>

using merdiva::test::DemoSession;
using Json = nlohmann::json;

namespace {

// key -> rule. Rules: int, num, text, bool, any, real, category, absent,
// obj:<record>, arr:<record>, lenient:<record> (non-objects skipped).
using Schema = std::vector<std::pair<const char *, const char *>>;

// Each entry lists the keys whose kind matters. Keys of a record that are not listed are ignored,
// and listed keys may be missing. The name after "obj:", "arr:" or "lenient:" must be another
// entry here: checkRecord looks it up with at(), which throws for an unknown name, but only once a
// fixture holds such a value. An entry may name itself, as Item does for its sub-items, since the
// recursion ends with the data.
const std::map<std::string, Schema> kSchemas = {
    { "User",
        { { "id", "int" }, { "full_name", "text" }, { "role_name", "text" }, { "bio", "text" }, { "offline", "any" },
            { "offline_message", "text" }, { "verified", "any" }, { "rate", "any" }, { "avatar", "text" },
            { "meeting_status", "text" }, { "email", "text" }, { "mobile", "text" }, { "user_group", "obj:UserGroup" },
            { "address", "text" } } },
    { "UserGroup",
        { { "id", "int" }, { "name", "text" }, { "status", "text" }, { "commission", "int" }, { "discount", "int" } } },
    { "Course",
        { { "thumbnail", "text" }, { "image", "text" }, { "auth", "bool" }, { "can", "obj:Can" },
            { "can_view_error", "any" }, { "id", "int" }, { "status", "text" }, { "label", "text" },
            { "title", "text" }, { "description", "text" }, { "type", "text" }, { "link", "text" },
            { "access_days", "int" }, { "sales_count_number", "int" }, { "live_webinar_status", "text" },
            { "auth_has_bought", "bool" }, { "sales", "obj:Sales" }, { "is_favorite", "bool" }, { "expired", "bool" },
            { "expire_on", "int" }, { "price_string", "text" }, { "best_ticket_string", "text" }, { "price", "num" },
            { "tax", "int" }, { "tax_with_discount", "int" }, { "best_ticket_price", "any" },
            { "discount_percent", "int" }, { "course_page_tax", "int" }, { "price_with_discount", "int" },
            { "discount_amount", "int" }, { "active_special_offer", "obj:ActiveSpecialOffer" }, { "duration", "num" },
            { "teacher", "obj:User" }, { "students_count", "int" }, { "rate", "any" }, { "rate_type", "obj:RateType" },
            { "created_at", "num" }, { "start_date", "int" }, { "purchased_at", "int" }, { "reviews_count", "int" },
            { "points", "int" }, { "progress", "num" }, { "progress_percent", "num" }, { "category", "category" },
            { "capacity", "int" }, { "reserved_meeting", "text" }, { "reserved_meeting_user_time_zone", "text" },
            { "isPrivate", "int" }, { "lessons", "int" },
            { "teacherList", "absent" }, // how a present one is read is left open: never send one
            { "translations", "arr:Translations" }, { "badges", "arr:CustomBadges" } } },
    { "RateType",
        { { "content_quality", "real" }, { "instructor_skills", "real" }, { "purchase_worth", "real" },
            { "support_quality", "real" } } },
    { "ActiveSpecialOffer",
        { { "id", "int" }, { "creator_id", "int" }, { "webinar_id", "int" }, { "bundle_id", "any" },
            { "subscribe_id", "any" }, { "registration_package_id", "int" }, { "name", "text" }, { "percent", "int" },
            { "status", "text" }, { "created_at", "int" }, { "from_date", "int" }, { "to_date", "int" } } },
    { "Sales", { { "count", "any" }, { "amount", "any" } } },
    { "Can", { { "pin", "bool" }, { "resolve", "bool" }, { "update", "bool" }, { "view", "bool" } } },
    { "CustomBadges",
        { { "id", "int" }, { "product_badge_id", "int" }, { "targetable_id", "int" }, { "targetable_type", "text" },
            { "badge", "obj:Badge" } } },
    { "Badge",
        { { "id", "int" }, { "icon", "text" }, { "color", "text" }, { "background", "text" }, { "start_at", "int" },
            { "end_at", "int" }, { "enable", "int" }, { "created_at", "int" }, { "title", "text" },
            { "translations", "arr:Translations" } } },
    { "Translations",
        { { "id", "int" }, { "offline_bank_specification_id", "int" }, { "locale", "text" }, { "title", "text" },
            { "name", "text" } } },
    { "Purchase",
        { { "id", "int" }, { "seller_id", "int" }, { "buyer_id", "int" }, { "order_id", "int" },
            { "webinar_id", "int" }, { "bundle_id", "int" }, { "meeting_id", "int" }, { "meeting_time_id", "int" },
            { "subscribe_id", "int" }, { "ticket_id", "int" }, { "promotion_id", "int" }, { "product_order_id", "int" },
            { "registration_package_id", "int" }, { "installment_payment_id", "int" }, { "gift_id", "int" },
            { "payment_method", "text" }, { "type", "text" }, { "amount", "text" }, { "tax", "text" },
            { "commission", "text" }, { "discount", "text" }, { "total_amount", "text" },
            { "product_delivery_fee", "any" }, { "manual_added", "int" }, { "access_to_purchased_item", "int" },
            { "created_at", "int" }, { "refund_at", "int" }, { "expired", "bool" }, { "expired_at", "int" },
            { "webinar", "obj:Course" }, { "bundle", "obj:Course" } } },
    { "Chapter",
        { { "type", "text" }, { "id", "int" }, { "title", "text" }, { "topics_count", "int" }, { "created_at", "int" },
            { "check_all_contents_pass", "int" }, { "items", "arr:Item" } } },
    { "Item",
        { { "can", "obj:Can" }, { "can_view_error", "any" }, { "auth_has_read", "bool" },
            { "sub_items", "lenient:Item" }, { "type", "text" }, { "created_at", "int" }, { "link", "text" },
            { "id", "int" }, { "title", "text" }, { "accessibility", "text" }, { "file_type", "text" },
            { "storage", "text" }, { "volume", "text" }, { "video_link", "text" }, { "downloadable", "int" },
            { "time", "int" }, { "question_count", "int" }, { "date", "int" }, { "summary", "text" } } },
    { "Notification",
        { { "id", "int" }, { "title", "text" }, { "message", "text" }, { "type", "text" }, { "status", "text" },
            { "created_at", "int" } } },
};

// Declared ahead because checkValue and checkRecord call each other: a value can hold a record,
// and a record consists of values.
void checkRecord(
    const Json &record, const std::string &schema, const std::string &where, std::vector<std::string> &problems);

// Accepts a JSON number, or a string that is a number from its start to its last character. For
// "4.5" stod uses 3 of 3 characters and the string passes; for "4.5x" it uses 3 of 4 and the
// string fails.
bool isReal(const Json &value)
{
    if (value.is_number())
        return true;
    if (!value.is_string())
        return false;
    // stod throws for text without a leading number, the empty string included, and for values
    // outside the range of double. Both mean "not a real" here and must not end the test with an
    // exception.
    try {
        std::size_t used = 0;
        (void)std::stod(value.get<std::string>(), &used);
        return used == value.get<std::string>().size();
    } catch (const std::exception &) {
        return false;
    }
}

// Applies one rule to one value and appends what it finds to problems, without throwing or
// stopping, so that a single run lists all the breaches. "where" is the path so far, such as
// "courses[3].teacher", and grows with each level.
void checkValue(
    const Json &value, const std::string &rule, const std::string &where, std::vector<std::string> &problems)
{
    // dump() keeps the quotes of strings, so the message tells the text "5" from the number 5:
    // record.id = "5" breaks the rule int.
    const auto bad = [&] { problems.push_back(where + " = " + value.dump() + " breaks the rule " + rule); };
    if (rule == "any")
        return;
    // Has to come before the test for null: a key under this rule must not be sent at all, not
    // even with a null value.
    if (rule == "absent") {
        bad();
        return;
    }
    // From here on null passes under each rule, nested records and arrays included.
    if (value.is_null())
        return;
    if (rule == "int" || rule == "num" || rule == "text" || rule == "bool" || rule == "real" || rule == "category") {
        // Concerns only a category given as an object: a slug may be missing, null or text, so {}
        // passes and {"slug":5} does not. The order of the conditions matters, because contains()
        // must have confirmed the key before at() reads it.
        const bool slugOk = !value.is_object() || !value.contains("slug") || value.at("slug").is_string()
            || value.at("slug").is_null();
        // All six verdicts are computed and one is picked by name. The names must match those in
        // the condition above, so a new scalar rule has to be added in both places, or at()
        // throws. A value parsed from 5.0 is a float to the JSON library and hence no "int",
        // though it is a "num".
        const std::map<std::string, bool> accepted = {
            { "int", value.is_number_integer() },
            { "num", value.is_number() },
            { "text", value.is_string() },
            { "bool", value.is_boolean() },
            { "real", isReal(value) },
            { "category", value.is_string() || (value.is_object() && slugOk) },
        };
        if (!accepted.at(rule))
            bad();
    } else if (rule.starts_with("obj:")) {
        // substr(4) drops "obj:", so "obj:User" checks the object against the entry "User". The
        // path stays as it is, since the key was already added by the caller.
        if (!value.is_object())
            bad();
        else
            checkRecord(value, rule.substr(4), where, problems);
    } else if (rule.starts_with("arr:") || rule.starts_with("lenient:")) {
        const bool lenient = rule.starts_with("lenient:");
        // Cutting after the colon works for both prefixes: the name starts at 4 in "arr:Item" and
        // at 8 in "lenient:Item".
        const auto schema = rule.substr(rule.find(':') + 1);
        // Under "lenient" a value that is no array is passed over like a non-object element, while
        // "arr" reports it.
        if (!value.is_array()) {
            if (!lenient)
                bad();
            return;
        }
        // Objects are checked in both modes; the modes differ only in what happens to other
        // elements. A null element is no object, so a strict array reports it, although null in
        // place of the whole array is accepted.
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i].is_object())
                checkRecord(value[i], schema, where + "[" + std::to_string(i) + "]", problems);
            else if (!lenient)
                problems.push_back(where + "[" + std::to_string(i) + "] is not an object");
        }
    } else {
        // A misspelt rule becomes a problem of its own. If it were ignored, its key would silently
        // go unchecked.
        problems.push_back("unknown rule " + rule);
    }
}

void checkRecord(
    const Json &record, const std::string &schema, const std::string &where, std::vector<std::string> &problems)
{
    // Needed for direct callers, since checkValue passes only objects on. Looking up keys in
    // anything else would find nothing and so report nothing.
    if (!record.is_object()) {
        problems.push_back(where + " is not an object");
        return;
    }
    // Walks the schema and not the record, which is why unknown keys pass and missing ones are no
    // problem.
    for (const auto &[key, rule] : kSchemas.at(schema)) {
        if (record.contains(key))
            checkValue(record.at(key), rule, where + "." + key, problems);
    }
}

// Checks a whole list and returns its problems, for the caller to merge with others.
std::vector<std::string> checkList(const Json &list, const std::string &schema, const std::string &where)
{
    std::vector<std::string> problems;
    // Tested here because checkValue accepts null under any "arr:" rule, while a reply whose list
    // is null must count as a problem.
    if (!list.is_array())
        problems.push_back(where + " is not a list");
    else
        checkValue(list, "arr:" + schema, where, problems);
    return problems;
}

// Joins the problems into one text with a line for each, as QVERIFY2 takes a single message.
QString describe(const std::vector<std::string> &problems)
{
    QStringList lines;
    for (const auto &problem : problems)
        lines << QString::fromStdString(problem);
    return lines.join(QLatin1Char('\n'));
}

// The accounts whose records are checked, as country code and mobile number. One has a different
// country code, and one is written with a leading zero.
const std::pair<const char *, const char *> kStudents[]
    = { { "971", "501234567" }, { "971", "0507654321" }, { "971", "509876543" }, { "966", "551234567" } };

} // namespace

// The first two tests run the schemas against what the platform serves. The third turns the
// checker on records known to be bad, because a checker that accepted everything would leave the
// first two green.
class TestDemoRecordKinds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void catalogue()
    {
        DemoSession demo;
        // The high limit asks for a large page, so that the check is not confined to a short first
        // one.
        auto problems = checkList(demo.api("GET", "courses?limit=100").at("data"), "Course", "courses");
        // Bundles are held to the "Course" entry too, but their list sits one level deeper in the
        // reply, under data.bundles. Both lists are checked before the verdict, so a problem in
        // the courses does not hide one in the bundles.
        const auto bundles = checkList(demo.api("GET", "bundles?limit=100").at("data.bundles"), "Course", "bundles");
        problems.insert(problems.end(), bundles.begin(), bundles.end());
        QVERIFY2(problems.empty(), qPrintable(describe(problems)));
    }

    // Collects the problems of all students before it judges. Each path starts with the student's
    // number, so a message leads to the account whose fixture is wrong.
    void eachStudentsRecords()
    {
        DemoSession demo;
        std::vector<std::string> problems;
        for (const auto &[countryCode, mobile] : kStudents) {
            const auto token = demo.signIn(countryCode, mobile);
            // Stops at once on a failed sign-in, since the requests below would otherwise be made
            // without a valid token and their failures would hide the cause.
            QVERIFY(!token.empty());
            const std::string who = std::string("+") + countryCode + " " + mobile;
            // The profile is a single record and not a list, so it goes straight to checkValue
            // with an "obj:" rule.
            checkValue(demo.api("GET", "panel/profile-setting", {}, token).at("data.user"), "obj:User", who + " user",
                problems);
            // Each tuple holds an endpoint, the dotted path of the list in its reply and the
            // schema of the list's elements. Another list endpoint can be covered by adding a
            // tuple.
            for (const auto &[path, dotted, schema] :
                { std::tuple { "panel/webinars/purchases", "data.purchases", "Purchase" },
                    std::tuple { "panel/notifications", "data.notifications", "Notification" } }) {
                const auto found = checkList(demo.api("GET", path, {}, token).at(dotted), schema, who + " " + path);
                problems.insert(problems.end(), found.begin(), found.end());
            }
            for (int course = 101; course <= 106; ++course) {
                const auto reply = demo.api("GET", "courses/" + std::to_string(course) + "/content", {}, token);
                // A student may be refused the content of a course. Such a reply is passed over,
                // because the missing chapter list would be reported as a problem of the fixtures.
                if (reply.status != 200)
                    continue;
                const auto found = checkList(reply.at("data"), "Chapter", who + " content " + std::to_string(course));
                problems.insert(problems.end(), found.begin(), found.end());
            }
        }
        QVERIFY2(problems.empty(), qPrintable(describe(problems)));
    }

    // The check above is only worth something if it catches what the client refuses.
    void theCheckCatchesWhatTheClientRefuses_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("record");
        QTest::newRow("course id as text") << "Course"
                                           << R"({"id":"5"})";
        QTest::newRow("price as text") << "Course"
                                       << R"({"price":"99"})";
        // The decimal point decides: 5.0 has a whole value but is parsed as a float, which the
        // rule "int" rejects.
        QTest::newRow("tax as a real number") << "Course"
                                              << R"({"tax":5.0})";
        QTest::newRow("category as a number") << "Course"
                                              << R"({"category":5})";
        QTest::newRow("a rating that is no number") << "Course"
                                                    << R"({"rate_type":{"content_quality":"good"}})";
        // The list is empty, so no element could be wrong. The row shows that the mere presence of
        // the key is the problem.
        QTest::newRow("a teacher list") << "Course"
                                        << R"({"teacherList":[]})";
        QTest::newRow("a badge that is no object") << "Course"
                                                   << R"({"badges":[1]})";
        QTest::newRow("amount as a number") << "Purchase"
                                            << R"({"amount":5})";
        QTest::newRow("expired_at as a date") << "Purchase"
                                              << R"({"expired_at":"2025-01-01"})";
        // The breach is one record down, at record.webinar.title, so this row also proves that
        // "obj:" descends into the course.
        QTest::newRow("a bad course inside") << "Purchase"
                                             << R"({"webinar":{"title":5}})";
        QTest::newRow("time as text") << "Item"
                                      << R"({"time":"10"})";
        QTest::newRow("summary as a number") << "Item"
                                             << R"({"summary":5})";
        // The 5 is skipped without a problem because sub_items is lenient, and the text id of the
        // second element is reported. That makes exactly one problem; a strict array would give
        // two.
        QTest::newRow("a bad sub-item") << "Item"
                                        << R"({"sub_items":[5,{"id":"x"}]})";
        QTest::newRow("user id as a real number") << "User"
                                                  << R"({"id":1.0})";
        QTest::newRow("notification id as text") << "Notification"
                                                 << R"({"id":"1"})";
    }

    void theCheckCatchesWhatTheClientRefuses()
    {
        QFETCH(QString, schema);
        QFETCH(QString, record);
        std::vector<std::string> problems;
        checkRecord(Json::parse(record.toStdString()), schema.toStdString(), "record", problems);
        // Each row breaks a single rule. A count of 0 means the checker missed it, and 2 or more
        // that it also objects to something acceptable.
        QCOMPARE(problems.size(), std::size_t(1));
    }
};

QTEST_GUILESS_MAIN(TestDemoRecordKinds)
#include "test_demo_record_kinds.moc"
