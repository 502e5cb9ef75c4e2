/*
 * Turns app links into navigation: the text after the '#' is pushed as a route when the navigator
 * knows it.
 */
#include "app_state.h"

#include "core/routes/navigator.h"
#include "core/utils/logger.h"
#include "platform/app_link_service.h"

namespace merdiva {

AppState::AppState(AppLinkService &links, Navigator &navigator, QObject *parent)
    : QObject(parent)
    , m_links(links)
    , m_navigator(navigator)
{
}

void AppState::initDeepLinks()
{
    // Connecting comes before draining, so a link emitted while the pending ones are handled still
    // reaches openAppLink.
    connect(&m_links, &AppLinkService::linkReceived, this, &AppState::openAppLink);
    for (const QString &link : m_links.takePending())
        openAppLink(link);
}

void AppState::openAppLink(const QString &link)
{
    if (link.trimmed().isEmpty())
        return;
    const qsizetype hash = link.indexOf(QLatin1Char('#'));
    const QString route = hash < 0 ? QString() : link.mid(hash + 1);
    if (route.isEmpty() || !m_navigator.hasRoute(route)) {
        devLog(QStringLiteral("Deep link ignored, it names no route: ") + link);
        return;
    }
    m_navigator.push(route);
}

} // namespace merdiva
