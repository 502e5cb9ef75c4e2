// The start screen's decisions against the fake platform: where the user goes.

#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "core/services/translations.h"
#include "core/utils/toast_utils.h"
#include "di/service_registry.h"
#include "features/start/user_state_controller.h"
#include "support/backend_fixture.h"
#include "support/fake_platform.h"
#include "support/qtest_std_string.h"

#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;
using namespace std::chrono_literals;
using Reply = FakePlatform::Reply;

namespace {

// Runs the start screen against a scripted server and checks the route it ends on. Each test
// adjusts the default replies, the stored token or the connection, calls start() and polls the
// navigator until the expected route appears. Requests seen by the server and a count of push
// starts show which steps ran on the way. The replies and the token have to be in place before
// start(), because the flow runs from there through the event loop.
const std::string kProfile = R"({"success":true,"data":{"user":{"id":5,"full_name":"Sara Ali"}}})";

// Only the android version varies. ios stays at 1.0.0, so a test that raises the minimum does so
// through android alone.
std::string versions(const char *android)
{
    return std::string(R"({"data":{"ios":"1.0.0","android":")") + android + "\"}}";
}

} // namespace

class TestUserState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The version the minimum is compared with: 1.0.0 from init() lets the program go on, while
    // 1.2.0 in the last test stops it.
    void initTestCase() { QCoreApplication::setApplicationVersion(QStringLiteral("1.1.0+43")); }

    void init()
    {
        m_platform = std::make_unique<FakePlatform>();
        // Default replies for a start that succeeds. A test that scripts the same method and path
        // again gets its own reply instead.
        m_platform->scriptApi("GET", "min-app-version", Reply { .body = versions("1.0.0") });
        m_platform->scriptApi("GET", "is-in-review", Reply { .body = R"({"data":{"is_reviewing":false}})" });
        m_platform->scriptApi("GET", "panel/profile-setting", Reply { .body = kProfile });
        m_platform->scriptApi("POST", "logout", Reply {});
        // Built after the platform, because it needs the address the fake server answers on.
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_platform->origin()));
        // The toast object is shared by the whole process and is not part of the backend, so one
        // left by an earlier test would still be visible here.
        ToastUtils::instance().dismiss();
        m_pushStarts = 0;
    }

    void cleanup()
    {
        // Torn down in reverse of the build order. Left to init(), the new platform would replace
        // the old one while the old backend and screen were still alive.
        m_screen.reset();
        m_backend.reset();
        m_platform.reset();
    }

    void noTokenGoesToSignInWithoutAProfileRequest()
    {
        start();
        QTRY_COMPARE_WITH_TIMEOUT(navigator().currentRouteName(), QStringLiteral("/dektop-login"), 20000);
        QCOMPARE(m_platform->apiRequests("GET", "min-app-version").size(), 1u);
        // With no token the flow goes straight to sign-in: the version was asked for once, the
        // profile not at all.
        QCOMPARE(m_platform->apiRequests("GET", "panel/profile-setting").size(), 0u);
        QCOMPARE(m_pushStarts, 0);
    }

    void validTokenGoesHomeAndStartsPushOnce()
    {
        m_backend->hive().setToken(QStringLiteral("7|valid"));
        start();
        QTRY_COMPARE_WITH_TIMEOUT(navigator().currentRouteName(), QStringLiteral("/dektop-nav"), 20000);
        QCOMPARE(m_pushStarts, 1);
        // Reaching home took a profile request, so front() has an entry. The token is sent
        // unchanged after "Bearer ".
        QCOMPARE(m_platform->apiRequests("GET", "panel/profile-setting").front().header("Authorization"),
            std::string("Bearer 7|valid"));
    }

    void expiredTokenGoesToSignInAndIsRemoved()
    {
        m_platform->scriptApi(
            "GET", "panel/profile-setting", Reply { .status = 401, .body = R"({"message":"Unauthenticated."})" });
        m_backend->hive().setToken(QStringLiteral("7|expired"));
        start();
        QTRY_COMPARE_WITH_TIMEOUT(navigator().currentRouteName(), QStringLiteral("/dektop-login"), 20000);
        // Polled separately, since the token may be removed only after the route has changed.
        QTRY_VERIFY_WITH_TIMEOUT(!m_backend->hive().getToken().has_value(), 20000);
        QCOMPARE(m_pushStarts, 0);
    }

    void offlineGoesToSignInKeepingTheTokenWithoutAToast()
    {
        m_backend->hive().setToken(QStringLiteral("7|valid"));
        m_backend->connectivity().links = { ConnectivityResult::None };
        start();
        QTRY_COMPARE_WITH_TIMEOUT(navigator().currentRouteName(), QStringLiteral("/dektop-login"), 20000);
        // Being offline says nothing about the token, so it is kept, whereas the 401 above removes
        // it.
        QCOMPARE(m_backend->hive().getToken(), std::optional<QString>(QStringLiteral("7|valid")));
        QVERIFY(!ToastUtils::instance().isVisible());
    }

    void slowProfileGoesToSignInWithAToast()
    {
        // The reply takes 1500 ms and the limit passed below is 300 ms, so the flow gives up well
        // before the profile arrives.
        m_platform->scriptApi("GET", "panel/profile-setting", Reply { .body = kProfile, .delay = 1500ms });
        m_backend->hive().setToken(QStringLiteral("7|valid"));
        start(300ms);
        QTRY_COMPARE_WITH_TIMEOUT(navigator().currentRouteName(), QStringLiteral("/dektop-login"), 20000);
        QVERIFY(ToastUtils::instance().isVisible());
        QCOMPARE(
            ToastUtils::instance().message(), translate(QStringLiteral("errorOccuredPleaseCloseTheAppAndTryAgain")));
        QCOMPARE(m_pushStarts, 0);
    }

    void newerMinimumShowsTheDialogAndStops()
    {
        m_platform->scriptApi("GET", "min-app-version", Reply { .body = versions("1.2.0") });
        m_backend->hive().setToken(QStringLiteral("7|valid"));
        start();
        // Depth 2 means the dialog lies on top of the start route instead of replacing it.
        QTRY_COMPARE_WITH_TIMEOUT(navigator().depth(), 2, 20000);
        QCOMPARE(navigator().currentRoute()->screen, QStringLiteral("ForceUpdateDialog"));
        QCOMPARE(navigator().currentRoute()->kind, RouteKind::Dialog);
        // A request that must not happen cannot be polled for, so the loop runs for 200 ms to give
        // a flow that wrongly went on time to send it.
        QTest::qWait(200);
        QCOMPARE(m_platform->apiRequests("GET", "panel/profile-setting").size(), 0u);
        QCOMPARE(navigator().depth(), 2);
    }

private:
    Navigator &navigator() { return m_backend->navigator(); }

    // Timings and the push hook are set before start(), so they apply to the whole run. A test
    // that passes no limit gets the controller's own.
    void start(std::chrono::milliseconds fetchLimit = UserStateController::kProfileFetchLimit)
    {
        m_screen = std::make_unique<UserStateController>();
        m_screen->setTimings(0ms, fetchLimit);
        // Counts calls in place of starting real push. Capturing this is sound because the screen
        // is a member and cleanup() destroys it first.
        m_screen->setPushInitializer([this] { ++m_pushStarts; });
        m_screen->start();
    }

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<BackendFixture> m_backend;
    std::unique_ptr<UserStateController> m_screen;
    int m_pushStarts = 0;
};

QTEST_GUILESS_MAIN(TestUserState)
#include "test_user_state.moc"
