// The signed-in user and sign-out, against the fake platform.

#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "di/service_registry.h"
#include "features/session/current_user_controller.h"
#include "support/backend_fixture.h"
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/qtest_std_string.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QtTest>

#include <set>

using namespace merdiva;
using namespace merdiva::test;

using Reply = FakePlatform::Reply;

namespace {

// A complete, successful profile body. The failure tests send this same body too, so what makes
// them fail is the status or the lost connection, not bad data.
const char *const kProfile = R"({"success":true,"data":{"user":{"id":5,"full_name":"Sara Ali","mobile":"501234567"}}})";

} // namespace

// Every test starts signed in, in the sense that a token is stored, but with no user loaded until
// getDesktopUser() has run. The controller is fetched from registry() inside each test, after
// init() has built the backend fixture. Signing out has a local half, checked straight after the
// call, and a server half, which is polled for because the request arrives later.
class TestCurrentUserController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_platform = std::make_unique<FakePlatform>();
        // Scripted for every test, because both logUserOut() and an expired session post to this
        // endpoint.
        m_platform->scriptApi("POST", "logout", Reply {});
        // The fixture takes the fake platform's address, so the platform has to exist first.
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_platform->origin()));
        // Stored before any controller call; the sign-out tests look for this exact value in the
        // Authorization header.
        m_backend->hive().setToken(QStringLiteral("9|endingSession"));
    }

    void cleanup()
    {
        // Torn down in the reverse of the order in init(): the backend was built on the platform's
        // address and goes before it.
        m_backend.reset();
        m_platform.reset();
    }

    void profileSetsTheUser()
    {
        m_platform->scriptApi("GET", "panel/profile-setting", Reply { .body = kProfile });
        CurrentUserController &controller = registry().find<CurrentUserController>();
        // Attached before the fetch, so the count of 1 below covers the whole load.
        QSignalSpy changed(&controller, &CurrentUserController::desktopUserChanged);
        runTask(controller.getDesktopUser());
        QVERIFY(controller.desktopUser().has_value());
        QCOMPARE(changed.size(), 1);
        // The property hands the user out as a map keyed by the names of the JSON reply, here
        // full_name, while desktopUser() returns an optional.
        QCOMPARE(controller.property("desktopUser").toMap().value(QStringLiteral("full_name")).toString(),
            QStringLiteral("Sara Ali"));
        // A successful load does not navigate: the route is still the one the fixture began with.
        QCOMPARE(m_backend->navigator().currentRouteName(), QStringLiteral("/"));
    }

    void failedProfileLeadsToSignInAndKeepsTheToken_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("offline");
        QTest::newRow("server failure") << 500 << false;
        QTest::newRow("validation failure") << 422 << false;
        // The status is 200 and the body is valid, so the missing connection alone makes this row
        // fail.
        QTest::newRow("offline") << 200 << true;
    }

    void failedProfileLeadsToSignInAndKeepsTheToken()
    {
        QFETCH(int, status);
        QFETCH(bool, offline);
        if (offline)
            m_backend->connectivity().links = { ConnectivityResult::None };
        m_platform->scriptApi("GET", "panel/profile-setting", Reply { .status = status, .body = kProfile });
        CurrentUserController &controller = registry().find<CurrentUserController>();
        runTask(controller.getDesktopUser());
        QVERIFY(!controller.desktopUser().has_value());
        QCOMPARE(m_backend->navigator().currentRouteName(), QStringLiteral("/dektop-login"));
        // These failures say nothing about the session itself, so the token stays stored. A 401 is
        // the case that removes it, see expiredSessionEndsOnSignIn().
        QVERIFY(m_backend->hive().getToken().has_value());
    }

    void expiredSessionEndsOnSignIn()
    {
        // A 401 is handled as the end of the session: the token is dropped, the user lands on
        // sign-in, and the server is still told through a logout request.
        m_platform->scriptApi(
            "GET", "panel/profile-setting", Reply { .status = 401, .body = R"({"message":"Unauthenticated."})" });
        runTask(registry().find<CurrentUserController>().getDesktopUser());
        QVERIFY(!m_backend->hive().getToken().has_value());
        QCOMPARE(m_backend->navigator().currentRouteName(), QStringLiteral("/dektop-login"));
        QTRY_COMPARE(m_platform->apiRequests("POST", "logout").size(), size_t(1));
    }

    void signOutCarriesTheEndingSessionsToken()
    {
        m_platform->scriptApi("GET", "panel/profile-setting", Reply { .body = kProfile });
        CurrentUserController &controller = registry().find<CurrentUserController>();
        runTask(controller.getDesktopUser());
        // Moves away from the starting route first, so that both the route and the depth checked
        // at the end are the work of the sign-out.
        m_backend->navigator().replaceAllWith(QStringLiteral("/dektop-nav"));
        // Copied before signing out, because studentKey() is empty afterwards and the old key is
        // still needed to look for leftovers. The check that it is not empty keeps those lookups
        // meaningful.
        const QString student = controller.studentKey();
        QVERIFY(!student.isEmpty());
        m_backend->hive().setLastLesson(student,
            { .courseId = 105, .courseTitle = {}, .lessonId = 22, .lessonTitle = {}, .videoUrl = QStringLiteral("u") });
        m_backend->hive().setCourseProgress(student, 105, { .read = 1, .total = 2 });

        controller.logUserOut();

        // The local sign-out is complete when the call returns; what the
        // student studied goes with them.
        QVERIFY(controller.studentKey().isEmpty());
        QCOMPARE(m_backend->hive().getLastLesson(student), std::nullopt);
        QCOMPARE(m_backend->hive().getCourseProgress(student, 105), std::nullopt);
        QVERIFY(!m_backend->hive().getToken().has_value());
        QVERIFY(!controller.desktopUser().has_value());
        // With no user the property is a null value, not an empty map.
        QVERIFY(controller.property("desktopUser").isNull());
        QCOMPARE(m_backend->navigator().currentRouteName(), QStringLiteral("/dektop-login"));
        // A depth of 1 shows that sign-in replaced the stack. Had it been pushed on top of the
        // earlier screen, the depth would be 2 and one could go back into the signed-in part.
        QCOMPARE(m_backend->navigator().depth(), 1);
        QTRY_COMPARE(m_platform->apiRequests("POST", "logout").size(), size_t(1));
        // The stored token is already gone when this request is examined, so the header shows that
        // the request kept the value from before the local clearing.
        QCOMPARE(m_platform->apiRequests("POST", "logout").front().header("Authorization"),
            std::string("Bearer 9|endingSession"));
    }

    void twoSignOutsInARow()
    {
        CurrentUserController &controller = registry().find<CurrentUserController>();
        controller.logUserOut();
        controller.logUserOut();
        QVERIFY(!m_backend->hive().getToken().has_value());
        QCOMPARE(m_backend->navigator().currentRouteName(), QStringLiteral("/dektop-login"));
        // The second call is not swallowed for lack of a session: both calls send a request.
        QTRY_COMPARE(m_platform->apiRequests("POST", "logout").size(), size_t(2));
        // The two requests may arrive in either order; only the first carried a session.
        std::multiset<std::string> sent;
        for (const auto &request : m_platform->apiRequests("POST", "logout"))
            sent.insert(request.header("Authorization"));
        // With no token stored the header reads "Bearer null". A multiset ignores the order of
        // arrival but keeps duplicates, so two requests with the same token would not pass.
        QCOMPARE(sent, (std::multiset<std::string> { "Bearer 9|endingSession", "Bearer null" }));
    }

    void failedServerSignOutIsIgnored()
    {
        // Scripts the same call as init() did, and the test relies on this later script being the
        // one that answers.
        m_platform->scriptApi("POST", "logout", Reply { .drop = true });
        // Has to exist before the sign-out starts, or the failure message could be logged without
        // being captured.
        const LogCapture log;
        registry().find<CurrentUserController>().logUserOut();
        // The local half does not wait for the server, so the token is gone whatever becomes of
        // the request.
        QVERIFY(!m_backend->hive().getToken().has_value());
        // Every attempt fails and the failure stops there (escaping, it would abort the process).
        QTRY_VERIFY(log.text().contains(QStringLiteral("Server sign-out failed: ")));
        QCOMPARE(m_backend->navigator().currentRouteName(), QStringLiteral("/dektop-login"));
    }

private:
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<BackendFixture> m_backend;
};

QTEST_GUILESS_MAIN(TestCurrentUserController)
#include "test_current_user_controller.moc"
