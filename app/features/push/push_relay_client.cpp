/*
 * Talks to the push relay over HTTP: it registers an installation, uses the resulting credential
 * for token requests, and holds an event stream open. Every request first passes through
 * ensureRegistered, which lets concurrent callers share one registration. The stream runs in a
 * cycle: connectStream opens it, readStream parses and delivers events, and streamEnded schedules
 * the next connection with a growing delay until stopListening. Coroutines hold a QPointer to the
 * client and check it after each wait, because the client may be destroyed meanwhile.
 */
#include "features/push/push_relay_client.h"

#include "core/network/my_http_overrides.h"
#include "core/network/reply_wait.h"
#include "core/utils/logger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace merdiva {

using namespace std::chrono_literals;

namespace {

// Requests other than the stream; the stream itself sends a comment every 15 s,
// so a stream silent for longer is dead.
constexpr std::chrono::milliseconds kRequestTimeout = 10s;
// Three missed comments: 3 x 15 s = 45 s.
constexpr int kStreamSilenceLimitMs = 45'000;

std::optional<QString> optionalText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // A missing, null or non-string value gives nothing, while an empty string counts as present.
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

struct RelayReply
{
    bool ok = false;
    QString errorString;
    QByteArray body;
};

// Waits for a request to the relay to end and reads it. The reply belongs to
// the access manager, which may delete it first when the program ends: then
// there is nothing to read.
QCoro::Task<std::optional<RelayReply>> finish(QNetworkReply *sent)
{
    const QPointer<QNetworkReply> reply(sent);
    // Runs on every way out of the coroutine, so the reply is released after a timeout or an
    // exception too, unless the access manager has already deleted it.
    const auto deleteReply = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    const ReplyEnd end = co_await waitForReply(reply, kRequestTimeout);
    if (end == ReplyEnd::Gone)
        co_return std::nullopt;
    if (end == ReplyEnd::TimedOut) {
        // Stops the transfer, which would otherwise go on after the caller has been told that it
        // failed.
        reply->abort();
        co_return RelayReply { false, QStringLiteral("no reply within %1 s").arg(kRequestTimeout.count() / 1000), {} };
    }
    // An aborted reply is closed; reading it would only complain.
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    // HTTP error statuses such as 404 also set an error on the reply, so ok is false for them and
    // callers need not look at the status.
    co_return RelayReply { reply->error() == QNetworkReply::NoError, reply->errorString(), body };
}

QString failureOf(const std::optional<RelayReply> &reply)
{
    return reply ? reply->errorString : QStringLiteral("the HTTP client has shut down");
}

} // namespace

std::optional<PushMessage> PushMessage::fromRelayJson(const QByteArray &json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Broken JSON and valid JSON that is not an object, such as [], are both refused.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    PushMessage message;
    // A missing or non-string id becomes an empty one, and deliver passes such messages on without
    // a duplicate check.
    message.messageId = object.value(QStringLiteral("message_id")).toString();
    const QJsonValue notification = object.value(QStringLiteral("notification"));
    // An empty object still makes a notification part, with both texts missing; only a value that
    // is no object leaves the message without one.
    if (notification.isObject()) {
        const QJsonObject part = notification.toObject();
        message.notification = PushNotificationPart { optionalText(part, QStringLiteral("title")),
            optionalText(part, QStringLiteral("body")) };
    }
    message.data = object.value(QStringLiteral("data")).toObject().toVariantMap();
    return message;
}

PushRelayClient::PushRelayClient(QUrl relayUrl, QNetworkAccessManager &network, QObject *parent)
    : QObject(parent)
    , m_relayUrl(std::move(relayUrl))
    , m_network(network)
{
    m_reconnect.setSingleShot(true);
    connect(&m_reconnect, &QTimer::timeout, this, [this] { fireAndForgetStream(); });
}

PushRelayClient::~PushRelayClient()
{
    // The stream reply belongs to the access manager, so it has to be aborted and detached here or
    // it would outlive this client.
    stopListening();
}

std::chrono::milliseconds PushRelayClient::reconnectDelay(int failures)
{
    if (failures <= 0)
        return 0ms;
    // Limits the shift as well as the wait. Failures 1 to 5 give 1, 2, 4, 8 and 16 s; from the
    // sixth on the shift yields 32 s, which the next line cuts to 30 s. However long an outage
    // lasts, the shift cannot overflow.
    const int doublings = std::min(failures - 1, 5);
    return std::min<std::chrono::milliseconds>(1000ms * (1 << doublings), 30s);
}

QUrl PushRelayClient::endpoint(const QString &path) const
{
    QUrl url = m_relayUrl;
    QString base = url.path();
    // Base paths "/push" and "/push/" both lead to "/push/token" for the path "token", without a
    // double slash.
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + QLatin1Char('/') + path);
    return url;
}

QCoro::Task<bool> PushRelayClient::ensureRegistered()
{
    // A stored credential is the mark of being registered; streamEnded clears it to force a new
    // registration.
    if (!m_installation.isEmpty())
        co_return true;
    const QPointer<PushRelayClient> self(this);
    if (m_registering) {
        // The registration under way answers for this call too. Each waiter
        // trying again after a failure would only send the same request once
        // more, and at the program's end, after the relay's requests were
        // aborted, start new ones that nothing waits for.
        co_await qCoro(this, &PushRelayClient::registrationFinished);
        // The pointer is tested first, since members may be read only while the client still
        // exists.
        co_return self && !m_installation.isEmpty();
    }

    // Set before the first suspension, so a call that comes in while the request is out joins the
    // wait above and does not register a second installation.
    m_registering = true;
    QNetworkRequest request = MyHttpOverrides::request(endpoint(QStringLiteral("installations")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const std::optional<RelayReply> reply = co_await finish(m_network.post(request, QByteArrayLiteral("{}")));
    if (!self)
        co_return false;
    // A body that is not a JSON object turns into an empty object and so falls into the failure
    // branch.
    const QJsonObject answer = reply ? QJsonDocument::fromJson(reply->body).object() : QJsonObject();
    if (reply && reply->ok && answer.value(QStringLiteral("installation")).isString()) {
        m_installation = answer.value(QStringLiteral("installation")).toString().toUtf8();
        m_subscriptionId = optionalText(answer, QStringLiteral("subscription_id"));
    } else {
        devLog(QStringLiteral("Push relay registration failed: ") + failureOf(reply));
    }
    // Cleared before the signal, so a waiter that resumes from it sees the registration as
    // finished and can start a new one if needed.
    m_registering = false;
    Q_EMIT registrationFinished();
    co_return !m_installation.isEmpty();
}

QCoro::Task<std::optional<QString>> PushRelayClient::subscriptionId()
{
    const QPointer<PushRelayClient> self(this);
    const bool registered = co_await ensureRegistered();
    if (!self || !registered)
        co_return std::nullopt;
    // A copy made here: GCC 12 moves from a member named in co_return.
    const std::optional<QString> id = m_subscriptionId;
    co_return id;
}

QCoro::Task<std::optional<QString>> PushRelayClient::newToken()
{
    // The client may go (the program ends) while a request is out; nothing of it is touched then.
    const QPointer<PushRelayClient> self(this);
    const bool registered = co_await ensureRegistered();
    if (!self || !registered)
        co_return std::nullopt;
    QNetworkRequest request = MyHttpOverrides::request(endpoint(QStringLiteral("token")));
    request.setRawHeader("Authorization", "Installation " + m_installation);
    const std::optional<RelayReply> reply = co_await finish(m_network.post(request, QByteArray()));
    if (!self)
        co_return std::nullopt;
    if (!reply || !reply->ok) {
        devLog(QStringLiteral("Push relay token request failed: ") + failureOf(reply));
        co_return std::nullopt;
    }
    // A successful reply without a text under "token" also gives nothing.
    co_return optionalText(QJsonDocument::fromJson(reply->body).object(), QStringLiteral("token"));
}

QCoro::Task<bool> PushRelayClient::deleteToken()
{
    const QPointer<PushRelayClient> self(this);
    const bool registered = co_await ensureRegistered();
    if (!self || !registered)
        co_return false;
    QNetworkRequest request = MyHttpOverrides::request(endpoint(QStringLiteral("token")));
    request.setRawHeader("Authorization", "Installation " + m_installation);
    const std::optional<RelayReply> reply = co_await finish(m_network.deleteResource(request));
    if (!self)
        co_return false;
    if (!reply || !reply->ok) {
        devLog(QStringLiteral("Push relay token deletion failed: ") + failureOf(reply));
        co_return false;
    }
    co_return true;
}

void PushRelayClient::setReconnectWait(Wait wait)
{
    m_reconnectWait = std::move(wait);
}

void PushRelayClient::startListening()
{
    // A repeated call leaves the running stream, its round and its failure count alone.
    if (m_listening)
        return;
    m_listening = true;
    ++m_listeningRound;
    m_failures = 0;
    fireAndForgetStream();
}

void PushRelayClient::stopListening()
{
    // Switched off before the abort, so whatever runs during the teardown already sees that
    // listening has ended and does not reconnect.
    m_listening = false;
    ++m_listeningRound;
    m_reconnect.stop();
    if (m_stream) {
        QNetworkReply *stream = m_stream;
        m_stream = nullptr;
        // Must come before abort(), which emits finished and would otherwise run streamEnded in
        // the middle of the stop.
        stream->disconnect(this);
        stream->abort();
        stream->deleteLater();
    }
    setStreamOpen(false);
}

void PushRelayClient::fireAndForgetStream()
{
    // Kept alive by QCoro until it finishes; it ends at once when listening stopped.
    QCoro::connect(connectStream(), this, [] {});
}

QCoro::Task<> PushRelayClient::connectStream()
{
    const QPointer<PushRelayClient> self(this);
    const bool registered = co_await ensureRegistered();
    // Registration may have taken a while: the client can be gone, listening stopped, or another
    // call may have opened the stream first. Going on in the last case would leave two streams
    // feeding one parser.
    if (!self || !m_listening || m_stream)
        co_return;
    // Counts as a failed connection: streamEnded runs without a stream and schedules the next try.
    if (!registered) {
        streamEnded();
        co_return;
    }
    QNetworkRequest request = MyHttpOverrides::request(endpoint(QStringLiteral("events")));
    request.setRawHeader("Authorization", "Installation " + m_installation);
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Cache-Control", "no-cache");
    // Asks the relay to resume after the last event seen; a first connection has no id and sends
    // no header.
    if (!m_parser.lastEventId().empty())
        request.setRawHeader("Last-Event-ID", QByteArray::fromStdString(m_parser.lastEventId()));
    // Aborts the request when no data arrives for that long. The reply then finishes, and
    // streamEnded reconnects.
    request.setTransferTimeout(kStreamSilenceLimitMs);
    m_parser.restart();
    m_stream = m_network.get(request);
    connect(m_stream, &QNetworkReply::readyRead, this, &PushRelayClient::readStream);
    connect(m_stream, &QNetworkReply::finished, this, &PushRelayClient::streamEnded);
}

void PushRelayClient::readStream()
{
    if (!m_stream)
        return;
    // The body of a refused request is not parsed; streamEnded looks at the status when the reply
    // finishes.
    if (m_stream->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return;
    if (!m_streamOpen) {
        // Reset only once a stream with status 200 delivers data, so refused connections keep
        // lengthening the delay while a working stream that drops is retried after 1 s.
        m_failures = 0;
        setStreamOpen(true);
    }
    try {
        for (const StreamEvent &event : m_parser.feed(m_stream->readAll().toStdString()))
            deliver(event);
    } catch (const std::length_error &error) {
        devLog(QStringLiteral("Push relay stream broken: ") + QString::fromUtf8(error.what()));
        // The abort finishes the reply, so a stream the parser cannot digest takes the same
        // reconnection path as one that dropped.
        m_stream->abort();
    }
}

void PushRelayClient::deliver(const StreamEvent &event)
{
    if (event.type != "message")
        return;
    auto message = PushMessage::fromRelayJson(QByteArray::fromStdString(event.data));
    if (!message) {
        devLog(QStringLiteral("Push relay sent an event that is not a message"));
        return;
    }
    // The relay resends what follows Last-Event-ID; a message already delivered is dropped.
    if (!message->messageId.isEmpty()) {
        if (std::find(m_delivered.begin(), m_delivered.end(), message->messageId) != m_delivered.end())
            return;
        // Recorded before the signal goes out. The 257th id pushes out the oldest, which keeps the
        // search above short.
        m_delivered.push_back(message->messageId);
        if (m_delivered.size() > kRememberedMessages)
            m_delivered.pop_front();
    }
    Q_EMIT messageReceived(*message);
}

void PushRelayClient::streamEnded()
{
    // There is no stream when connectStream comes here after a failed registration.
    if (m_stream) {
        const int status = m_stream->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 401) {
            // The relay no longer knows this installation (it restarted): register again.
            m_installation.clear();
            m_subscriptionId.reset();
            // A new parser also forgets the last event id, so the next connection does not ask to
            // resume from the old installation's position.
            m_parser = EventStreamParser();
            m_delivered.clear();
        }
        // Deferred deletion, because this usually runs inside the reply's own finished signal.
        // Clearing the pointer lets connectStream open the next stream.
        m_stream->deleteLater();
        m_stream = nullptr;
    }
    setStreamOpen(false);
    if (!m_listening)
        return;
    ++m_failures;
    const std::chrono::milliseconds delay = reconnectDelay(m_failures);
    if (!m_reconnectWait) {
        // A timer, not a suspended coroutine: stopping or deleting the client
        // cancels it, and no coroutine frame outlives the client.
        m_reconnect.start(delay);
        return;
    }
    QCoro::connect(reconnectAfter(m_reconnectWait, delay), this, [] {});
}

QCoro::Task<> PushRelayClient::reconnectAfter(Wait wait, std::chrono::milliseconds delay)
{
    const QPointer<PushRelayClient> self(this);
    // Each start and stop adds one. If a wait begins in round 1 and a stop and a start follow, the
    // round is 3 when it ends; listening is on again, but the mismatch stops a second connection
    // beside the new start's own.
    const int round = m_listeningRound;
    co_await wait(delay);
    if (!self || !m_listening || round != m_listeningRound)
        co_return;
    fireAndForgetStream();
}

void PushRelayClient::setStreamOpen(bool open)
{
    // Repeated failures while the stream is already closed emit nothing, so listeners hear real
    // changes only.
    if (m_streamOpen == open)
        return;
    m_streamOpen = open;
    Q_EMIT streamOpenChanged(open);
}

} // namespace merdiva
