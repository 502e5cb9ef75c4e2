// Courses, bundles, purchases, content trees, the read toggle and
// notifications as the demo students see them.

#include "demo_session.h"
#include "support/qtest_std_string.h"

#include <QtTest>

#include <algorithm>
#include <set>

using merdiva::test::DemoReply;
using merdiva::test::DemoSession;
using Json = nlohmann::json;

namespace {

// Keeps the order of the list, so comparing the result checks sorting as well as content. Anything
// but an array, such as the null of a missing path, gives an empty list.
QList<qint64> idsOf(const Json &list)
{
    QList<qint64> ids;
    if (list.is_array()) {
        // A record without an id becomes -1, which none of the expected lists contains, so it
        // shows up as a mismatch instead of being skipped.
        for (const auto &record : list)
            ids << record.value("id", Json(-1)).get<qint64>();
    }
    return ids;
}

// The item with this id anywhere in the chapters, or null.
Json findItem(const Json &items, qint64 id)
{
    // Searches depth first and returns a copy of the first match. An item is compared before its
    // children are entered, so groups can be found by id as well as the files inside them.
    for (const auto &item : items) {
        if (item.value("id", Json()) == id)
            return item;
        if (item.contains("sub_items")) {
            if (auto found = findItem(item.at("sub_items"), id); !found.is_null())
                return found;
        }
    }
    return nullptr;
}

// Starts the search one level higher, as chapters keep their children under "items" and groups
// under "sub_items". A chapter may lack the list. Chapter ids are not compared, so asking for one
// gives null.
Json findInChapters(const Json &chapters, qint64 id)
{
    for (const auto &chapter : chapters) {
        if (chapter.contains("items")) {
            if (auto found = findItem(chapter.at("items"), id); !found.is_null())
                return found;
        }
    }
    return nullptr;
}

// Looks through all group levels and stops at the first video. A missing "sub_items" is read as an
// empty array, which ends the recursion.
bool hasVideo(const Json &items)
{
    for (const auto &item : items) {
        if (item.value("file_type", Json()) == "video" || hasVideo(item.value("sub_items", Json::array())))
            return true;
    }
    return false;
}

// Id and status are JSON values rather than fixed types, so that one helper can send "11001",
// 11001 or 11001.5 as the id, and true or the text "true" as the status.
std::string toggleBody(const char *kind, const Json &itemId, const Json &status)
{
    return Json { { "item", kind }, { "item_id", itemId }, { "status", status } }.dump();
}

} // namespace

// A new platform is started for each test and each data row, so toggles and seen notifications
// always start from the fixtures. Most of the numbers expected here are fixture ids, and a change
// to the demo data has to be matched in these tables.
class TestDemoCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a query string and the ids expected back, in order. Filters, sorting and
    // paging are thus checked through the same comparison.
    void courseQueries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("ids");
        const QList<qint64> all { 101, 102, 103, 104, 105, 106 };
        QTest::newRow("no query") << "" << all;
        QTest::newRow("the client's first page") << "?offset=0&limit=10" << all;
        // The offset counts records, not pages: skipping two and taking two gives the third and
        // fourth course.
        QTest::newRow("a page in the middle") << "?offset=2&limit=2" << QList<qint64> { 103, 104 };
        QTest::newRow("past the end") << "?offset=10&limit=10" << QList<qint64> {};
        // Course 101 has price 0 and 104 has no price field. Course 103 costs 0.5 and must stay
        // out, so the price may not be cut to a whole number before the test for free.
        QTest::newRow("free: price 0 or none") << "?offset=0&limit=10&free=1" << QList<qint64> { 101, 104 };
        QTest::newRow("discount") << "?offset=0&limit=10&discount=1" << QList<qint64> { 106 };
        QTest::newRow("reward") << "?offset=0&limit=10&reward=1" << QList<qint64> { 106 };
        QTest::newRow("downloadable") << "?downloadable=1" << QList<qint64> { 101, 102, 104, 105, 106 };
        QTest::newRow("upcoming: none") << "?upcoming=1" << QList<qint64> {};
        // Courses 101 and 104 both count as 0 and keep their list order in this row and in the
        // next. The two orders are therefore not mirror images, and reversing one sort to get the
        // other would fail.
        QTest::newRow("most expensive first") << "?sort=expensive" << QList<qint64> { 106, 105, 102, 103, 101, 104 };
        QTest::newRow("cheapest first") << "?sort=inexpensive" << QList<qint64> { 101, 104, 103, 102, 105, 106 };
        QTest::newRow("newest first") << "?sort=newest" << QList<qint64> { 106, 105, 104, 103, 102, 101 };
        // The brackets are percent-encoded here because the session sends the target as it is. The
        // names decode to filter_option[0] and filter_option[1], and the platform accepts them
        // without narrowing the list.
        QTest::newRow("filter options narrow nothing")
            << "?offset=0&limit=10&filter_option%5B0%5D=3&filter_option%5B1%5D=7" << all;
    }

    // The request carries no sign-in token, so the course list has to be open to visitors.
    void courseQueries()
    {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, ids);
        DemoSession demo;
        const auto reply = demo.api("GET", "courses" + query.toStdString());
        QCOMPARE(reply.status, 200);
        QCOMPARE(idsOf(reply.at("data")), ids);
    }

    // Fixes the four price shapes a client meets: zero, a fraction above one, a fraction below
    // one, and no price field.
    void pricesCoverTheCasesTheClientFilters()
    {
        DemoSession demo;
        const auto courses = demo.api("GET", "courses?offset=0&limit=10").at("data");
        std::map<qint64, Json> prices;
        // The marker text keeps a missing price apart from a price that is present but null.
        for (const auto &course : courses)
            prices[course.at("id").get<qint64>()] = course.contains("price") ? course.at("price") : Json("absent");
        // JSON numbers compare by value whether stored as integer or real, so 0 and 0.0 both pass.
        QCOMPARE(prices.at(101), Json(0));
        QCOMPARE(prices.at(102), Json(12.5));
        QCOMPARE(prices.at(103), Json(0.5));
        QCOMPARE(prices.at(104), Json("absent"));
        // Pictures and titles in both languages.
        for (const auto &course : courses)
            QVERIFY(course.at("image").get<std::string>().starts_with(demo.platform.webOrigin() + "/images/"));
        QCOMPARE(courses.at(0).at("title"), Json("مقدمة في البرمجة بلغة بايثون"));
        QCOMPARE(courses.at(1).at("title"), Json("Web Development Fundamentals"));
    }

    // The bundle list sits one level deeper than the course list, under "data.bundles", and its
    // records carry a type of their own. The one bundle is not free, so the free filter leaves
    // nothing.
    void bundles()
    {
        DemoSession demo;
        const auto reply = demo.api("GET", "bundles?offset=0&limit=10");
        QCOMPARE(reply.status, 200);
        QCOMPARE(idsOf(reply.at("data.bundles")), QList<qint64> { 201 });
        QCOMPARE(reply.at("data.bundles").at(0).at("type"), Json("bundle"));
        QCOMPARE(idsOf(demo.api("GET", "bundles?free=1").at("data.bundles")), QList<qint64> {});
    }

    // The expected ids are those of the purchase records, not of the courses bought. A student
    // without purchases still gets a successful reply with no records in it.
    void purchases_data()
    {
        QTest::addColumn<QString>("countryCode");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("two courses and a bundle") << "971"
                                                  << "501234567" << QList<qint64> { 5001, 5002, 5003 };
        QTest::newRow("one course") << "971"
                                    << "0507654321" << QList<qint64> { 5004 };
        QTest::newRow("nothing bought") << "971"
                                        << "509876543" << QList<qint64> {};
        QTest::newRow("a discounted course") << "966"
                                             << "551234567" << QList<qint64> { 5005 };
    }

    void purchases()
    {
        QFETCH(QString, countryCode);
        QFETCH(QString, mobile);
        QFETCH(QList<qint64>, ids);
        DemoSession demo;
        const auto token = demo.signIn(countryCode.toStdString(), mobile.toStdString());
        const auto reply = demo.api("GET", "panel/webinars/purchases", {}, token);
        QCOMPARE(reply.status, 200);
        const auto list = reply.at("data.purchases");
        QCOMPARE(idsOf(list), ids);
        // The null "bundle_id" decides which kind a purchase is. The ids must also agree with the
        // embedded record, so a client may use either one.
        for (const auto &purchase : list) {
            // A course purchase carries its course; a bundle purchase its bundle and no course.
            if (purchase.at("bundle_id").is_null()) {
                QCOMPARE(purchase.at("webinar").at("id"), purchase.at("webinar_id"));
                QVERIFY(purchase.at("bundle").is_null());
            } else {
                QCOMPARE(purchase.at("bundle").at("id"), purchase.at("bundle_id"));
                QVERIFY(purchase.at("webinar").is_null());
            }
        }
    }

    // The table separates three outcomes: 200 for a course that is free, bought or part of a
    // bought bundle, 403 for one that exists but is not open to this student, and 404 for one that
    // does not exist.
    void contentAccess_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("course");
        QTest::addColumn<int>("status");
        QTest::newRow("bought") << "501234567"
                                << "105" << 200;
        // Course 106 is reached through the bundle, so access has to look into bought bundles and
        // not just at direct course purchases.
        QTest::newRow("in a bought bundle") << "501234567"
                                            << "106" << 200;
        QTest::newRow("free") << "509876543"
                              << "101" << 200;
        QTest::newRow("no price at all") << "509876543"
                                         << "104" << 200;
        // The same half-unit price as in the free filter: rounding it down would open the course
        // to everyone. Two rows further on, the student who bought it gets in.
        QTest::newRow("price 0.5 is not free") << "509876543"
                                               << "103" << 403;
        QTest::newRow("bought by another student") << "501234567"
                                                   << "103" << 403;
        QTest::newRow("bought 0.5") << "0507654321"
                                    << "103" << 200;
        QTest::newRow("unknown course") << "501234567"
                                        << "999" << 404;
        QTest::newRow("not a number") << "501234567"
                                      << "abc" << 404;
        // Course 105 is one this student owns, so dropping the minus sign would wrongly give 200.
        QTest::newRow("negative") << "501234567"
                                  << "-105" << 404;
    }

    void contentAccess()
    {
        QFETCH(QString, mobile);
        QFETCH(QString, course);
        QFETCH(int, status);
        DemoSession demo;
        const auto token = demo.signIn("971", mobile.toStdString());
        const auto reply = demo.api("GET", "courses/" + course.toStdString() + "/content", {}, token);
        QCOMPARE(reply.status, status);
        // An open course must bring at least one chapter, and a refused one must say why.
        if (status == 200)
            QVERIFY(reply.at("data").is_array() && !reply.at("data").empty());
        else
            QVERIFY(!reply.message().empty());
    }

    // Checks that the fixtures still contain the odd shapes a content screen has to handle: empty
    // and missing lists, nested groups, permissions given, denied or left out, and courses whose
    // first video is deep down or absent. Edits to the demo courses must keep these shapes.
    void contentTreesHoldEveryCaseOfTheScreen()
    {
        DemoSession demo;
        const auto token = demo.signIn("971", "501234567");
        const auto python = demo.api("GET", "courses/101/content", {}, token).at("data");
        // The extra parentheses keep the commas of the braced list from being read as separate
        // macro arguments.
        QCOMPARE(idsOf(python), (QList<qint64> { 1101, 1102, 1103, 1104 }));
        QCOMPARE(python.at(2).at("items"), Json::array()); // a chapter with an empty list
        QVERIFY(!python.at(3).contains("items")); // and one without a list

        // A video two "text_lesson" groups deep, beside an empty group.
        const auto loops = findInChapters(python, 11010);
        // Item 11010 holds two groups. The first contains the video, which puts it below two group
        // levels, and the second is empty.
        QCOMPARE(loops.at("type"), Json("text_lesson"));
        QCOMPARE(loops.at("sub_items").at(0).at("type"), Json("text_lesson"));
        QCOMPARE(loops.at("sub_items").at(0).at("sub_items").at(0).at("file_type"), Json("video"));
        QCOMPARE(loops.at("sub_items").at(1).at("sub_items"), Json::array());

        // Items with "view", with "view" false, and without "can".
        QCOMPARE(findInChapters(python, 11001).at("can").at("view"), Json(true));
        QCOMPARE(findInChapters(python, 11013).at("can").at("view"), Json(false));
        QVERIFY(!findInChapters(python, 11010).contains("can"));

        // Videos are full URLs of the web site; PDFs are paths appended to it.
        const auto video = findInChapters(python, 11001).at("video_link").get<std::string>();
        // The video link already starts with the web origin, while the PDF link below starts with
        // a slash. A client that treated both alike would break one of them.
        QCOMPARE(video, demo.platform.webOrigin() + "/hls/py-intro/master.m3u8");
        QCOMPARE(findInChapters(python, 11003).at("video_link"), Json("/files/python-cheatsheet.pdf"));

        // The physics course: no video in its first chapter, one two groups deep in its third.
        const auto physics = demo.api("GET", "courses/105/content", {}, token).at("data");
        // Chapter one has no video, chapter two has no items, and the first video sits two groups
        // down in chapter three. Code that picks a first video has to pass over the earlier
        // chapters.
        QVERIFY(!hasVideo(physics.at(0).at("items")));
        QCOMPARE(physics.at(1).at("items"), Json::array());
        const auto deep = physics.at(2).at("items").at(0).at("sub_items").at(0).at("sub_items").at(0);
        QCOMPARE(deep.at("file_type"), Json("video"));

        // A course without any video.
        const auto english = demo.api("GET", "courses/104/content", {}, token).at("data");
        QVERIFY(!hasVideo(english.at(0).at("items")));
    }

    // The large course exists only when its option is set. The student signed in here has bought
    // nothing, so the 200 for the content comes from the course being free.
    void theLargeCourseHoldsTenThousandItemsSixDeep()
    {
        merdiva::demo::DemoOptions options;
        options.largeCourse = true;
        DemoSession demo(std::move(options));
        const auto token = demo.signIn("971", "509876543");
        const auto content = demo.api("GET", "courses/190/content", {}, token);
        QCOMPARE(content.status, 200);
        int items = 0;
        int deepestGroup = 0;
        // Walked with a stack of (items, group level).
        std::vector<std::pair<const Json *, int>> pending;
        // The stack below holds pointers into this value. DemoReply::at returns a copy, so the
        // copy needs a name that outlives the walk; pointers into a temporary would dangle.
        const Json chapters = content.at("data");
        QVERIFY(chapters.is_array());
        for (const auto &chapter : chapters)
            pending.emplace_back(&chapter.at("items"), 0);
        while (!pending.empty()) {
            // The pair is copied out before it is popped, so pushing more entries inside the loop
            // cannot disturb the list being read.
            const auto [list, level] = pending.back();
            pending.pop_back();
            for (const auto &item : *list) {
                // Groups are counted as items too, so the 10000 includes them.
                ++items;
                if (item.at("type") == "text_lesson") {
                    // A group directly in a chapter has level 0 in the stack and counts as depth
                    // 1, so six groups inside one another give 6.
                    deepestGroup = std::max(deepestGroup, level + 1);
                    pending.emplace_back(&item.at("sub_items"), level + 1);
                }
            }
        }
        QCOMPARE(items, 10000);
        QCOMPARE(deepestGroup, 6);
        // Free: on the free list, and every student may open it.
        const auto free = demo.api("GET", "courses?free=1&limit=20").at("data");
        QVERIFY(std::any_of(free.begin(), free.end(), [](const Json &course) { return course.at("id") == 190; }));
    }

    // Needs its own option, which also brings the student who signs in here. The list size alone
    // could hide repeats, so the course ids are counted again as a set.
    void theManyPurchasesStudentOwnsAHundredDistinctCourses()
    {
        merdiva::demo::DemoOptions options;
        options.manyPurchases = true;
        DemoSession demo(std::move(options));
        const auto token = demo.signIn("971", "501000100");
        QVERIFY(!token.empty());
        const auto list = demo.api("GET", "panel/webinars/purchases", {}, token).at("data.purchases");
        QCOMPARE(list.size(), std::size_t(100));
        std::set<qint64> courses;
        // Reads the course of each purchase, which requires all hundred to be course purchases; a
        // bundle purchase has null there and would throw.
        for (const auto &purchase : list)
            courses.insert(purchase.at("webinar").at("id").get<qint64>());
        QCOMPARE(courses.size(), std::size_t(100));
        // Bought, so open to this student with content, and to nobody else.
        const auto last = std::to_string(*courses.rbegin());
        const auto content = demo.api("GET", "courses/" + last + "/content", {}, token);
        QCOMPARE(content.status, 200);
        QVERIFY(!content.at("data").empty());
        // A student without this purchase gets 403, which shows that the course is neither free
        // nor missing.
        QCOMPARE(demo.api("GET", "courses/" + last + "/content", {}, demo.signIn("971", "509876543")).status, 403);
    }

    // Follows the read mark across two sessions of one student, a second student and a
    // neighbouring item, so a mark stored per session, per course or for everyone would be caught.
    void readToggleIsRememberedPerStudentAndItem()
    {
        DemoSession demo;
        const auto omar = demo.signIn("971", "501234567");
        // A second session of the same student, with the number typed another way.
        const auto omarElsewhere = demo.signIn("971", "0501234567");
        const auto guest = demo.signIn("971", "509876543");
        // Fetches the content tree anew on each call, so what is compared is the platform's stored
        // state and not an earlier reply.
        const auto readState = [&](const std::string &token, qint64 itemId) {
            return findInChapters(demo.api("GET", "courses/101/content", {}, token).at("data"), itemId)
                .at("auth_has_read");
        };
        QCOMPARE(readState(omar, 11001), Json(false));

        const auto toggled = demo.api("POST", "courses/101/toggle", toggleBody("file_id", "11001", true), omar);
        QCOMPARE(toggled.status, 200);
        QCOMPARE(toggled.at("success"), Json(true));
        QCOMPARE(readState(omar, 11001), Json(true));
        QCOMPARE(readState(omarElsewhere, 11001), Json(true)); // the student's, not the session's
        QCOMPARE(readState(guest, 11001), Json(false));
        QCOMPARE(readState(omar, 11012), Json(false)); // only that item

        // The id is sent as a number this time and as text above; both forms have to be accepted.
        QCOMPARE(demo.api("POST", "courses/101/toggle", toggleBody("file_id", 11001, false), omar).status, 200);
        QCOMPARE(readState(omar, 11001), Json(false));
        // Read in the fixtures, unread after a toggle.
        QCOMPARE(readState(guest, 11002), Json(true));
        // This item starts out as read, so the platform must store the unread mark as a value of
        // its own. Merely forgetting the toggle would bring back the fixture's true.
        QCOMPARE(demo.api("POST", "courses/101/toggle", toggleBody("file_id", "11002", false), guest).status, 200);
        QCOMPARE(readState(guest, 11002), Json(false));
        // Groups and sessions have their own kinds.
        QCOMPARE(
            demo.api("POST", "courses/101/toggle", toggleBody("text_lesson_id", "11010", true), guest).status, 200);
        QCOMPARE(readState(guest, 11010), Json(true));
        QCOMPARE(demo.api("POST", "courses/101/toggle", toggleBody("session_id", "11020", true), guest).status, 200);
        QCOMPARE(readState(guest, 11020), Json(true));
    }

    // Two kinds of refusal: 404 when the body is well formed but matches no item, 422 when a field
    // is missing or has the wrong form.
    void toggleRefusals_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        // Item 11010 exists but is a text lesson, so the kind and the id have to match together.
        QTest::newRow("kind of another item") << QString::fromStdString(toggleBody("file_id", "11010", true)) << 404;
        QTest::newRow("unknown item") << QString::fromStdString(toggleBody("file_id", "99999", true)) << 404;
        QTest::newRow("unknown kind") << QString::fromStdString(toggleBody("lesson_id", "11001", true)) << 422;
        // The status must be a real JSON boolean; the text "true" is not converted.
        QTest::newRow("status as text") << QString::fromStdString(toggleBody("file_id", "11001", "true")) << 422;
        QTest::newRow("id as words") << QString::fromStdString(toggleBody("file_id", "eleven", true)) << 422;
        // Cutting 11001.5 to a whole number would hit an existing item, so it has to be refused
        // instead.
        QTest::newRow("id as a real number") << QString::fromStdString(toggleBody("file_id", 11001.5, true)) << 422;
        QTest::newRow("no status") << R"({"item":"file_id","item_id":"11001"})" << 422;
    }

    void toggleRefusals()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        DemoSession demo;
        const auto token = demo.signIn("971", "501234567");
        const auto reply = demo.api("POST", "courses/101/toggle", body.toStdString(), token);
        QCOMPARE(reply.status, status);
        QVERIFY(!reply.message().empty());
        // A refused toggle must change nothing. Item 11001 is unread in the fixtures and is the
        // one that several of these bodies name or nearly name.
        QCOMPARE(
            findInChapters(demo.api("GET", "courses/101/content", {}, token).at("data"), 11001).at("auth_has_read"),
            Json(false));
    }

    // Marks one notification as seen and reads the list back, then checks that another student can
    // neither see nor change it.
    void notificationsAndSeen()
    {
        DemoSession demo;
        const auto omar = demo.signIn("971", "501234567");
        const auto list = demo.api("GET", "panel/notifications", {}, omar).at("data.notifications");
        // The ids run downwards, and the order is part of what is checked.
        QCOMPARE(idsOf(list), (QList<qint64> { 9004, 9003, 9002, 9001 }));
        std::map<qint64, std::string> statuses;
        for (const auto &notification : list) {
            statuses[notification.at("id").get<qint64>()] = notification.at("status").get<std::string>();
            QVERIFY(notification.at("message").get<std::string>().find('<') != std::string::npos); // HTML
        }
        QCOMPARE(statuses.at(9004), std::string("unread"));
        QCOMPARE(statuses.at(9003), std::string("read"));

        const auto seen = demo.api("POST", "panel/notifications/9004/seen", {}, omar);
        QCOMPARE(seen.status, 200);
        QCOMPARE(seen.at("success"), Json(true));
        // Reads with a new session, so the seen mark has to belong to the student and not to the
        // token that set it.
        const auto later = demo.api("GET", "panel/notifications", {}, demo.signIn("971", "501234567"));
        // findItem works here as well, because it needs no more than a list of records with ids.
        QCOMPARE(findItem(later.at("data.notifications"), 9004).at("status"), Json("read"));
        // Seeing a read one again still succeeds.
        QCOMPARE(demo.api("POST", "panel/notifications/9003/seen", {}, omar).at("success"), Json(true));

        const auto guest = demo.signIn("971", "509876543");
        QCOMPARE(demo.api("GET", "panel/notifications", {}, guest).at("data.notifications"), Json::array());
        // The notification exists but belongs to the other student. The answer is 404, as for an
        // unknown one, and the next check shows that it is still unread for its owner.
        QCOMPARE(demo.api("POST", "panel/notifications/9002/seen", {}, guest).status, 404);
        QCOMPARE(findItem(demo.api("GET", "panel/notifications", {}, omar).at("data.notifications"), 9002).at("status"),
            Json("unread"));
    }

    // Null, missing and numeric tokens are refused alike, so the token has to be a JSON string.
    void pushRegistration_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("success");
        QTest::newRow("a subscription id") << R"({"token":"3f0c2a5e-6d1b-4b8e-9a51-0c7d2e4f8a10"})" << 200 << true;
        QTest::newRow("null") << R"({"token":null})" << 422 << false;
        QTest::newRow("missing") << "{}" << 422 << false;
        QTest::newRow("a number") << R"({"token":42})" << 422 << false;
    }

    // Refusals must say so in the body as well as in the status: "success" is false there, not
    // left out.
    void pushRegistration()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(bool, success);
        DemoSession demo;
        const auto reply = demo.api("PUT", "panel/users/fcm", body.toStdString(), demo.signIn("971", "501234567"));
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.at("success"), Json(success));
    }

    // Both version questions are asked without signing in, since a client may need the answers
    // before it has a token. The version object is compared whole, so an extra platform in it
    // would fail the test.
    void versionGate()
    {
        DemoSession demo;
        const auto versions = demo.api("GET", "min-app-version");
        QCOMPARE(versions.at("data"), (Json { { "ios", "1.0.0" }, { "android", "1.0.0" } }));
        QCOMPARE(demo.api("GET", "is-in-review").at("data.is_reviewing"), Json(false));
    }
};

// No display is needed, as the tests use the core application only.
QTEST_GUILESS_MAIN(TestDemoCatalogue)
#include "test_demo_catalogue.moc"
