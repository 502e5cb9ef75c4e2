#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

#include <memory>

namespace merdiva {

// Links handed to the program: arguments at start, and links that a second
// start of the program forwards to the running one over a local socket (one
// instance per user; the socket lives in a folder private to the user, and
// both ends check that the other runs as this user).
class AppLinkService : public QObject
{
    Q_OBJECT

public:
    // `instanceKey` tells users (and test homes) apart.
    explicit AppLinkService(const QString &instanceKey, QObject *parent = nullptr);
    ~AppLinkService() override;

    // Where the instance of `instanceKey` listens: a socket in the user's
    // private runtime folder where there is one, else in a folder of the
    // user's own (0700) in the temporary or the cache folder, made for it;
    // a bare name (in the shared temporary folder) only when none can be made.
    [[nodiscard]] static QString serverNameFor(const QString &instanceKey);
    [[nodiscard]] QString serverName() const { return m_serverName; }

    // The key of the current user's instance.
    [[nodiscard]] static QString instanceKeyForCurrentUser();

    // Hands `links` to a running instance; false when none answers.
    [[nodiscard]] bool forwardToRunningInstance(const QStringList &links) const;

    // Becomes the running instance; false when the socket cannot be made or
    // another instance answers on it.
    bool listen();

    enum class Start {
        HandedOver, // a running instance took the links; this start ends
        Running, // this is the running instance
        Alone, // no socket: this start runs, unreachable for later ones
    };
    // The start-up's claim: hands `links` to the running instance or becomes
    // it. Starts at the same moment take turns (a lock file beside the
    // socket), so exactly one of them runs and the others hand over.
    [[nodiscard]] Start startOrHandOver(const QStringList &links);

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
