#pragma once

#include <QNetworkRequest>
#include <QQmlNetworkAccessManagerFactory>

#include <memory>

class QNetworkAccessManager;

namespace merdiva {

// The process-wide source of HTTP connections: every HTTP client of the module
// (REST requests, PDF downloads, images) sends through the one access manager
// made here, which always verifies certificates and host names.
class MyHttpOverrides
{
public:
    MyHttpOverrides();
    // Aborts what is still in flight first, so every waiting request resumes
    // (and sees isAlive() turn false) before the manager goes.
    ~MyHttpOverrides();
    MyHttpOverrides(const MyHttpOverrides &) = delete;
    MyHttpOverrides &operator=(const MyHttpOverrides &) = delete;

    [[nodiscard]] QNetworkAccessManager &createHttpClient();

    // Ends every request still in flight: each one's waiting coroutine
    // resumes with an error.
    void abortAll();

    // The settings every access manager of the module carries.
    static void configure(QNetworkAccessManager &manager);

    // A request with the verification settings that every request carries.
    [[nodiscard]] static QNetworkRequest request(const QUrl &url);

    // Expires when this object starts going away.
    [[nodiscard]] std::weak_ptr<void> lifetime() const { return m_lifetime; }

private:
    std::shared_ptr<void> m_lifetime;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

// Hands the QML engine (network images) access managers configured like the
// module's own. The engine may call it from its loader threads.
class HttpOverridesNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;
};

} // namespace merdiva
