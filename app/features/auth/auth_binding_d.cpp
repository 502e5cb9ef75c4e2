#include "auth_binding_d.h"

#include "core/services/hive_services.h"
#include "core/utils/fire_and_forget.h"
#include "d_auth_controller.h"
#include "d_auth_remote_datasource.h"
#include "d_reset_password_controller.h"
#include "di/service_registry.h"
#include "di/session_start_hooks.h"
#include "features/home/d_home_controller.h"
#include "features/session/current_user_controller.h"
#include "platform/connectivity_service.h"

namespace merdiva {

namespace {

// What a new session starts without waiting once the student has signed in:
// the home controller's two fetches (it is permanent), and the push
// initialiser, whose device registration now carries the new session's
// token: the one of the start-up went out without a session.
DAuthController::StartHomeData startHomeData(DHomeController &home)
{
    return [&home] {
        fireAndForget(home.fetchPurchasedCourses());
        fireAndForget(home.fetchNotifications());
        if (registry().isRegistered<SessionStartHooks>())
            registry().find<SessionStartHooks>().pushInitializer();
    };
}

} // namespace

void AuthBindingD::dependencies()
{
    ServiceRegistry &services = registry();
    services.lazyPut<DAuthController>([] {
        return std::make_unique<DAuthController>(registry().find<DAuthRemoteDatasource>(),
            registry().find<CurrentUserController>(), startHomeData(registry().find<DHomeController>()));
    });
    services.lazyPut<DAuthRemoteDatasource>([] {
        return std::make_unique<DAuthRemoteDatasource>(
            registry().find<HiveServices>(), registry().find<ConnectivityService>());
    });
    services.lazyPut<DResetPasswordController>([] {
        return std::make_unique<DResetPasswordController>(
            registry().find<DAuthRemoteDatasource>(), registry().find<DAuthController>());
    });
}

} // namespace merdiva
