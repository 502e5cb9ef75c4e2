#include "startup.h"

#include "app.h"
#include "app_state.h"
#include "config/settings.h"
#include "core/network/my_http_overrides.h"
#include "core/network/reply_wait.h"
#include "core/network/rest_api_service.h"
#include "core/routes/navigator.h"
#include "core/services/key_value_box.h"
#include "core/services/localization.h"
#include "core/services/translations.h"
#include "core/utils/free_memory_release.h"
#include "core/utils/logger.h"
#include "core/widgets/screen_adapter.h"
#include "core/widgets/start_assets.h"
#include "core/widgets/theme.h"
#include "dependency_injection.h"
#include "desktop_router.h"
#include "di/frame_scheduler.h"
#include "di/notification_click_hook.h"
#include "di/service_registry.h"
#include "features/home/d_nav_controller.h"
#include "features/push/notification_service.h"
#include "features/push/push_handlers.h"
#include "features/push/push_messaging.h"
#include "features/start/user_state_controller.h"
#include "platform/app_link_service.h"
#include "platform/connectivity_service.h"
#include "platform/heap_release.h"
#include "platform/mpv_library.h"
#include "platform/mpv_player.h"
#include "platform/token_protection.h"
#include "platform/wake_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QQuickWindow>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace merdiva {

using namespace std::chrono_literals;

namespace {

// Turns of the event queue granted to requests that end at exit; each ends in
// one or two (an aborted reply fails at once and is not retried).
constexpr int kShutdownRounds = 200;

// A change of page to the scene's letting go of what left: the 220 ms fade,
// then the frames that free it on the render thread.
constexpr std::chrono::milliseconds kPageSettleTime = 1s;

QString documentsFolder()
{
    const StorePaths paths = StorePaths::forCurrentUser();
    if (paths.boxFolder.isEmpty() || !QDir().mkpath(paths.boxFolder))
        throw StartupError(
            "the documents folder \"" + paths.boxFolder.toStdString() + "\" does not exist and cannot be created");
    return paths.boxFolder;
}

// Out of the taskbar or from behind other windows, with the keyboard.
void bringForward(QWindow *window)
{
    if (window->windowStates().testFlag(Qt::WindowMinimized))
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}

void stopWithoutVideoEngine(host::HostContext *host, const QString &problem)
{
    if (problem.isEmpty())
        return;
    if (host->videoEngineMissing) {
        host->videoEngineMissing(problem);
        return;
    }
    logError(QStringLiteral("Video engine: ") + problem);
    QCoreApplication::exit(1);
}

} // namespace

RootViewError::RootViewError()
    : StartupError(kMerdivaViewFailure)
{
}

QCoro::Task<> main(host::HostContext &host, QUrl rootDocument)
{
    // Controllers' after-first-frame hooks follow the main window's frames.
    registry().setFrameScheduler(afterFramesOf(host.window));

    // Every HTTP connection of the module comes from here, verified.
    registry().put(std::make_unique<MyHttpOverrides>(), { .permanent = true });

    // Localisation, reading back the stored locale.
    auto &localization
        = registry().put(std::make_unique<Localization>(Localization::defaultStoragePath()), { .permanent = true });
    localization.initialize();
    registry().put(std::make_unique<TranslationService>(localization), { .permanent = true });

    // Title and minimum size, through the host's window service.
    host.windowService->setTitle(QStringLiteral("Merdiva Academy"));
    host.windowService->setMinimumSize(QSize(850, 750));

    // The video engine. Its library brings some 230 others and tens of
    // megabytes, so it loads when the student first opens a course; once the
    // window shows its first frame it is only looked for. Without it no lesson
    // plays: the program stops as soon as that is known.
    afterFramesOf(host.window)([context = &host] {
        if (const QString problem = prepareVideoEngine(); !problem.isEmpty()) {
            stopWithoutVideoEngine(context, problem);
            return;
        }
        // A library that is there and still does not load.
        videoEngineLibraryLoaded().then(
            context->window, [context](const QString &problem) { stopWithoutVideoEngine(context, problem); });
    });
    registry().put(createWakeLock(), { .permanent = true });

    // The push messaging project, with its options.
    const PushProjectOptions &pushOptions = registry().find<Settings>().pushProject;
    co_await PushMessaging::initializeApp(pushOptions);

    // The screen adapter needs a view with a size.
    while (host.window->width() == 0 || host.window->height() == 0)
        co_await QCoro::sleepFor(10ms);
    auto &screen = registry().put(std::make_unique<ScreenAdapter>(host.window->size()), { .permanent = true });
    auto followWindow = [&screen, window = host.window] { screen.setSize(window->size()); };
    QObject::connect(host.window, &QWindow::widthChanged, &screen, followWindow);
    QObject::connect(host.window, &QWindow::heightChanged, &screen, followWindow);
    followWindow();

    // The settings store lives in the documents folder.
    StorePaths paths = StorePaths::forCurrentUser();
    paths.boxFolder = documentsFolder();
    registry().put(std::make_unique<StorePaths>(std::move(paths)), { .permanent = true });

    // The route stack that every screen and the reply handling navigate.
    auto &navigator = registry().put(
        std::make_unique<Navigator>(registry(), DesktopRouter::routes(), DesktopRouter::screenSources()),
        { .permanent = true });
    // A page that leaves, or is covered (a lesson over the home and its
    // course cards), frees its scene: given back to the system once the
    // page's fade and the frames after it are done.
    // A large reply read into records does the same (the home's purchases).
    auto &heapRelease
        = registry().put(std::make_unique<FreeMemoryRelease>(&releaseFreeHeap, kPageSettleTime), { .permanent = true });
    QObject::connect(&navigator, &Navigator::routePushed, &heapRelease, &FreeMemoryRelease::schedule);
    QObject::connect(&navigator, &Navigator::routePopped, &heapRelease, &FreeMemoryRelease::schedule);
    QObject::connect(&navigator, &Navigator::routesReplaced, &heapRelease, &FreeMemoryRelease::schedule);

    // Created once per process, before the registry rows that receive it.
    registry().put(createConnectivityService(), { .permanent = true });

    // Every long-lived service and controller.
    try {
        DependencyInjection::init();
    } catch (const StoreError &error) {
        throw StartupError(error.what());
    } catch (const TokenProtectionError &error) {
        throw StartupError(error.what());
    }

    // Push messages: the project again (it exists; this completes with it),
    // the handlers, then the device's registration.
    co_await PushMessaging::initializeApp(pushOptions);
    logInfo(QStringLiteral("Initializing Firebase messaging for platform: Desktop"));
    installPushHandlers();
    logInfo(QStringLiteral("Initializing notification service for desktop"));
    NotificationService::_instance().notificationInitializer();
    registry().put(std::make_unique<SessionStartHooks>(
                       SessionStartHooks { [] { NotificationService::_instance().notificationInitializer(); } }),
        { .permanent = true });
    registry().put(std::make_unique<NotificationClickHook>(NotificationClickHook { [window = host.window] {
        bringForward(window);
        (void)registry().find<DNavController>().openNotificationsPage();
    } }),
        { .permanent = true });

    // The root view, in the locale's direction, with the light theme.
    registry().put(std::make_unique<Theme>(AppThemes::lightTheme()), { .permanent = true });
    App::prepareEngine(*host.engine);
    auto &appState = registry().put(
        std::make_unique<AppState>(registry().find<AppLinkService>(), navigator), { .permanent = true });
    if (App::attach(*host.engine, *host.window, rootDocument) == nullptr)
        throw RootViewError();
    if (navigator.hasRoute(QStringLiteral("/")))
        navigator.replaceAllWith(QStringLiteral("/"));
    appState.initDeepLinks();

    // The window shows with its first frame.
    host.windowService->releaseFirstFrame();
    logInfo(QStringLiteral("Start-up complete"));
}

void shutdownModule()
{
    StartAssets::finishLoading();
    // The loop has stopped, so the continuations of aborted requests (and the
    // replies' deferred deletions) run only if events are processed here.
    if (registry().isRegistered<MyHttpOverrides>()) {
        registry().find<MyHttpOverrides>().abortAll();
        const auto waiting = [] { return RestApiService::pendingRequests() > 0 || repliesAwaited() > 0; };
        for (int round = 0; round < kShutdownRounds && waiting(); ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        if (waiting()) {
            devLog(QStringLiteral("%1 requests and %2 replies still waiting at exit")
                       .arg(RestApiService::pendingRequests())
                       .arg(repliesAwaited()));
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    registry().reset();
}

} // namespace merdiva
