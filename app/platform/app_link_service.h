#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

#include <memory>

namespace merdiva {

// Links handed to the program: arguments at start, and links that a second
// start of the program forwards to the running one over a local socket (one
// instance per user; the socket is reachable by the same user only).
class AppLinkService : public QObject
{
    Q_OBJECT

public:
    // `instanceKey` tells users (and test homes) apart.
    explicit AppLinkService(const QString &instanceKey, QObject *parent = nullptr);
    ~AppLinkService() override;

    // The key of the current user's instance.
    [[nodiscard]] static QString instanceKeyForCurrentUser();

    // Hands `links` to a running instance; false when none answers.
    [[nodiscard]] bool forwardToRunningInstance(const QStringList &links) const;

    // Becomes the running instance; false when the socket cannot be made.
    bool listen();

    // Adds links from this process (the start arguments).
    void addLinks(const QStringList &links);

    // The links received before anyone subscribed, in order; later ones come
    // through linkReceived.
    [[nodiscard]] QStringList takePending();

Q_SIGNALS:
    void linkReceived(const QString &link);

private:
    void deliver(const QString &link);
    void readFrom(class QLocalSocket *socket);

    QString m_serverName;
    std::unique_ptr<QLocalServer> m_server;
    QStringList m_pending;
    bool m_subscribed = false;
};

} // namespace merdiva
