/*
 * Sends links out of the program through one process-wide opener, which starts empty so that
 * QDesktopServices does the work until setOpener() installs another. The web origin, links from
 * messages and the support chat all end in launch(), so its validity check covers each of them.
 * Settings and the navigator are looked up in the registry during the call, not held, so they must
 * be registered before a method that needs them runs.
 */
#include "launch_url_service.h"

#include "config/settings.h"
#include "core/errors/failure.h"
#include "core/routes/navigator.h"
#include "core/services/translations.h"
#include "core/utils/logger.h"
#include "core/utils/toast_utils.h"
#include "di/service_registry.h"

#include <QDesktopServices>

#include <algorithm>
#include <stdexcept>

namespace merdiva {

namespace {
LaunchUrlService::Opener &opener()
{
    // Built on first use, so setOpener() and launch() share one instance whichever runs first.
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

bool LaunchUrlService::launchWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // A relative link has an empty scheme and is refused here too, as is "file".
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")) {
        devLog(QStringLiteral("A link of the scheme \"%1\" in a message is not opened").arg(scheme));
        return false;
    }
    if (scheme == QLatin1String("mailto")) {
        // Only the address: a message's link must not choose attachments,
        // copies or a prepared text for the mail program.
        QUrl address;
        address.setScheme(scheme);
        // The path stays percent-encoded, so an encoded "?" in it cannot turn into the start of a
        // query; "mailto:NAME?cc=OTHER" becomes "mailto:NAME".
        address.setPath(url.path(QUrl::FullyEncoded), QUrl::TolerantMode);
        return launch(address);
    }
    return launch(url);
}

QUrl LaunchUrlService::whatsappLink(const QString &linkBase, const QString &phone, const QString &language)
{
    const QString greeting = language == QLatin1String("en") ? QStringLiteral("Hello") : QStringLiteral("مرحبا");
    const QByteArray link
        = linkBase.toUtf8() + QUrl::toPercentEncoding(phone) + "?text=" + QUrl::toPercentEncoding(greeting);
    // Only the phone and greeting are encoded here ("+" becomes "%2B"); the base goes in as it
    // stands and must already be valid. Strict parsing turns a malformed link into an invalid
    // QUrl, which launch() refuses.
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

QString LaunchUrlService::supportPhone()
{
    const Settings &settings = registry().find<Settings>();
    return settings.supportPhone.value_or(QString());
}

void LaunchUrlService::openWhatsapp(quint64 sheetRoute)
{
    const Settings &settings = registry().find<Settings>();
    const QString phone = settings.supportPhone.value_or(QString());
    const QString base = settings.chatLinkBase.value_or(QString());
    if (phone.isEmpty() || base.isEmpty()) {
        // A link without them would open something broken or someone else's chat.
        ToastUtils::showError(QStringLiteral("contactNotConfigured"));
        return;
    }
    // Stays empty on success; a refused launch and an exception both fill it, so one check below
    // covers both.
    QString problem;
    try {
        if (!launch(whatsappLink(base, phone, currentLanguage())))
            problem = unexpectedFailureMessage();
    } catch (const std::exception &error) {
        problem = QString::fromUtf8(error.what());
    }
    if (problem.isEmpty())
        return;
    const auto &stack = registry().find<Navigator>().stack();
    // Searches the whole stack by id, so a sheet covered by another route still counts as open.
    const bool sheetShown
        = std::any_of(stack.begin(), stack.end(), [sheetRoute](const Route &route) { return route.id == sheetRoute; });
    if (sheetShown)
        ToastUtils::showError(problem);
}

void LaunchUrlService::setOpener(Opener replacement)
{
    opener() = std::move(replacement);
}

} // namespace merdiva
