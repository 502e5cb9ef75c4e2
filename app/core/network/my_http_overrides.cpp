#include "my_http_overrides.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslSocket>

namespace merdiva {

MyHttpOverrides::MyHttpOverrides()
    : m_lifetime(std::make_shared<int>(0))
    , m_manager(std::make_unique<QNetworkAccessManager>())
{
    configure(*m_manager);
}

void MyHttpOverrides::configure(QNetworkAccessManager &manager)
{
    // Redirects stay within the origin that was asked, so the session token
    // and the API key never travel to another host.
    manager.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

QNetworkAccessManager *HttpOverridesNetworkFactory::create(QObject *parent)
{
    // Certificate and host-name checks are the access manager's default and
    // stay on: nothing here ignores an SSL error.
    auto *manager = new QNetworkAccessManager(parent);
    MyHttpOverrides::configure(*manager);
    return manager;
}

MyHttpOverrides::~MyHttpOverrides()
{
    m_lifetime.reset();
    abortAll();
}

void MyHttpOverrides::abortAll()
{
    // Deleting a pending reply never emits finished(), which would leave its
    // waiting coroutine suspended for ever; aborting emits it.
    const auto replies = m_manager->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies)
        if (reply->isRunning())
            reply->abort();
}

QNetworkAccessManager &MyHttpOverrides::createHttpClient()
{
    return *m_manager;
}

QNetworkRequest MyHttpOverrides::request(const QUrl &url)
{
    QNetworkRequest request(url);
    if (url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(tls);
    }
    return request;
}

} // namespace merdiva
