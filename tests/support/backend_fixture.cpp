#include "backend_fixture.h"

#include "config/settings.h"
#include "core/network/my_http_overrides.h"
#include "core/network/rest_api_service.h"
#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "core/services/localization.h"
#include "core/services/translations.h"
#include "core/utils/toast_utils.h"
#include "di/service_registry.h"
#include "fake_wake_lock.h"
#include "startup/dependency_injection.h"

#include <QCoreApplication>
#include <QDir>

namespace merdiva::test {

namespace {

// The constructor ends on "/", so that route must stay in this list. Every binding is empty.
QList<RouteDefinition> shellRoutes()
{
    return {
        RouteDefinition { .name = QStringLiteral("/"), .screen = QStringLiteral("UserState"), .binding = {} },
        RouteDefinition {
            .name = QStringLiteral("/dektop-login"), .screen = QStringLiteral("AuthScreenD"), .binding = {} },
        RouteDefinition {
            .name = QStringLiteral("/dektop-nav"), .screen = QStringLiteral("DNavScreen"), .binding = {} },
    };
}

} // namespace

BackendFixture::BackendFixture(const QString &serviceOrigin)
    : m_waits(std::make_shared<std::vector<std::chrono::milliseconds>>())
{
    ServiceRegistry &services = registry();
    services.reset();
    Settings settings;
    settings.serviceOrigin = serviceOrigin;
    settings.apiKey = kApiKey;
    settings.webOrigin = QStringLiteral("http://127.0.0.1:1");
    services.put(std::make_unique<Settings>(std::move(settings)), { .permanent = true });

    auto &localization = services.put(
        std::make_unique<Localization>(m_folder.filePath(QStringLiteral("locale"))), { .permanent = true });
    localization.initialize();
    services.put(std::make_unique<TranslationService>(localization), { .permanent = true });
    services.put(std::make_unique<StorePaths>(StorePaths {
                     .boxFolder = m_folder.path(),
                     .keyFile = std::filesystem::path(m_folder.filePath(QStringLiteral("token.key")).toStdString()),
                     .offlineFolder = std::filesystem::path(m_folder.filePath(QStringLiteral("offline")).toStdString()),
                 }),
        { .permanent = true });
    services.put(std::make_unique<MyHttpOverrides>(), { .permanent = true });
    // The video engine's keep-awake lock (start-up step 6), without a desktop.
    services.put<WakeLock>(std::make_unique<FakeWakeLock>(), { .permanent = true });
    auto connectivity = std::make_unique<FakeConnectivityService>();
    m_connectivity = connectivity.get();
    services.put<ConnectivityService>(std::move(connectivity), { .permanent = true });
    auto &navigator = services.put(std::make_unique<Navigator>(services, shellRoutes()), { .permanent = true });

    // The start-up fetches of the catalogue and the notifications run without
    // a link and before the first route, so each test starts with empty
    // lists, no toast, no request on its platform and no recorded wait.
    m_connectivity->links = { ConnectivityResult::None };
    DependencyInjection::init();
    QCoreApplication::sendPostedEvents(); // the after-first-frame hooks
    QCoreApplication::processEvents();
    while (ToastUtils::instance().dismiss()) { }
    QCoreApplication::processEvents();
    m_connectivity->links = { ConnectivityResult::Wired };
    navigator.replaceAllWith(QStringLiteral("/"));

    RetryPolicy policy;
    // A fixed factor away from 1, so that the waits can be compared exactly
    // and one that left the factor out would show.
    policy.randomFactor = [] { return 1.25; };
    policy.wait = [waits = m_waits](std::chrono::milliseconds duration) -> QCoro::Task<> {
        waits->push_back(duration);
        co_return;
    };
    RestApiService::setRetryPolicy(std::move(policy));
}

BackendFixture::~BackendFixture()
{
    // Done in the body, while m_folder still exists: members are destroyed afterwards, and the
    // temporary folder is deleted with them.
    registry().reset();
    RestApiService::setRetryPolicy(RetryPolicy {});
}

void BackendFixture::setAttemptTimeout(std::chrono::milliseconds timeout)
{
    // Changes a copy of the policy in force, which keeps the recording wait and the fixed factor.
    RetryPolicy policy = RestApiService::retryPolicy();
    policy.attemptTimeout = timeout;
    RestApiService::setRetryPolicy(std::move(policy));
}

HiveServices &BackendFixture::hive() const
{
    return registry().find<HiveServices>();
}

Navigator &BackendFixture::navigator() const
{
    return registry().find<Navigator>();
}

Localization &BackendFixture::localization() const
{
    return registry().find<Localization>();
}

} // namespace merdiva::test
