#include "launch_url_service.h"

#include "config/settings.h"
#include "core/utils/logger.h"
#include "di/service_registry.h"

#include <QDesktopServices>

namespace merdiva {

namespace {
LaunchUrlService::Opener &opener()
{
    static LaunchUrlService::Opener instance;
    return instance;
}
} // namespace

bool LaunchUrlService::launch(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

bool LaunchUrlService::launchWebOrigin()
{
    const bool opened = launch(QUrl(registry().find<Settings>().webOrigin));
    if (!opened)
        logError(QStringLiteral("Could not launch store link"));
    return opened;
}

void LaunchUrlService::setOpener(Opener replacement)
{
    opener() = std::move(replacement);
}

} // namespace merdiva
