#include "headers_provider.h"

#include "core/services/hive_services.h"

#include <QCoreApplication>

namespace merdiva {

HeadersProvider::HeadersProvider(const HiveServices &hive, QString apiKey)
    : m_hive(hive)
    , m_apiKey(std::move(apiKey))
{
}

QString HeadersProvider::appVersion()
{
    // The host sets the application version from the same text as its version
    // resource (which Qt would also read there by default).
    static const QString version = QCoreApplication::applicationVersion().section(QLatin1Char('+'), 0, 0);
    return version;
}

RequestHeaders HeadersProvider::getHeaders() const
{
    const std::optional<QString> token = m_hive.getToken();
    const QString bearer = QStringLiteral("Bearer ") + token.value_or(QStringLiteral("null"));
    return {
        { "Content-Type", "application/json" },
        { "Accept", "application/json" },
        { "Authorization", bearer.toUtf8() },
        { "locale", m_hive.getLanguage().toUtf8() },
        { "x-api-key", m_apiKey.toUtf8() },
        { "platform", "windows" },
        { "app-version", appVersion().toUtf8() },
    };
}

} // namespace merdiva
