#include "app_link_service.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QLocalSocket>
#include <QStandardPaths>

namespace merdiva {

namespace {

constexpr int kConnectTimeoutMs = 500;
constexpr qint64 kMaximumMessageBytes = qint64 { 64 } * 1024;

} // namespace

AppLinkService::AppLinkService(const QString &instanceKey, QObject *parent)
    : QObject(parent)
    , m_serverName(QStringLiteral("merdiva-") + instanceKey)
{
}

AppLinkService::~AppLinkService() = default;

QString AppLinkService::instanceKeyForCurrentUser()
{
    // The per-user data folder differs between users (and between test homes).
    const QByteArray folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(24));
}

bool AppLinkService::forwardToRunningInstance(const QStringList &links) const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream << links;
    socket.write(message);
    socket.flush();
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(kConnectTimeoutMs)) { }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kConnectTimeoutMs);
    return true;
}

bool AppLinkService::listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        // A socket left by a crashed instance: nobody answered it just now.
        QLocalServer::removeServer(m_serverName);
        if (!m_server->listen(m_serverName))
            return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        }
    });
    return true;
}

void AppLinkService::readFrom(QLocalSocket *socket)
{
    if (socket->bytesAvailable() > kMaximumMessageBytes) {
        socket->abort();
        return;
    }
    QDataStream stream(socket);
    stream.startTransaction();
    QStringList links;
    stream >> links;
    if (!stream.commitTransaction())
        return; // wait for the rest of the message
    addLinks(links);
    socket->disconnectFromServer();
}

void AppLinkService::addLinks(const QStringList &links)
{
    for (const QString &link : links)
        deliver(link);
}

void AppLinkService::deliver(const QString &link)
{
    if (m_subscribed)
        Q_EMIT linkReceived(link);
    else
        m_pending.append(link);
}

QStringList AppLinkService::takePending()
{
    m_subscribed = true;
    return std::exchange(m_pending, {});
}

} // namespace merdiva
