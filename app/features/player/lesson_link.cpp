#include "lesson_link.h"

#include "config/settings.h"

#include <QUrl>

namespace merdiva {

std::optional<QString> lessonLinkRefusal(const QString &link, const QStringList &mediaHosts)
{
    const QString scheme = QUrl(link).scheme();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return QStringLiteral("only https addresses are played, not \"%1\"").arg(scheme);
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return QStringLiteral("it is not a valid address");
    // The engine picks its protocol by the text before "://": it must be the
    // scheme checked here, with nothing around it that QUrl would have trimmed.
    if (!link.startsWith(scheme + QStringLiteral("://")))
        return QStringLiteral("it is not written as a plain address");
    const QString host = url.host();
    if (host.isEmpty())
        return QStringLiteral("it names no host");
    if (scheme == QLatin1String("http") && !isLoopbackHost(host))
        return QStringLiteral("only https addresses are played (plain http only on this machine)");
    if (!url.userInfo().isEmpty())
        return QStringLiteral("it carries a user name");
    // QUrl gives the host in lower case, as the settings hold the list.
    if (!mediaHosts.isEmpty() && !mediaHosts.contains(host))
        return QStringLiteral("%1 is not one of the media hosts of this installation").arg(host);
    return std::nullopt;
}

} // namespace merdiva
