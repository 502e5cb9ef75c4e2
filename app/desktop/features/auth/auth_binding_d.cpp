/*
 * Registers what the sign-in route needs: the data source, the sign-in controller and the password
 * reset controller. Each is given as a factory that looks up its own dependencies when it runs,
 * with HiveServices, ConnectivityService and CurrentUserController expected to be in the registry
 * by then.
 */
#include "auth_binding_d.h"

#include "core/services/hive_services.h"
#include "d_auth_controller.h"
#include "d_auth_remote_datasource.h"
#include "d_reset_password_controller.h"
#include "di/registry_lookup.h"
#include "di/service_registry.h"
#include "features/shared/controllers/current_user_controller.h"
#include "platform/connectivity_service.h"

namespace merdiva {

namespace {

// The home controller's two fetches, started without waiting once the
// student has signed in.
DAuthController::StartHomeData startHomeData()
{
    return {};
}

} // namespace

void AuthBindingD::dependencies()
{
    ServiceRegistry &services = registry();
    // This factory asks for the data source that is registered just below, so it must not run
    // before dependencies() is through; looking it up outside the lambda would fail.
    services.lazyPut<DAuthController>([] {
        return std::make_unique<DAuthController>(registry().find<DAuthRemoteDatasource>(),
                                                 registry().find<CurrentUserController>(), startHomeData());
    });
    services.lazyPut<DAuthRemoteDatasource>([] {
        return std::make_unique<DAuthRemoteDatasource>(registry().find<HiveServices>(),
                                                       registry().find<ConnectivityService>());
    });
    services.lazyPut<DResetPasswordController>([] {
        return std::make_unique<DResetPasswordController>(registry().find<DAuthRemoteDatasource>(),
                                                          registry().find<DAuthController>());
    });
    // Only the two controllers get a text name; the data source is reached by type.
    RegistryLookup::expose<DAuthController>(QStringLiteral("DAuthController"));
    RegistryLookup::expose<DResetPasswordController>(QStringLiteral("DResetPasswordController"));
}

} // namespace merdiva
