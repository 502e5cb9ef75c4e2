#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace merdiva {

class HiveServices;

// Request headers in the order they are sent.
using RequestHeaders = QList<std::pair<QByteArray, QByteArray>>;

// Builds the header set that every request to the REST service carries.
class HeadersProvider
{
public:
    HeadersProvider(const HiveServices &hive, QString apiKey);

    // Built anew from the current store values on each call: the token and the
    // locale are taken at the moment of the call.
    [[nodiscard]] RequestHeaders getHeaders() const;

    // The host's version up to its first "+", read once per process.
    [[nodiscard]] static QString appVersion();

private:
    const HiveServices &m_hive;
    QString m_apiKey;
};

} // namespace merdiva
