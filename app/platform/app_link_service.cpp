#include "app_link_service.h"

#include "link_message.h"
#include "platform/platform_log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#else
#include <QLockFile>
#endif

#include <chrono>

namespace merdiva {

namespace {

constexpr int kConnectTimeoutMs = 500;
// Long enough for another start to forward or listen; a lock held longer is
// not waited for (its holder hangs, or another user made the file).
constexpr std::chrono::milliseconds kClaimTimeout { 5000 };

#ifdef Q_OS_UNIX
// Room in a socket address for the path (sun_path holds 108 bytes).
constexpr qsizetype kMaximumSocketPath = 100;

// The user's private runtime folder: set, absolute, a folder of this user's
// that nobody else can enter. Empty when there is none.
QString privateRuntimeFolder()
{
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !folder.startsWith('/'))
        return {};
    struct stat status
    {
    };
    if (::stat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()
        || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return {};
    }
    return QDir::cleanPath(QString::fromLocal8Bit(folder));
}

// True when `path` is a folder of this user's alone, made here when missing: a
// folder itself (not a link), owned by this user, open to this user only. One
// that someone else made first, or made open to others, is not used.
bool isOwnPrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    struct stat status
    {
    };
    return ::lstat(native.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid()
        && (status.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) == S_IRWXU;
}
#endif

// The folder for the socket `name`, the first that is private to this user and
// leaves the path room: the session's runtime folder; else a folder of this
// user's in the temporary folder (per machine, as the runtime folder is); else
// one in the cache folder, for when another user took that name first. Empty
// when there is none.
QString privateSocketFolder(const QString &name)
{
#ifdef Q_OS_UNIX
    const auto fits = [&name](const QString &folder) {
        return QFile::encodeName(folder + QLatin1Char('/') + name).size() <= kMaximumSocketPath;
    };
    const QString runtime = privateRuntimeFolder();
    if (!runtime.isEmpty() && fits(runtime))
        return runtime;
    const QString temporary = QDir::tempPath() + QStringLiteral("/merdiva-") + QString::number(::geteuid());
    if (fits(temporary) && isOwnPrivateFolder(temporary))
        return temporary;
    const QString cacheRoot = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString cache = cacheRoot + QStringLiteral("/merdiva-links");
    if (!cacheRoot.isEmpty() && fits(cache) && QDir().mkpath(cacheRoot) && isOwnPrivateFolder(cache))
        return cache;
#else
    Q_UNUSED(name);
#endif
    return {};
}

// True when the process at the other end of `socket` runs as this user. Where
// the system cannot say (Windows' pipes are limited to the user already),
// true.
bool peerIsThisUser(const QLocalSocket &socket)
{
#if defined(Q_OS_LINUX)
    struct ucred credentials
    {
    };
    socklen_t length = sizeof credentials;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
        && credentials.uid == ::geteuid();
#elif defined(Q_OS_UNIX)
    uid_t user = 0;
    gid_t group = 0;
    return ::getpeereid(int(socket.socketDescriptor()), &user, &group) == 0 && user == ::geteuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}

// True when an instance answers at `serverName`.
bool someoneAnswers(const QString &serverName)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    const bool answered = socket.waitForConnected(kConnectTimeoutMs);
    socket.abort();
    return answered;
}

// The lock file beside the socket (a bare name's socket is in the temporary folder).
QString claimLockPath(const QString &serverName)
{
    const QString path = QDir::isAbsolutePath(serverName) ? serverName : QDir::temp().filePath(serverName);
    return path + QStringLiteral(".lock");
}

// The turn of one start, held until the claim is destroyed. It only orders
// starts that run at the same moment, so nothing of it needs to reach the
// disk: on Unix a lock on an open file, which the system drops with the
// process however it ends, so no lock is ever left stale and nothing is
// written or synced; elsewhere Qt's lock file.
class StartClaim
{
public:
    StartClaim(const StartClaim &) = delete;
    StartClaim &operator=(const StartClaim &) = delete;

#ifdef Q_OS_UNIX
    explicit StartClaim(const QString &path)
        : m_fd(
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR))
    {
    }
    ~StartClaim()
    {
        if (m_fd >= 0)
            ::close(m_fd); // drops the lock
    }

    // False when the file cannot be opened (another user's) or the turn does
    // not come within `timeout`.
    bool take(std::chrono::milliseconds timeout)
    {
        if (m_fd < 0)
            return false;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return true;
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
                return false;
            QThread::msleep(10);
        }
    }

private:
    int m_fd;
#else
    explicit StartClaim(const QString &path)
        : m_lock(path)
    {
    }

    bool take(std::chrono::milliseconds timeout)
    {
        return m_lock.tryLock(int(timeout.count()));
    }

private:
    QLockFile m_lock;
#endif
};

} // namespace

AppLinkService::AppLinkService(const QString &instanceKey, QObject *parent)
    : QObject(parent)
    , m_serverName(serverNameFor(instanceKey))
{
}

QString AppLinkService::serverNameFor(const QString &instanceKey)
{
    const QString name = QStringLiteral("merdiva-") + instanceKey;
    const QString folder = privateSocketFolder(name);
    if (!folder.isEmpty())
        return folder + QLatin1Char('/') + name;
#ifdef Q_OS_UNIX
    platformLogError(lcPlatformLink(),
        QStringLiteral("No private folder for the single-instance socket can be made; it takes a name in the "
                       "shared temporary folder, where another user could take it first"));
#endif
    return name;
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
    if (!peerIsThisUser(socket)) {
        // Someone else's socket under our name: our links are not theirs.
        platformLogError(lcPlatformLink(),
            QStringLiteral("The single-instance socket belongs to another user; this start runs on its own"));
        return false;
    }
    socket.write(linkMessage(links));
    socket.flush();
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(kConnectTimeoutMs)) { }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kConnectTimeoutMs);
    return true;
}

bool AppLinkService::listen()
{
    // With an access option the server binds aside and renames its socket
    // into place, over a live one too: a running instance is asked first.
    if (someoneAnswers(m_serverName))
        return false;
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        // A socket left by a crashed instance (nobody answered it just now).
        QLocalServer::removeServer(m_serverName);
        if (!m_server->listen(m_serverName)) {
            m_server.reset();
            return false;
        }
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            if (!peerIsThisUser(*socket)) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        }
    });
    return true;
}

AppLinkService::Start AppLinkService::startOrHandOver(const QStringList &links)
{
    // Without the lock, two starts can both find nobody and both listen.
    StartClaim claim(claimLockPath(m_serverName));
    const bool claimed = claim.take(kClaimTimeout);
    if (!claimed)
        platformLogError(
            lcPlatformLink(), QStringLiteral("The single-instance lock cannot be taken; this start checks without it"));
    if (forwardToRunningInstance(links))
        return Start::HandedOver;
    if (listen())
        return Start::Running;
    // Taken between the two steps by a start that did not wait for the lock.
    if (forwardToRunningInstance(links))
        return Start::HandedOver;
    return Start::Alone;
}

void AppLinkService::readFrom(QLocalSocket *socket)
{
    const LinkMessageRead message = readLinkMessage(*socket);
    switch (message.state) {
    case LinkMessageRead::State::Incomplete:
        return; // wait for the rest of the message
    case LinkMessageRead::State::Refused:
        socket->abort();
        return;
    case LinkMessageRead::State::Complete:
        addLinks(message.links);
        socket->disconnectFromServer();
        return;
    }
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
