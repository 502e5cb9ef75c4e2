#include "dependency_injection.h"

#include "config/settings.h"
#include "core/network/headers_provider.h"
#include "core/network/network_controller.h"
#include "core/services/hive_services.h"
#include "core/services/localization.h"
#include "desktop/features/home/d_home_controller.h"
#include "desktop/features/home/d_home_datasource.h"
#include "desktop/features/home/d_nav_controller.h"
#include "di/service_registry.h"
#include "features/courses/controllers/shared_courses_controller.h"
#include "features/shared/controllers/current_user_controller.h"
#include "features/shared/controllers/notifications_controller.h"
#include "features/shared/controllers/theme_controller.h"
#include "features/shared/data/shared_remote_datasources.h"
#include "platform/connectivity_service.h"

#include <QStandardPaths>

namespace merdiva {

StorePaths StorePaths::forCurrentUser()
{
    const QString keyFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return StorePaths {
        .boxFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        .keyFile = std::filesystem::path(keyFolder.toStdString()) / "token.key",
    };
}

void DependencyInjection::init()
{
    ServiceRegistry &services = registry();
    const StorePaths &paths = services.find<StorePaths>();

    // 1. The settings store.
    auto *localization = services.isRegistered<Localization>() ? &services.find<Localization>() : nullptr;
    services.put(std::make_unique<HiveServices>(paths.boxFolder, createTokenProtection(paths.keyFile),
                     [localization] { return localization != nullptr ? localization->locale() : QString(); }),
        { .permanent = true });

    // The one connectivity service of the process, for every data source and
    // the connectivity monitor.
    auto &connectivity = services.find<ConnectivityService>();

    // 2. The request headers.
    services.put(std::make_unique<HeadersProvider>(services.find<HiveServices>(), services.find<Settings>().apiKey));

    // 3. The connectivity monitor; its onInit starts the monitoring.
    services.put(std::make_unique<NetworkController>(connectivity), { .permanent = true });

    // 4. The shared data source.
    services.put(std::make_unique<SharedRemoteDatasources>(connectivity), { .permanent = true });

    // 5. The signed-in user, with row 4.
    services.put(
        std::make_unique<CurrentUserController>(services.find<SharedRemoteDatasources>()), { .permanent = true });

    // 6. The stored theme preference.
    services.put(std::make_unique<ThemeController>(services.find<HiveServices>()), { .permanent = true });

    // 7. The public catalogue; fetched after the first frame.
    services.put(
        std::make_unique<SharedCoursesController>(services.find<SharedRemoteDatasources>()), { .permanent = true });

    // 8. The notifications through the shared data source; fetched at once.
    services.put(
        std::make_unique<NotificationsController>(services.find<SharedRemoteDatasources>()), { .permanent = true });

    // 9. The selected page of the home's navigation bar.
    services.put(std::make_unique<DNavController>(0), { .permanent = true });

    // 10. The home's data source.
    services.put(std::make_unique<DHomeDatasource>(connectivity), { .permanent = true });

    // 11. The home's lists; with a stored token they are fetched at once.
    services.put(std::make_unique<DHomeController>(services.find<HiveServices>(), services.find<DHomeDatasource>()),
        { .permanent = true });
}

} // namespace merdiva
