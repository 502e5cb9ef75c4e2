// The module's exported entry point, run by merdiva_edu_app once it has
// loaded data/app.so.

#include "app.h"
#include "config/settings.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "core/widgets/start_assets.h"
#include "di/service_registry.h"
#include "module_interface.h"
#include "platform/app_link_service.h"
#include "platform/url_scheme_registration.h"
#include "startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

namespace {

// The application root; the test build of the module whose root cannot be
// built names another document.
QUrl rootDocument()
{
#ifdef MERDIVA_TEST_ROOT_DOCUMENT
    return QUrl(QStringLiteral(MERDIVA_TEST_ROOT_DOCUMENT));
#else
    return merdiva::App::rootDocument();
#endif
}

void reportStartupFailure(const QString &message)
{
    std::fprintf(stderr, "merdiva_edu_app: %s\n", qUtf8Printable(message));
}

QCoro::Task<> runStartup(merdiva::host::HostContext *host)
{
    try {
        co_await merdiva::main(*host, rootDocument());
    } catch (const merdiva::StartupError &error) {
        if (dynamic_cast<const merdiva::RootViewError *>(&error) != nullptr)
            std::fprintf(stderr, "%s\n", error.what());
        else
            reportStartupFailure(QString::fromUtf8(error.what()));
        // Queued, so it also ends a loop that has not started yet.
        QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
    }
}

QStringList linksFrom(const std::vector<std::string> &arguments)
{
    QStringList links;
    for (const std::string &argument : arguments)
        links.append(QString::fromStdString(argument));
    return links;
}

} // namespace

extern "C" Q_DECL_EXPORT int merdiva_app_main(merdiva::host::HostContext *host)
{
    using namespace merdiva;

    // The start screen's fonts are read meanwhile: the first frame waited for
    // them. A start that ends before the module runs waits for the reading.
    StartAssets::beginLoading();

    // One instance per user: a second start hands its links over and ends.
    auto links = std::make_unique<AppLinkService>(AppLinkService::instanceKeyForCurrentUser());
    const AppLinkService::Start start = links->startOrHandOver(linksFrom(host->arguments));
    if (start == AppLinkService::Start::HandedOver) {
        StartAssets::finishLoading();
        return 0;
    }

    auto settings = Settings::load(Settings::defaultConfigPath(), QProcessEnvironment::systemEnvironment());
    if (const auto *error = std::get_if<QString>(&settings)) {
        reportStartupFailure(*error);
        StartAssets::finishLoading();
        return 1;
    }
    registry().put(std::make_unique<Settings>(std::get<Settings>(std::move(settings))), { .permanent = true });
    // From here the start ends through shutdownModule, which waits for the reading.

    if (start == AppLinkService::Start::Alone)
        logError(QStringLiteral("Links from a second start cannot be received: the local socket cannot be made"));
    QObject::connect(links.get(), &AppLinkService::linkReceived, host->window,
        [window = host->window] { window->requestActivate(); });
    links->addLinks(linksFrom(host->arguments));
    registry().put(std::move(links), { .permanent = true });
    // The system's own separators: the shell runs the command as it is written.
    if (!registerUrlScheme(QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdString()))
        devLog(QStringLiteral("The merdiva: link scheme could not be registered for this user"));

    host->shutdown = &shutdownModule;
    fireAndForget(runStartup(host));
    return kMerdivaRunEventLoop;
}
