/*
 * Registers this program with a push relay over HTTP, fetches and deletes its token, and listens
 * to the relay's event stream for messages. Token requests and the stream first await the shared
 * registration, whose installation id then goes into their Authorization header. Stream bytes pass
 * through the event parser, are turned into messages, checked against the ids already delivered
 * and emitted as a signal. When a stream ends or registration fails while listening is on, a timer
 * starts the next attempt after a growing delay. Coroutines check that the client still exists
 * after each request they wait for.
 */
#include "platform/push_relay_client.h"

#include "core/network/my_http_overrides.h"
#include "core/utils/logger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <memory>

namespace merdiva {

using namespace std::chrono_literals;

namespace {

// Requests other than the stream; the stream itself sends a comment every 15 s,
// so a stream silent for longer is dead.
constexpr int kRequestTimeoutMs = 10'000;
// Three of the 15 s comment intervals, so one or two late comments do not cost the connection.
constexpr int kStreamSilenceLimitMs = 45'000;

// Keeps a missing or non-text value apart from an empty text; toString() alone would give an empty
// string for both.
std::optional<QString> optionalText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace

// Fails only when the bytes are not a JSON object. Missing fields are tolerated: without
// "message_id" the id stays empty, and without "data" the map is empty.
std::optional<PushMessage> PushMessage::fromRelayJson(const QByteArray &json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    PushMessage message;
    message.messageId = object.value(QStringLiteral("message_id")).toString();
    const QJsonValue notification = object.value(QStringLiteral("notification"));
    // The part is set only when the relay sent an object, and its texts are optional one by one:
    // {"title": "Hi"} gives a title and no body.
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
    // Each failure arms the timer for one attempt; a repeating timer would keep firing while that
    // attempt runs.
    m_reconnect.setSingleShot(true);
    connect(&m_reconnect, &QTimer::timeout, this, [this] { fireAndForgetStream(); });
}

PushRelayClient::~PushRelayClient()
{
    stopListening();
}

// Doubles from one second and stops at 30 s: failures 1, 2, 3, 4 and 5 give 1, 2, 4, 8 and 16 s.
// From the sixth on the shift stays at 5, so 32 s is cut to 30 s and the shift cannot overflow.
std::chrono::milliseconds PushRelayClient::reconnectDelay(int failures)
{
    if (failures <= 0)
        return 0ms;
    const int doublings = std::min(failures - 1, 5);
    return std::min<std::chrono::milliseconds>(1000ms * (1 << doublings), 30s);
}

QUrl PushRelayClient::endpoint(const QString &path) const
{
    QUrl url = m_relayUrl;
    QString base = url.path();
    // Avoids a double slash: a relay path of "/push/" and one of "/push" both give "/push/token",
    // and an empty path gives "/token".
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + QLatin1Char('/') + path);
    return url;
}

// Makes concurrent callers share one registration request. Returns true at once when an
// installation id is held; after a failure nothing is remembered, so the next call tries again.
QCoro::Task<bool> PushRelayClient::ensureRegistered()
{
    // A loop, because another waiter may have started a new registration by the time this one
    // resumes after a failed attempt.
    while (m_registering)
        co_await qCoro(this, &PushRelayClient::registrationFinished);
    if (!m_installation.isEmpty())
        co_return true;

    m_registering = true;
    QNetworkRequest request = MyHttpOverrides::request(endpoint(QStringLiteral("installations")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(kRequestTimeoutMs);
    const QPointer<PushRelayClient> self(this);
    std::unique_ptr<QNetworkReply> reply(m_network.post(request, QByteArrayLiteral("{}")));
    co_await qCoro(reply.get()).waitForFinished();
    // Members, m_registering included, must not be touched once the client is gone.
    if (!self)
        co_return false;
    // An empty or malformed body yields an empty object, which then fails the "installation" test
    // below.
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    if (reply->error() == QNetworkReply::NoError && answer.value(QStringLiteral("installation")).isString()) {
        m_installation = answer.value(QStringLiteral("installation")).toString().toUtf8();
        m_subscriptionId = optionalText(answer, QStringLiteral("subscription_id"));
    } else {
        devLog(QStringLiteral("Push relay registration failed: ") + reply->errorString());
    }
    // Cleared before the signal, since waiters resumed by it test this flag again and would
    // otherwise go back to waiting for a signal that has passed.
    m_registering = false;
    Q_EMIT registrationFinished();
    // Tests the id itself, so an empty "installation" text in the answer also counts as a failure.
    co_return !m_installation.isEmpty();
}

// Empty both when registration fails and when the relay registered the program without giving a
// subscription id.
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
    request.setTransferTimeout(kRequestTimeoutMs);
    std::unique_ptr<QNetworkReply> reply(m_network.post(request, QByteArray()));
    co_await qCoro(reply.get()).waitForFinished();
    if (!self)
        co_return std::nullopt;
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    if (reply->error() != QNetworkReply::NoError) {
        devLog(QStringLiteral("Push relay token request failed: ") + reply->errorString());
        co_return std::nullopt;
    }
    // A successful answer without a "token" text also gives nothing.
    co_return optionalText(answer, QStringLiteral("token"));
}

// Registers first if needed, since the request must name the installation. True only when the
// relay accepted the deletion.
QCoro::Task<bool> PushRelayClient::deleteToken()
{
    const QPointer<PushRelayClient> self(this);
    const bool registered = co_await ensureRegistered();
    if (!self || !registered)
        co_return false;
    QNetworkRequest request = MyHttpOverrides::request(endpoint(QStringLiteral("token")));
    request.setRawHeader("Authorization", "Installation " + m_installation);
    request.setTransferTimeout(kRequestTimeoutMs);
    std::unique_ptr<QNetworkReply> reply(m_network.deleteResource(request));
    co_await qCoro(reply.get()).waitForFinished();
    if (!self)
        co_return false;
    if (reply->error() != QNetworkReply::NoError)
        devLog(QStringLiteral("Push relay token deletion failed: ") + reply->errorString());
    co_return reply->error() == QNetworkReply::NoError;
}

void PushRelayClient::startListening()
{
    if (m_listening)
        return;
    m_listening = true;
    // A new listening period starts with the shortest delay, whatever happened in the one before.
    m_failures = 0;
    fireAndForgetStream();
}

// Also run by the destructor, and harmless when nothing is listening. Clearing m_listening makes
// an attempt still waiting for registration end without opening a stream.
void PushRelayClient::stopListening()
{
    m_listening = false;
    m_reconnect.stop();
    if (m_stream) {
        QNetworkReply *stream = m_stream;
        m_stream = nullptr;
        // Disconnected before the abort, because aborting makes the reply emit finished, which
        // would run streamEnded in the middle of this method.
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
    // Checked after the wait, not before: listening may have stopped meanwhile, or a second
    // attempt may already have opened the stream.
    if (!self || !m_listening || m_stream)
        co_return;
    if (!registered) {
        // No stream exists here, so this call only counts the failure and arms the retry timer.
        streamEnded();
        co_return;
    }
    QNetworkRequest request = MyHttpOverrides::request(endpoint(QStringLiteral("events")));
    request.setRawHeader("Authorization", "Installation " + m_installation);
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Cache-Control", "no-cache");
    // Read before the parser is restarted, and left out until an event has carried an id.
    if (!m_parser.lastEventId().empty())
        request.setRawHeader("Last-Event-ID", QByteArray::fromStdString(m_parser.lastEventId()));
    // The timeout counts time without data, not total duration, so a stream that keeps receiving
    // comments can stay open.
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
    // The body of an error answer is not events; it is left unread, and streamEnded deals with the
    // status.
    if (m_stream->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return;
    // The stream counts as open at its first data with status 200, not when the request is sent.
    // Only then do the failures start again from zero, so a relay that keeps refusing is still
    // asked less and less often.
    if (!m_streamOpen) {
        m_failures = 0;
        setStreamOpen(true);
    }
    try {
        for (const StreamEvent &event : m_parser.feed(m_stream->readAll().toStdString()))
            deliver(event);
    } catch (const std::length_error &error) {
        devLog(QStringLiteral("Push relay stream broken: ") + QString::fromUtf8(error.what()));
        // Aborting leads to streamEnded through the finished signal, so a broken stream is retried
        // like a lost one.
        m_stream->abort();
    }
}

// Turns one parsed event into at most one messageReceived. Messages without an id cannot be
// compared and are delivered each time.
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
        m_delivered.push_back(message->messageId);
        // Only the newest kRememberedMessages ids are kept, so the search stays short however long
        // the program runs.
        if (m_delivered.size() > kRememberedMessages)
            m_delivered.pop_front();
    }
    Q_EMIT messageReceived(*message);
}

// Handles the end of a stream and, with m_stream null, a failed registration. The reply is
// released with deleteLater because this runs inside its own finished signal.
void PushRelayClient::streamEnded()
{
    if (m_stream) {
        const int status = m_stream->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 401) {
            // The relay no longer knows this installation (it restarted): register again.
            m_installation.clear();
            m_subscriptionId.reset();
            // The last event id and the delivered ids go with the old installation, so the next
            // stream asks for no resend and new messages are not mistaken for old ones.
            m_parser = EventStreamParser();
            m_delivered.clear();
        }
        m_stream->deleteLater();
        m_stream = nullptr;
    }
    setStreamOpen(false);
    if (!m_listening)
        return;
    // Counted before the delay is taken, so the first failure waits 1 s and not 0.
    ++m_failures;
    m_reconnect.start(reconnectDelay(m_failures));
}

// Emits only on a real change, so callers may set the same state repeatedly. The member is updated
// first, so slots see the new state.
void PushRelayClient::setStreamOpen(bool open)
{
    if (m_streamOpen == open)
        return;
    m_streamOpen = open;
    Q_EMIT streamOpenChanged(open);
}

} // namespace merdiva
