#pragma once

#include "backend_fixture.h"
#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "di/service_registry.h"
#include "fake_platform.h"
#include "features/auth/d_auth_controller.h"
#include "features/auth/d_auth_remote_datasource.h"
#include "features/auth/d_reset_password_controller.h"
#include "features/session/current_user_controller.h"
#include "startup/desktop_router.h"

#include <memory>

namespace merdiva::test {

// The sign-in route entered against the fake platform, with the program's
// route table. Its data source reads a fixed device id and counts the reads;
// its controllers are made here, with the seams a test drives, and belong to
// the route like the binding's own.
class SignInFixture
{
public:
    static inline const QString kDeviceId = QStringLiteral("machine-7f3a");

    SignInFixture()
        : platform(std::make_unique<FakePlatform>())
        , backend(std::make_unique<BackendFixture>(QString::fromStdString(platform->origin())))
    {
        navigator
            = &registry().put(std::make_unique<Navigator>(registry(), DesktopRouter::routes()), { .permanent = true });
        navigator->replaceAllWith(QStringLiteral("/dektop-login"));
        const ServiceRegistry::OwnerScope scope(registry(), navigator->currentRouteId());
        datasource
            = &registry().put(std::make_unique<DAuthRemoteDatasource>(backend->hive(), backend->connectivity(), [this] {
                  ++deviceIdReads;
                  return kDeviceId;
              }));
    }

    ~SignInFixture()
    {
        backend.reset();
        platform.reset();
    }

    SignInFixture(const SignInFixture &) = delete;
    SignInFixture &operator=(const SignInFixture &) = delete;

    // The sign-in controller of the route; `startHomeData` counts the starts.
    DAuthController &auth()
    {
        if (!registry().isCreated<DAuthController>()) {
            const ServiceRegistry::OwnerScope scope(registry(), navigator->stack().first().id);
            registry().put(std::make_unique<DAuthController>(
                *datasource, registry().find<CurrentUserController>(), [this] { ++homeDataStarts; }));
        }
        return registry().find<DAuthController>();
    }

    // The recovery controller of the route, its countdown driven by `timers`.
    DResetPasswordController &recovery(PeriodicTimerFactory timers)
    {
        if (!registry().isCreated<DResetPasswordController>()) {
            DAuthController &signIn = auth();
            const ServiceRegistry::OwnerScope scope(registry(), navigator->stack().first().id);
            registry().put(std::make_unique<DResetPasswordController>(*datasource, signIn, std::move(timers)));
        }
        return registry().find<DResetPasswordController>();
    }

    // The last request to an API path, decoded.
    [[nodiscard]] nlohmann::ordered_json lastBody(const std::string &apiPath) const
    {
        const auto requests = platform->apiRequests("POST", apiPath);
        return requests.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json::parse(requests.back().body);
    }

    std::unique_ptr<FakePlatform> platform;
    std::unique_ptr<BackendFixture> backend;
    Navigator *navigator = nullptr;
    DAuthRemoteDatasource *datasource = nullptr;
    int deviceIdReads = 0;
    int homeDataStarts = 0;
};

} // namespace merdiva::test
