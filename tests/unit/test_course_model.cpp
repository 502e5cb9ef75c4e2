// The course record and its seven nested records.

#include "records/course_model.h"
#include "support/qtest_std_string.h"
#include "support/record_test_utils.h"

#include <QtTest>

using namespace merdiva;
using merdiva::test::at;
using merdiva::test::dumped;
using merdiva::test::fixture;
using merdiva::test::json;
using merdiva::test::readError;

namespace {

// What toJson writes for a course read from an empty object.
const char *const emptyCourseJson
    = R"({"thumbnail":"","image":null,"auth":null,"can_view_error":null,"id":null,)"
      R"("status":null,"label":null,"title":null,"description":"","type":null,"link":null,)"
      R"("access_days":null,"sales_count_number":0,"live_webinar_status":null,)"
      R"("auth_has_bought":null,"is_favorite":null,"expired":false,"expire_on":0,)"
      R"("price_string":null,"best_ticket_string":null,"price":null,"tax":null,)"
      R"("tax_with_discount":null,"best_ticket_price":null,"discount_percent":0,)"
      R"("course_page_tax":null,"price_with_discount":null,"discount_amount":null,)"
      R"("duration":null,"students_count":0,"rate":"null","created_at":null,)"
      R"("start_date":null,"purchased_at":null,"reviews_count":null,"points":null,)"
      R"("progress":null,"progress_percent":null,"category":null,"capacity":null,)"
      R"("reserved_meeting":"","reserved_meeting_user_time_zone":"","isPrivate":0,)"
      R"("lessons":0})";

} // namespace

// Most tests are tables in which a row feeds one small JSON text to a record and states either
// what is written back or the key path of the error. The last test reads a whole reply and takes
// each course through writing and reading again. Between them they fix which fields convert their
// input, which insist on the exact kind and which are read but not written.
class TestCourseModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyObject()
    {
        const CourseModel course = CourseModel::fromJson(Json::object());
        // A course without a rate holds the text "null", not an empty optional, so code that shows
        // the rate has to handle that word.
        QCOMPARE(course.rate, std::string("null"));
        QVERIFY(course.teacherList.empty());
        // Unset lists and nested records are left out of the written object, while unset plain
        // fields appear as null or with their default.
        QVERIFY(!course.translations);
        QVERIFY(!course.badges);
        QVERIFY(!course.can);
        QVERIFY(!course.expired);
        // Compared as text, so the order of the keys counts, and a field newly added to toJson has
        // to be added to the constant above.
        QCOMPARE(dumped(course.toJson()), QString::fromUtf8(emptyCourseJson));
    }

    // One member read, then written back under the same key ("absent": not written).
    void memberReadAndWritten_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("written");

        // The fraction is cut, not rounded: 99.9 gives 99 where rounding would give 100.
        QTest::newRow("price truncated") << QByteArray(R"({"price":99.9})") << "price" << QByteArray("99");
        // Cutting goes toward zero for negative numbers too; rounding down would give -96.
        QTest::newRow("negative duration truncated toward zero")
            << QByteArray(R"({"duration":-95.5})") << "duration" << QByteArray("-95");
        QTest::newRow("category string") << QByteArray(R"({"category":"physics"})") << "category"
                                         << QByteArray("\"physics\"");
        // An object is reduced to its slug, so both forms of category end up as one text. The id
        // is not kept.
        QTest::newRow("category object") << QByteArray(R"({"category":{"id":3,"slug":"math"}})") << "category"
                                         << QByteArray("\"math\"");
        QTest::newRow("category object without slug")
            << QByteArray(R"({"category":{"id":3}})") << "category" << QByteArray("null");
        // The rate is held as text whatever its kind in the input, and a text passes through
        // unchanged.
        QTest::newRow("rate number") << QByteArray(R"({"rate":4.5})") << "rate" << QByteArray("\"4.5\"");
        QTest::newRow("rate text") << QByteArray(R"({"rate":"4.5"})") << "rate" << QByteArray("\"4.5\"");
        // An integer stays "4" and does not become "4.0".
        QTest::newRow("rate integer") << QByteArray(R"({"rate":4})") << "rate" << QByteArray("\"4\"");
        QTest::newRow("rate null") << QByteArray(R"({"rate":null})") << "rate" << QByteArray("\"null\"");
        // An empty list is written as such, whereas the next row shows that a missing one leaves
        // no key.
        QTest::newRow("empty translations")
            << QByteArray(R"({"translations":[]})") << "translations" << QByteArray("[]");
        QTest::newRow("no translations") << QByteArray("{}") << "translations" << QByteArray("absent");
        // The list is read, as its error path in wrongKindFails shows, but a course that is
        // written and read back loses it.
        QTest::newRow("teacher list never written")
            << QByteArray(R"({"teacherList":[{"id":7}]})") << "teacherList" << QByteArray("absent");
        // The value is kept as raw JSON, so 1.0 remains a real number and the nested list is
        // untouched.
        QTest::newRow("any kept as decoded") << QByteArray(R"({"can_view_error":{"code":403,"message":["x",1.0]}})")
                                             << "can_view_error" << QByteArray(R"({"code":403,"message":["x",1.0]})");
        // The amount stays text and keeps its last zero. The count that was not sent is written as
        // null.
        QTest::newRow("sales carried") << QByteArray(R"({"sales":{"amount":"12.50"}})") << "sales"
                                       << QByteArray(R"({"count":null,"amount":"12.50"})");
        QTest::newRow("can") << QByteArray(R"({"can":{"view":true}})") << "can"
                             << QByteArray(R"({"pin":null,"resolve":null,"update":null,"view":true})");
    }

    void memberReadAndWritten()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, key);
        QFETCH(QByteArray, written);
        const Json out = CourseModel::fromJson(json(input)).toJson();
        const auto member = out.find(key.toStdString());
        // The marker "absent" is not JSON, so it is handled before the expected value is parsed.
        // In the other branch a missing member is reported by the same word, which avoids
        // dereferencing the end iterator.
        if (written == "absent")
            QVERIFY(member == out.end());
        else
            QCOMPARE(member == out.end() ? QStringLiteral("absent") : dumped(*member), dumped(json(written)));
    }

    void wrongKindFails_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("keyPath");

        // The price takes integers and reals but no digits in quotes.
        QTest::newRow("price as text") << QByteArray(R"({"price":"99"})") << QStringLiteral("price");
        QTest::newRow("id as text") << QByteArray(R"({"id":"5"})") << QStringLiteral("id");
        // The tax is a strict integer: even 5.0, a whole number, is refused, unlike the price.
        QTest::newRow("tax as real") << QByteArray(R"({"tax":5.0})") << QStringLiteral("tax");
        QTest::newRow("title as number") << QByteArray(R"({"title":5})") << QStringLiteral("title");
        QTest::newRow("thumbnail as bool") << QByteArray(R"({"thumbnail":true})") << QStringLiteral("thumbnail");
        // Numbers do not stand in for true or false.
        QTest::newRow("expired as number") << QByteArray(R"({"expired":1})") << QStringLiteral("expired");
        QTest::newRow("category as number") << QByteArray(R"({"category":5})") << QStringLiteral("category");
        QTest::newRow("category slug as number")
            << QByteArray(R"({"category":{"slug":5}})") << QStringLiteral("category.slug");
        QTest::newRow("teacher id as text") << QByteArray(R"({"teacher":{"id":"7"}})") << QStringLiteral("teacher.id");
        // A bad element is an error with its index in the path; this list does not skip it the way
        // the sub-items of course content do.
        QTest::newRow("teacher list of numbers")
            << QByteArray(R"({"teacherList":[7]})") << QStringLiteral("teacherList[0]");
        QTest::newRow("translations as object")
            << QByteArray(R"({"translations":{}})") << QStringLiteral("translations");
        // The badges at index 0 and 2 are fine, yet the one at index 1 fails the whole course. Its
        // id of 2.5 is not cut to 2 as a price would be.
        QTest::newRow("one bad badge fails the course")
            << QByteArray(R"({"badges":[{"id":1},{"id":2.5},{"id":3}]})") << QStringLiteral("badges[1].id");
        // Ratings do accept text, as the rateType rows show, but it has to read as a number.
        QTest::newRow("rating not a number")
            << QByteArray(R"({"rate_type":{"content_quality":"good"}})") << QStringLiteral("rate_type.content_quality");
        QTest::newRow("offer percent as text") << QByteArray(R"({"active_special_offer":{"percent":"20"}})")
                                               << QStringLiteral("active_special_offer.percent");
        QTest::newRow("can as list") << QByteArray(R"({"can":[]})") << QStringLiteral("can");
        // The largest signed 64-bit integer is about 9.22e18, so 1e19 does not fit. Converting
        // such a real to an integer is undefined in C++, so the range has to be checked before the
        // fraction is cut.
        QTest::newRow("price beyond 64 bits") << QByteArray(R"({"price":1e19})") << QStringLiteral("price");
    }

    void wrongKindFails()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, keyPath);
        // Parsed before the guarded call, so a malformed row cannot pass for the expected read
        // error.
        const Json value = json(input);
        const auto error = readError([&] { return CourseModel::fromJson(value); });
        QVERIFY(error);
        QCOMPARE(QString::fromStdString(error->keyPath()), keyPath);
    }

    void rateType_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");

        // Covers the ways a rating arrives: the text "4.5" becomes 4.5, the integer 4 becomes 4.0,
        // and both null and a missing key become 0.0. A zero therefore does not tell an unrated
        // course from one rated 0.
        QTest::newRow("text, integer, absent")
            << QByteArray(R"({"content_quality":"4.5","instructor_skills":4,"support_quality":null})")
            << QByteArray(
                   R"({"content_quality":4.5,"instructor_skills":4.0,"purchase_worth":0.0,"support_quality":0.0})");
        QTest::newRow("empty") << QByteArray("{}")
                               << QByteArray(R"({"content_quality":0.0,"instructor_skills":0.0,)"
                                             R"("purchase_worth":0.0,"support_quality":0.0})");
    }

    void rateType()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        QCOMPARE(dumped(RateType::fromJson(json(input)).toJson()), dumped(json(written)));
    }

    void translations_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");

        // The name serves only as a source for the title; no name key is written back.
        QTest::newRow("title from name")
            << QByteArray(R"({"name":"Best seller"})")
            << QByteArray(R"({"id":null,"offline_bank_specification_id":null,"locale":null,"title":"Best seller"})");
        // With both present the title wins and the name "B" is dropped.
        QTest::newRow("title before name")
            << QByteArray(R"({"id":1,"locale":"ar","title":"A","name":"B"})")
            << QByteArray(R"({"id":1,"offline_bank_specification_id":null,"locale":"ar","title":"A"})");
        // A null title counts as missing, so the test is for a value and not merely for the key.
        QTest::newRow("null title falls back to name")
            << QByteArray(R"({"title":null,"name":"B"})")
            << QByteArray(R"({"id":null,"offline_bank_specification_id":null,"locale":null,"title":"B"})");
    }

    void translations()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        QCOMPARE(dumped(Translations::fromJson(json(input)).toJson()), dumped(json(written)));
    }

    void badges()
    {
        // Without a nested badge the key is left out, while the missing plain fields are written
        // as null.
        const CustomBadges withoutBadge = CustomBadges::fromJson(json(R"({"id":4,"targetable_type":"x"})"));
        QCOMPARE(dumped(withoutBadge.toJson()),
            QStringLiteral(R"({"id":4,"product_badge_id":null,"targetable_id":null,"targetable_type":"x"})"));
        // The badge's own title T and the title N of its translation are separate. N comes from
        // the name, so the fallback also works when the translation is read as part of a badge.
        const Badge badge = Badge::fromJson(json(R"({"translations":[{"name":"N"}],"title":"T"})"));
        QCOMPARE(dumped(badge.toJson()),
            QStringLiteral(R"({"id":null,"icon":null,"color":null,"background":null,"start_at":null,)"
                           R"("end_at":null,"enable":null,"created_at":null,"title":"T","translations":)"
                           R"([{"id":null,"offline_bank_specification_id":null,"locale":null,"title":"N"}]})"));
    }

    void courseListReply()
    {
        const auto courses = readList<CourseModel>(at(fixture(QStringLiteral("courses_reply.json")), "data"));
        // Checked before the list is indexed below, since a failure leaves the test.
        QCOMPARE(courses.size(), std::size_t(2));

        const CourseModel &math = courses[0];
        QCOMPARE(math.id, std::optional<std::int64_t>(2011));
        QCOMPARE(math.title, std::optional<std::string>("الرياضيات للصف الثاني عشر"));
        QCOMPARE(math.price, std::optional<std::int64_t>(149));
        QCOMPARE(math.category, std::optional<std::string>("mathematics"));
        QCOMPARE(math.rate, std::string("4.5"));
        QCOMPARE(math.rate_type->purchase_worth, 4.25);
        // The flag is kept as the text "1", so it must not be compared with a bool or a number.
        QCOMPARE(math.teacher->verified, std::optional<std::string>("1"));
        QCOMPARE(math.thumbnail, std::string());
        // Goes from the course through the custom badge and its badge to the translation. at()
        // throws on an empty list, but the arrows do not check their optionals, so the reply has
        // to carry each of these parts.
        QCOMPARE(math.badges->at(0).badge->translations->at(0).title, std::optional<std::string>("Best seller"));
        QCOMPARE(math.translations->size(), std::size_t(2));

        const CourseModel &physics = courses[1];
        QCOMPARE(physics.duration, std::optional<std::int64_t>(95));
        QCOMPARE(physics.category, std::optional<std::string>("physics"));
        // A rate of zero is the text "0", distinct from the "null" of a course without a rate.
        QCOMPARE(physics.rate, std::string("0"));
        QVERIFY(physics.expired);
        QCOMPARE(physics.active_special_offer->percent, std::optional<std::int64_t>(20));

        // What a course writes reads back to the same course.
        for (const CourseModel &course : courses)
            QCOMPARE(CourseModel::fromJson(course.toJson()), course);
    }
};

QTEST_GUILESS_MAIN(TestCourseModel)
#include "test_course_model.moc"
