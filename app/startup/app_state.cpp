#include "app_state.h"

#include "core/routes/navigator.h"
#include "core/utils/logger.h"
#include "platform/app_link_service.h"

#include <algorithm>

namespace merdiva {

AppState::AppState(AppLinkService &links, Navigator &navigator, QObject *parent)
    : QObject(parent)
    , m_links(links)
    , m_navigator(navigator)
{
}

void AppState::initDeepLinks()
{
    connect(&m_links, &AppLinkService::linkReceived, this, &AppState::openAppLink);
    for (const QString &link : m_links.takePending())
        openAppLink(link);
}

namespace {

// Screens that stand for "this version may no longer be used": no link leads
// past them.
bool updateIsRequired(const Navigator &navigator)
{
    return std::any_of(navigator.stack().begin(), navigator.stack().end(), [](const Route &route) {
        return route.screen == QLatin1String("ForceUpdatePage") || route.screen == QLatin1String("ForceUpdateDialog");
    });
}

} // namespace

void AppState::openAppLink(const QString &link)
{
    if (link.trimmed().isEmpty())
        return;
    // Only our own scheme opens routes; any other text that happens to carry a
    // route after "#" is not a link to this program.
    if (!link.startsWith(QLatin1String("merdiva:"), Qt::CaseInsensitive)) {
        devLog(QStringLiteral("Deep link ignored, it is not a merdiva: link"));
        return;
    }
    if (updateIsRequired(m_navigator)) {
        devLog(QStringLiteral("Deep link ignored while an update is required"));
        return;
    }
    const qsizetype hash = link.indexOf(QLatin1Char('#'));
    const QString route = hash < 0 ? QString() : link.mid(hash + 1);
    if (route.isEmpty() || !m_navigator.hasRoute(route)) {
        devLog(QStringLiteral("Deep link ignored, it names no route: ") + link);
        return;
    }
    m_navigator.push(route);
}

} // namespace merdiva
