// Links handed to the program: the input is read as the message a second
// start sends to the running instance, and, as text, as a link given at
// start. Every link read goes to the root, which opens only merdiva: links
// that name a route.

#include "core/routes/navigator.h"
#include "fuzz_entry.h"
#include "platform/app_link_service.h"
#include "platform/link_message.h"
#include "startup/app_state.h"

#include <QBuffer>

namespace merdiva::fuzz {

namespace {

QList<RouteDefinition> routes()
{
    return { { QStringLiteral("/"), QStringLiteral("UserState"), {} },
        { QStringLiteral("/dektop-login"), QStringLiteral("AuthScreenD"), {} },
        { QStringLiteral("/dektop-nav"), QStringLiteral("DHomeScreen"), {} } };
}

// Hands each link to a fresh root; only a merdiva: link may open a route, and
// one link opens one route at most.
void open(const QStringList &links)
{
    ServiceRegistry services;
    AppLinkService linkService(QStringLiteral("fuzz"));
    Navigator navigator(services, routes());
    navigator.replaceAllWith(QStringLiteral("/"));
    AppState state(linkService, navigator);
    state.initDeepLinks();
    for (const QString &link : links) {
        const int depth = navigator.depth();
        linkService.addLinks({ link });
        const int opened = navigator.depth() - depth;
        if (opened < 0 || opened > 1)
            throw RuleBroken("one link changed the stack by more than one route");
        if (opened == 1 && !link.startsWith(QLatin1String("merdiva:"), Qt::CaseInsensitive))
            throw RuleBroken("a link that is not a merdiva: link opened a route");
    }
}

} // namespace

int fuzzOne(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    const LinkMessageRead message = readLinkMessage(device);
    if (message.state == LinkMessageRead::State::Complete) {
        open(message.links);
    } else if (message.state == LinkMessageRead::State::Incomplete && device.pos() != 0) {
        throw RuleBroken("an incomplete message was consumed");
    }

    open({ QString::fromUtf8(bytes) });
    return 0;
}

} // namespace merdiva::fuzz
