#include "dependency_injection.h"

#include "config/settings.h"
#include "core/network/headers_provider.h"
#include "core/network/my_http_overrides.h"
#include "core/network/network_controller.h"
#include "core/network/session_events.h"
#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "core/services/localization.h"
#include "di/service_registry.h"
#include "features/courses/shared_courses_controller.h"
#include "features/home/d_home_controller.h"
#include "features/home/d_home_datasource.h"
#include "features/home/d_nav_controller.h"
#include "features/offline/offline_courses.h"
#include "features/offline/offline_downloads.h"
#include "features/offline/offline_lessons.h"
#include "features/offline/offline_study.h"
#include "features/session/current_user_controller.h"
#include "features/session/notifications_controller.h"
#include "features/session/shared_remote_datasources.h"
#include "features/session/theme_controller.h"
#include "platform/connectivity_service.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimer>

namespace merdiva {

namespace {

// Every route gives way to the force-update page once the current step is
// over; before the first route exists there is nothing to replace.
void showForceUpdatePage(const QString &message)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [message] {
        if (!registry().isRegistered<Navigator>())
            return;
        auto &navigator = registry().find<Navigator>();
        if (navigator.depth() == 0)
            return;
        navigator.replaceAllWithScreen(QStringLiteral("ForceUpdatePage"), RouteKind::Page, message);
    });
}

} // namespace

StorePaths StorePaths::forCurrentUser()
{
    const QString keyFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return StorePaths {
        .boxFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        .keyFile = std::filesystem::path(keyFolder.toStdString()) / "token.key",
        .offlineFolder = std::filesystem::path(keyFolder.toStdU16String()) / "offline",
    };
}

void DependencyInjection::init()
{
    ServiceRegistry &services = registry();
    const StorePaths &paths = services.find<StorePaths>();

    // What replies mean for the whole session, announced by the reply handling.
    auto &sessionEvents = services.put(std::make_unique<SessionEvents>(), { .permanent = true });
    QObject::connect(&sessionEvents, &SessionEvents::updateRequired, &sessionEvents, &showForceUpdatePage);

    // The settings store.
    auto *localization = services.isRegistered<Localization>() ? &services.find<Localization>() : nullptr;
    services.put(std::make_unique<HiveServices>(paths.boxFolder, createTokenProtection(paths.keyFile),
                     [localization] { return localization != nullptr ? localization->locale() : QString(); }),
        { .permanent = true });

    // The one connectivity service of the process, for every data source and
    // the connectivity monitor.
    auto &connectivity = services.find<ConnectivityService>();

    // The request headers.
    services.put(std::make_unique<HeadersProvider>(services.find<HiveServices>(), services.find<Settings>().apiKey));

    // Downloaded lessons, sealed with a per-student key that the token's
    // protection keeps; streamed with the video engine's rules.
    if (services.find<Settings>().offlineLessons && !paths.offlineFolder.empty()
        && services.isRegistered<MyHttpOverrides>()) {
        auto &lessons
            = services.put(std::make_unique<OfflineLessons>(paths.offlineFolder, createTokenProtection(paths.keyFile),
                               services.find<MyHttpOverrides>().createHttpClient()),
                { .permanent = true });
        // The course replies and read marks that studying without a network needs.
        services.put(std::make_unique<OfflineCourses>(paths.offlineFolder, createTokenProtection(paths.keyFile),
                         lessons, services.find<Settings>().offlineDays),
            { .permanent = true });
    }

    // The connectivity monitor; its onInit starts the monitoring.
    services.put(std::make_unique<NetworkController>(connectivity), { .permanent = true });

    // The shared data source.
    services.put(std::make_unique<SharedRemoteDatasources>(connectivity), { .permanent = true });

    // The signed-in user, with the shared data source; an ended session signs out.
    auto &currentUser = services.put(
        std::make_unique<CurrentUserController>(services.find<SharedRemoteDatasources>()), { .permanent = true });
    QObject::connect(&sessionEvents, &SessionEvents::sessionEnded, &currentUser, &CurrentUserController::logUserOut);

    // Studying downloaded lessons without a network (inert while downloads are off).
    services.put(
        std::make_unique<OfflineStudy>(
            services.isRegistered<OfflineCourses>() ? &services.find<OfflineCourses>() : nullptr, connectivity),
        { .permanent = true });
    // The signed-in student's downloads, listed and queued; they follow whoever is signed in.
    if (services.isRegistered<OfflineLessons>()) {
        auto &downloads = services.put(
            std::make_unique<OfflineDownloads>(services.find<OfflineLessons>(), connectivity), { .permanent = true });
        QObject::connect(&currentUser, &CurrentUserController::desktopUserChanged, &downloads,
            [&downloads, &currentUser] { downloads.setStudent(currentUser.studentKey()); });
        // A course no longer the student's takes its kept PDFs along with its lessons.
        if (services.isRegistered<OfflineCourses>())
            QObject::connect(&services.find<OfflineCourses>(), &OfflineCourses::courseRemoved, &downloads,
                [&downloads](const QString &student, std::int64_t courseId) {
                    downloads.removeCourse(student, QString::number(courseId));
                });
    }

    // The stored theme preference.
    services.put(std::make_unique<ThemeController>(services.find<HiveServices>()), { .permanent = true });

    // The public catalogue; fetched after the first frame.
    services.put(
        std::make_unique<SharedCoursesController>(services.find<SharedRemoteDatasources>()), { .permanent = true });

    // The notifications through the shared data source; fetched at once.
    services.put(
        std::make_unique<NotificationsController>(services.find<SharedRemoteDatasources>()), { .permanent = true });

    // The selected page of the home's navigation bar.
    services.put(std::make_unique<DNavController>(0), { .permanent = true });

    // The home's data source.
    services.put(std::make_unique<DHomeDatasource>(connectivity), { .permanent = true });

    // The home's lists; with a stored token they are fetched at once.
    services.put(std::make_unique<DHomeController>(services.find<HiveServices>(), services.find<DHomeDatasource>()),
        { .permanent = true });
}

} // namespace merdiva
