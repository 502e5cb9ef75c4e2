// The public catalogue: the catalogue request on the wire, the free and paid
// lists, their failures, and the purchase a free course is wrapped in.

#include "core/errors/failure.h"
#include "core/utils/toast_utils.h"
#include "di/service_registry.h"
#include "features/courses/shared_courses_controller.h"
#include "features/session/shared_remote_datasources.h"
#include "support/backend_fixture.h"
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;

using Reply = FakePlatform::Reply;

namespace {

// Follows the public catalogue from the query string on the wire to the lists and cards a screen
// shows, using the real data source and controller against a scripted platform. A typical test
// scripts its replies first, fetches the object from the service registry, runs its task to
// completion, then checks the resulting lists or the requests received. coursesReply turns a
// comma-separated price list, which must name at least one price, into a reply body, and idsOf
// reduces courses to ids, so expectations stay short. Platform and backend are rebuilt for every
// run, so scripts and request counts start afresh.
std::string coursesReply(const std::string &prices)
{
    // One course per price, ids 1, 2, ... in order.
    std::string courses;
    int id = 0;
    std::size_t start = 0;
    // For "0,null" the pieces start at 0 and 2; the second ends at the string's length 6, which
    // moves start to 7 and stops the loop. The min below turns "no further comma" into that
    // length.
    while (start <= prices.size()) {
        const std::size_t end = std::min(prices.find(',', start), prices.size());
        if (!courses.empty())
            courses += ',';
        ++id;
        // The price is pasted in unquoted, so the caller decides the JSON kind: 12.5, 0.0 and null
        // arrive as written.
        courses += R"({"id":)" + std::to_string(id) + R"(,"title":"Course )" + std::to_string(id) + R"(","price":)"
            + prices.substr(start, end - start) + "}";
        start = end + 1;
    }
    return R"({"success":true,"data":[)" + courses + "]}";
}

std::vector<std::int64_t> idsOf(const std::vector<CourseModel> &courses)
{
    std::vector<std::int64_t> ids;
    // A course without an id shows up as -1, so it makes the comparison fail instead of going
    // unnoticed.
    for (const CourseModel &course : courses)
        ids.push_back(course.id.value_or(-1));
    return ids;
}

} // namespace

class TestSharedCoursesController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The platform comes first because the backend is built with its origin.
        m_platform = std::make_unique<FakePlatform>();
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_platform->origin()));
    }

    void cleanup()
    {
        // Taken down in reverse, so the backend is gone before the platform it talks to.
        m_backend.reset();
        m_platform.reset();
        // Neither fixture owns the toast object, so it is deleted by hand; otherwise a message
        // such as "Server down" could be seen by the next test.
        delete &ToastUtils::instance();
    }

    // options is a keyword that the test function turns into a ClassesQuery; path and query are
    // what must reach the platform. The query is compared as text, so the order of its parameters
    // is fixed too.
    void catalogueQueryOnTheWire_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        // Flags left at their defaults are not sent at all, not even as 0.
        QTest::newRow("none") << ""
                              << "courses"
                              << "offset=0&limit=10";
        QTest::newRow("free") << "free"
                              << "courses"
                              << "offset=0&limit=10&free=1";
        // Filters are sent as an indexed list: brackets are percent-encoded and the space in "a b"
        // becomes a plus sign.
        QTest::newRow("bundle with two filters") << "bundle filters"
                                                 << "bundles"
                                                 << "offset=0&limit=10&filter_option%5B0%5D=3&filter_option%5B1%5D=a+b";
        QTest::newRow("every option") << "all"
                                      << "courses"
                                      << "offset=20&limit=10&upcoming=1&free=1&discount=1&downloadable=1&reward=1"
                                         "&sort=newest";
    }

    void catalogueQueryOnTheWire()
    {
        QFETCH(QString, options);
        QFETCH(QString, path);
        QFETCH(QString, query);
        ClassesQuery request;
        if (options == QLatin1String("free"))
            request.free = true;
        if (options.startsWith(QLatin1String("bundle"))) {
            request.bundle = true;
            request.filterOption = QStringList { QStringLiteral("3"), QStringLiteral("a b") };
        }
        if (options == QLatin1String("all")) {
            request.offset = 20;
            request.upcoming = request.free = request.discount = request.downloadable = request.reward = true;
            request.sort = QStringLiteral("newest");
        }
        // Both endpoints are scripted in every row with different ids, so 7 or 9 in the result
        // shows which reply was read.
        m_platform->scriptApi("GET", "courses", Reply { .body = R"({"data":[{"id":7}]})" });
        m_platform->scriptApi("GET", "bundles", Reply { .body = R"({"data":{"bundles":[{"id":9}]}})" });

        const auto result = runTask(registry().find<SharedRemoteDatasources>().fetchClasses(request));

        const auto sent = m_platform->apiRequests("GET", path.toStdString());
        // Checked before front(), which needs at least one element.
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(QString::fromStdString(sent.front().query), query);
        // Bundles are read under "data.bundles", courses under "data".
        QCOMPARE(idsOf(result.value()), std::vector<std::int64_t> { request.bundle ? 9 : 7 });
    }

    void offlineCatalogueSendsNothing()
    {
        m_backend->connectivity().links = { ConnectivityResult::None };
        const auto result = runTask(registry().find<SharedRemoteDatasources>().fetchClasses());
        QCOMPARE(result.failure().kind, FailureKind::NetworkFailure);
        QCOMPARE(result.failure().message, noInternetConnection());
        // Covers every method and path, so the connectivity check has to come before any request.
        QVERIFY(m_platform->requests().empty());
    }

    void paidCoursesAreThoseWithAPrice_data()
    {
        QTest::addColumn<QString>("prices");
        QTest::addColumn<std::vector<std::int64_t>>("paid");
        // Ids are positions in the price list: 12.5 is 1, 0.5 is 2 and 25 is 3. The price 0.5 is
        // above zero but still does not count as paid.
        QTest::newRow("12.5 paid, 0.5 not") << "12.5,0.5,25" << std::vector<std::int64_t> { 1, 3 };
        QTest::newRow("none and zero") << "0,null,0.0" << std::vector<std::int64_t> {};
    }

    void paidCoursesAreThoseWithAPrice()
    {
        QFETCH(QString, prices);
        QFETCH(std::vector<std::int64_t>, paid);
        m_platform->scriptApi("GET", "courses", Reply { .body = coursesReply(prices.toStdString()) });
        auto &controller = registry().find<SharedCoursesController>();
        runTask(controller.fetchAllPaidCourses());
        QCOMPARE(idsOf(controller.paidCourses()), paid);
    }

    void freeCoursesBecomeCards()
    {
        m_platform->scriptApi("GET", "courses", Reply { .body = coursesReply("0,null") });
        auto &controller = registry().find<SharedCoursesController>();
        // The spy must exist before the fetch, or the reset would go uncounted. Exactly one is
        // expected, so the two cards arrive as a single change of the model.
        QSignalSpy reset(controller.freeCourseCards(), &QAbstractItemModel::modelReset);
        runTask(controller.fetchFreeCoursesClasses());
        QCOMPARE(idsOf(controller.freeCourses()), (std::vector<std::int64_t> { 1, 2 }));
        QCOMPARE(reset.size(), 1);
        PurchaseListModel &cards = *controller.freeCourseCards();
        QCOMPARE(cards.count(), 2);
        // Row 1 is the second course, whose id is 2, hence "Course 2".
        QCOMPARE(cards.data(cards.index(1), PurchaseListModel::TitleRole).toString(), QStringLiteral("Course 2"));
        QCOMPARE(cards.purchases()[0].webinar, controller.freeCourses()[0]);
    }

    void failedFreeFetchKeepsTheListAndIsTriedAgain()
    {
        // Replies are used up in order: the first request gets the 500, the second a list with one
        // free course.
        m_platform->scriptApi("GET", "courses",
            { Reply { .status = 500, .body = R"({"message":"Server down"})" }, Reply { .body = coursesReply("0") } });
        auto &controller = registry().find<SharedCoursesController>();
        runTask(controller.fetchFreeCoursesClasses());
        QVERIFY(controller.freeCourses().empty());
        // The toast shows the server's own message, taken from the body of the failed reply.
        QCOMPARE(ToastUtils::instance().message(), QStringLiteral("Server down"));

        // The free course screen finds the list empty and asks again.
        controller.loadFreeCoursesIfEmpty();
        // The call above gives the test no task to run, so the list is polled while the event loop
        // delivers the reply.
        QTRY_COMPARE(controller.freeCourses().size(), size_t(1));
        QCOMPARE(m_platform->apiRequests("GET", "courses").size(), size_t(2));

        // Filled, it asks for nothing.
        controller.loadFreeCoursesIfEmpty();
        QTest::qWait(300); // ample for a request to reach the platform
        QCOMPARE(m_platform->apiRequests("GET", "courses").size(), size_t(2));
    }

    void startUpWithoutNetworkShowsTwoNoInternetToasts()
    {
        m_backend->connectivity().links = { ConnectivityResult::None };
        // Created before the controller, so nothing logged during start-up is lost.
        const LogCapture log;
        // A local controller is used here, and the test calls onReady itself to control when
        // start-up begins.
        SharedCoursesController controller(registry().find<SharedRemoteDatasources>());
        controller.onReady();
        // The toasts are counted in the log because message() holds one text and could not tell
        // two equal toasts from one.
        QTRY_COMPARE(log.messages().filter(noInternetConnection()).size(), 2);
        QVERIFY(controller.freeCourses().empty());
        QVERIFY(controller.paidCourses().empty());
    }

    void freeCourseIsWrappedInAPurchase_data()
    {
        QTest::addColumn<QByteArray>("course");
        QTest::addColumn<QByteArray>("purchase");
        // The id is copied to both id and webinar_id, price_string becomes amount and
        // price_with_discount becomes total_amount. Numbers turn into text on the way: tax 15 is
        // written as "15".
        QTest::newRow("every copied value")
            << QByteArray(R"({"id":7,"type":"course","price_string":"Free","tax":15,"discount_amount":0,)"
                          R"("price_with_discount":0,"created_at":1700000000,"expired":true})")
            << QByteArray(R"({"id":7,"webinar_id":7,"type":"course","amount":"Free","tax":"15","discount":"0",)"
                          R"("total_amount":"0","created_at":1700000000,"expired":true})");
        // Absent values stay null instead of becoming "0" or an empty text; expired is the
        // exception and falls back to false.
        QTest::newRow("values absent")
            << QByteArray(R"({"id":8})")
            << QByteArray(R"({"id":8,"webinar_id":8,"type":null,"amount":null,"tax":null,"discount":null,)"
                          R"("total_amount":null,"created_at":null,"expired":false})");
    }

    void freeCourseIsWrappedInAPurchase()
    {
        QFETCH(QByteArray, course);
        QFETCH(QByteArray, purchase);
        const CourseModel source = CourseModel::fromJson(Json::parse(course.toStdString()));
        const PurchaseCourseModel wrapped = purchaseForFreeCourse(source);
        const Json written = wrapped.toJson();
        const Json expected = Json::parse(purchase.toStdString());
        // Just the keys named by the row are compared, and the key is the failure message, so a
        // mismatch tells which field is wrong.
        for (const auto &[key, value] : expected.items())
            QVERIFY2(written.at(key) == value, key.c_str());
        // Nothing else is filled in, and the course itself rides along.
        QCOMPARE(written.at("order_id"), Json());
        QCOMPARE(written.at("product_delivery_fee"), Json());
        QCOMPARE(wrapped.webinar, std::optional<CourseModel>(source));
        QCOMPARE(wrapped.bundle, std::optional<CourseModel>());
    }

private:
    // Members are destroyed in reverse order of declaration, so keeping the platform first
    // preserves the order used in cleanup.
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<BackendFixture> m_backend;
};

QTEST_GUILESS_MAIN(TestSharedCoursesController)
#include "test_shared_courses_controller.moc"
