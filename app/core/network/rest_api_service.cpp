#include "rest_api_service.h"

#include "config/settings.h"
#include "core/errors/failure.h"
#include "core/services/translations.h"
#include "core/utils/logger.h"
#include "core/utils/redaction.h"
#include "di/service_registry.h"
#include "my_http_overrides.h"
#include "reply_body.h"
#include "reply_wait.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QStringDecoder>

#include <coroutine>
#include <deque>
#include <memory>

namespace merdiva {

namespace {

enum class Method {
    Get,
    Post,
    Put,
};

// One request, fixed before its first attempt: every attempt sends the same.
struct Outgoing
{
    Method method = Method::Get;
    QUrl url;
    RequestHeaders headers;
    QByteArray body;
    // The body before encoding, kept as JSON so the log line can redact it; what is sent is
    // `body`.
    nlohmann::ordered_json loggedBody;
    QString label;
    std::source_location caller;
};

// The access manager runs at most six requests per host at once and queues the
// rest; an attempt's deadline must not run while it sits in that queue, so the
// requests wait for a free slot here, before their deadline starts.
class RequestSlots
{
public:
    static constexpr int kSlots = 6;

    // Awaiting this takes a free slot without suspending, or else queues the coroutine. With six
    // attempts running m_free is 0, so a seventh suspends until release() resumes it. Nothing is
    // left to do on resuming, as the slot has been handed over by then.
    struct Acquire
    {
        RequestSlots &pool;
        [[nodiscard]] bool await_ready() const noexcept
        {
            if (pool.m_free == 0)
                return false;
            --pool.m_free;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiting) { pool.m_waiting.push_back(waiting); }
        void await_resume() const noexcept { }
    };

    Acquire acquire() { return Acquire { *this }; }

    // Hands the slot to the next waiting request, on the next turn of the loop
    // so that the releasing attempt finishes first.
    void release()
    {
        if (m_waiting.empty()) {
            ++m_free;
            return;
        }
        // m_free stays as it is, because the slot passes straight to this waiter. A request that
        // arrives before the queued resume still finds 0 free and lines up behind, which keeps the
        // order first come, first served.
        const std::coroutine_handle<> next = m_waiting.front();
        m_waiting.pop_front();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
    }

private:
    int m_free = kSlots;
    std::deque<std::coroutine_handle<>> m_waiting;
};

RequestSlots &requestSlots()
{
    static RequestSlots pool;
    return pool;
}

// Gives a slot back on every way out of an attempt, exceptions included. It takes none itself, so
// it must be created only after acquire() has been awaited; a copy would release the same slot
// twice.
class SlotHold
{
public:
    SlotHold() = default;
    ~SlotHold() { requestSlots().release(); }
    SlotHold(const SlotHold &) = delete;
    SlotHold &operator=(const SlotHold &) = delete;
};

RetryPolicy &currentPolicy()
{
    static RetryPolicy policy;
    return policy;
}

// Separates a broken or unreachable connection from other errors, because run() decides on a retry
// by the kind of the RequestError. A failed TLS handshake, for example, is not listed and becomes
// Kind::Other.
bool isConnectionFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

// The access manager turns many statuses into errors of its own (400 and 418
// into protocol errors, 407 into a proxy error, a 302 without a Location into
// an unknown protocol); those are still the server's replies. A reply failed on
// the way only through the network (codes below 100), the proxy's connection,
// or a protocol broken after the status line, whose body cannot be trusted.
bool failedOnTheWay(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::NoError)
        return false;
    return int(error) < 100
        || (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::ProxyTimeoutError)
        || error == QNetworkReply::UnknownProxyError || error == QNetworkReply::ProtocolFailure;
}

// Qt finishes a reply whose connection closed early as if it were whole: a
// body shorter than its announced length is a broken connection, not a reply.
// `received` counts the bytes on the wire, compressed or not, as the length does.
bool bodyCutShort(const QNetworkReply &reply, int status, qint64 received)
{
    // These statuses carry no body, yet a 304 may still announce the length of the content it
    // stands for.
    if (status == 204 || status == 304)
        return false;
    bool announced = false;
    // Without a usable length `announced` stays false and the body is not judged here. With 1000
    // announced and 600 received, the reply was cut short.
    const qint64 length = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
    return announced && received < length;
}

// Decodes by the charset parameter of the content type: from `application/json; charset="UTF-8"`
// the second part loses its prefix and quotes and selects UTF-8. A missing or unknown charset
// falls back to Latin-1, which has a character for every byte and so cannot fail.
QString decodeBody(const QByteArray &bytes, const QByteArray &contentType)
{
    for (const QByteArray &parameter : contentType.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        if (!trimmed.toLower().startsWith("charset="))
            continue;
        QByteArray charset = trimmed.mid(int(qstrlen("charset="))).trimmed();
        if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
            charset = charset.mid(1, charset.size() - 2);
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
        break;
    }
    return QString::fromLatin1(bytes);
}

// The reply belongs to the manager, which deletes it along with itself if the caller has not done
// so before.
QNetworkReply *send(QNetworkAccessManager &manager, const QNetworkRequest &request, const Outgoing &outgoing)
{
    switch (outgoing.method) {
    case Method::Get:
        return manager.get(request);
    case Method::Post:
        return manager.post(request, outgoing.body);
    case Method::Put:
        return manager.put(request, outgoing.body);
    }
    Q_UNREACHABLE();
}

// The most of a body the access manager holds before it is taken here: past
// it, its HTTP thread stops reading the socket, so the cap bounds the memory
// a body takes while it arrives, however fast the bytes come.
constexpr qint64 kReadBufferBytes = 64 * 1024;

// The body of one reply as it arrives.
struct ArrivingBody
{
    // Unset until takeArrived() first runs, because the Content-Encoding that it is built from is
    // known only once the headers are in.
    std::optional<ReplyBody> body;
    bool announcedTooLarge = false;

    [[nodiscard]] bool tooLarge() const
    {
        return announcedTooLarge || (body && body->state() == ReplyBody::State::TooLarge);
    }
};

// Takes what has arrived of the body. A body past the cap is aborted as it
// arrives, so an endless body cannot grow the process until the deadline.
void takeArrived(ArrivingBody &arriving, QNetworkReply &reply)
{
    if (!arriving.body)
        arriving.body.emplace(reply.rawHeader("Content-Encoding"), RestApiService::kMaxReplyBytes);
    if (arriving.body->feed(reply.readAll()) == ReplyBody::State::TooLarge)
        reply.abort();
}

// The body of a reply that has ended, or why there is none.
QByteArray wholeBody(ReplyBody &body, const QNetworkReply &reply, int status, const std::string &from)
{
    const ReplyBody::State state = body.finish();
    if (bodyCutShort(reply, status, body.received())) {
        throw RequestError(RequestError::Kind::Connection,
            from + " ended after " + std::to_string(body.received()) + " of its "
                + reply.header(QNetworkRequest::ContentLengthHeader).toString().toStdString() + " bytes");
    }
    switch (state) {
    case ReplyBody::State::Whole:
        return body.take();
    case ReplyBody::State::Cut:
        throw RequestError(RequestError::Kind::Connection, from + " ended inside its compressed body");
    case ReplyBody::State::Damaged:
        throw RequestError(
            RequestError::Kind::Other, from + " is not valid gzip", RequestError::Cause::UnreadableReply);
    case ReplyBody::State::Unsupported:
        throw RequestError(RequestError::Kind::Other,
            from + " came compressed as " + reply.rawHeader("Content-Encoding").toStdString()
                + ", which was not asked for",
            RequestError::Cause::UnreadableReply);
    case ReplyBody::State::Reading:
    case ReplyBody::State::TooLarge:
        break;
    }
    Q_UNREACHABLE();
}

const RequestError shutDown(RequestError::Kind::Other, "the HTTP client has shut down");

QCoro::Task<RestResponse> attempt(Outgoing outgoing, std::chrono::milliseconds timeout)
{
    co_await requestSlots().acquire();
    const SlotHold hold;

    auto &overrides = registry().find<MyHttpOverrides>();
    const std::weak_ptr<void> alive = overrides.lifetime();
    QNetworkRequest request = MyHttpOverrides::request(outgoing.url);
    // Naming the encoding turns the access manager's own decoding off; the
    // body is inflated as it arrives (ReplyBody).
    request.setRawHeader("Accept-Encoding", "gzip");
    // A redirect is the service's reply like any other status, handed back
    // with its body (which the access manager drops when it follows one or
    // finds no Location); the token and the API key go nowhere else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : outgoing.headers)
        request.setRawHeader(name, value);
    const QPointer<QNetworkReply> reply = send(overrides.createHttpClient(), request, outgoing);
    reply->setReadBufferSize(kReadBufferBytes);
    const auto deleteReply = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    const auto arriving = std::make_shared<ArrivingBody>();
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
        [arriving, sending = reply.data()] { takeArrived(*arriving, *sending); });
    // A length past the cap is refused before its body arrives.
    QObject::connect(
        reply, &QNetworkReply::downloadProgress, reply, [arriving, sending = reply.data()](qint64, qint64 total) {
            if (arriving->announcedTooLarge || total <= RestApiService::kMaxReplyBytes)
                return;
            arriving->announcedTooLarge = true;
            sending->abort();
        });

    const ReplyEnd end = co_await waitForReply(reply, timeout);
    if (alive.expired() || end == ReplyEnd::Gone)
        throw shutDown;
    const std::string address = outgoing.url.toDisplayString(QUrl::RemoveQuery).toStdString();
    const std::string from = "the reply from " + address;
    if (end == ReplyEnd::TimedOut) {
        // Aborted, so a reply that arrives after the deadline is never seen.
        reply->abort();
        throw RequestError(
            RequestError::Kind::Timeout, "no reply within " + std::to_string(timeout.count()) + " ms from " + address);
    }

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool answered = status.isValid() && !failedOnTheWay(error);
    if (answered)
        takeArrived(*arriving, *reply);
    if (arriving->tooLarge()) {
        throw RequestError(RequestError::Kind::Other,
            from + " is larger than " + std::to_string(RestApiService::kMaxReplyBytes / (1024 * 1024)) + " MB",
            RequestError::Cause::UnreadableReply);
    }
    if (answered) {
        const QByteArray body = wholeBody(*arriving->body, *reply, status.toInt(), from);
        co_return RestResponse { status.toInt(), decodeBody(body, reply->rawHeader("Content-Type")) };
    }
    // Qt's own words do not always name the address; the developer needs both.
    const std::string description = address + ": " + reply->errorString().toStdString();
    if (error == QNetworkReply::TimeoutError || error == QNetworkReply::ProxyTimeoutError)
        throw RequestError(RequestError::Kind::Timeout, description);
    if (isConnectionFailure(error))
        throw RequestError(RequestError::Kind::Connection, description);
    if (error == QNetworkReply::SslHandshakeFailedError)
        throw RequestError(RequestError::Kind::Other, description, RequestError::Cause::Certificate);
    throw RequestError(RequestError::Kind::Other, description);
}

int &pendingCount()
{
    static int count = 0;
    return count;
}

// Counts a request from its first attempt until its coroutine ends.
class PendingRequest
{
public:
    PendingRequest() { ++pendingCount(); }
    ~PendingRequest() { --pendingCount(); }
    PendingRequest(const PendingRequest &) = delete;
    PendingRequest &operator=(const PendingRequest &) = delete;
};

QCoro::Task<RestResponse> run(Outgoing outgoing)
{
    // Held across the wait for a slot and the pauses between attempts, so the count does not drop
    // while a retry is still due.
    const PendingRequest pending;
    // A copy, so that a policy set while this request is suspended applies only to later requests.
    const RetryPolicy policy = currentPolicy();
    for (int attempted = 1;; ++attempted) {
        try {
            RestResponse reply = co_await attempt(outgoing, policy.attemptTimeout);
            RestApiService::_logRequest(
                outgoing.loggedBody, outgoing.headers, outgoing.label, reply, outgoing.url, outgoing.caller);
            co_return reply;
        } catch (const RequestError &error) {
            // With maxAttempts at 3, failures of attempts 1 and 2 lead to another try and the
            // third is rethrown. The first attempt is made whatever the limit.
            if (!error.isRetryable() || attempted >= policy.maxAttempts)
                throw;
        }
        // Outside the handler because C++ forbids co_await inside a catch block. `attempted` is
        // still the number of the attempt that has just failed.
        co_await policy.wait(policy.delayBeforeAttempt(attempted, policy.randomFactor()));
    }
}

// The base ends in a slash, so paths are given without a leading one.
QUrl composeUrl(const QString &path)
{
    return QUrl(RestApiService::baseUrl() + path);
}

Outgoing withJsonBody(Method method, QString label, QUrl url, nlohmann::ordered_json body, std::source_location caller)
{
    RequestHeaders headers = RestApiService::getHeaders();
    for (auto &[name, value] : headers)
        if (name == "Content-Type")
            value = "application/json; charset=utf-8";
    // Encoded before `body` is moved into loggedBody. dump() throws on a string that is not valid
    // UTF-8, and since post() and put() are not coroutines, that exception reaches their caller
    // directly and not through the task.
    QByteArray encoded = QByteArray::fromStdString(body.dump());
    return Outgoing { .method = method,
        .url = std::move(url),
        .headers = std::move(headers),
        .body = std::move(encoded),
        .loggedBody = std::move(body),
        .label = std::move(label),
        .caller = caller };
}

} // namespace

RequestError::RequestError(Kind kind, const std::string &description, Cause cause)
    : std::runtime_error(description)
    , m_kind(kind)
    , m_cause(cause)
{
}

QString RequestError::message() const
{
    switch (m_cause) {
    case Cause::Certificate:
        return translate(QStringLiteral("untrustedCertificate"));
    case Cause::UnreadableReply:
        return translate(QStringLiteral("unreadableReply"));
    case Cause::OfKind:
        break;
    }
    switch (m_kind) {
    case Kind::Connection:
        return translate(QStringLiteral("serverUnreachable"));
    case Kind::Timeout:
        return translate(QStringLiteral("requestTimedOut"));
    case Kind::Other:
        break;
    }
    return unexpectedFailureMessage();
}

QString RestApiService::baseUrl()
{
    return registry().find<Settings>().serviceOrigin + QStringLiteral("/api/development/");
}

RequestHeaders RestApiService::getHeaders()
{
    return registry().find<HeadersProvider>().getHeaders();
}

// Form-encodes the pairs in their given order. Letters, digits and `-._~` stay, a space becomes
// `+`, and other bytes of the UTF-8 text become `%XX`: "a b&é" gives `a+b%26%C3%A9`.
QByteArray RestApiService::encodeQuery(const QueryParameters &queryParameters)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto encode = [](const QString &text, QByteArray &out) {
        for (const char c : text.toUtf8()) {
            // Unsigned, since a plain char may be negative above 0x7F and would then index outside
            // kHex. Byte 0xC3 splits into 12 and 3, giving "C3".
            const auto byte = static_cast<unsigned char>(c);
            if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
                || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
                out += c;
            } else if (byte == ' ') {
                out += '+';
            } else {
                out += '%';
                out += kHex[byte >> 4];
                out += kHex[byte & 0x0F];
            }
        }
    };
    QByteArray query;
    for (const auto &[key, value] : queryParameters) {
        if (!query.isEmpty())
            query += '&';
        encode(key, query);
        query += '=';
        encode(value, query);
    }
    return query;
}

// Not a coroutine itself: the URL and headers are fixed during the call, so a token that changes
// between retries is picked up only by the next request.
QCoro::Task<RestResponse> RestApiService::get(
    QString path, QueryParameters queryParameters, std::source_location caller)
{
    QUrl url = composeUrl(path);
    // setQuery() replaces a query already in the path, so it is called only when there are
    // parameters. Strict mode takes the text as encoded and leaves its percent sequences alone.
    if (!queryParameters.isEmpty())
        url.setQuery(QString::fromLatin1(encodeQuery(queryParameters)), QUrl::StrictMode);
    return run(Outgoing { .method = Method::Get,
        .url = std::move(url),
        .headers = getHeaders(),
        .body = {},
        .loggedBody = nlohmann::ordered_json::array(),
        .label = QStringLiteral("Get"),
        .caller = caller });
}

QCoro::Task<RestResponse> RestApiService::post(
    QString path, std::optional<nlohmann::ordered_json> body, std::source_location caller)
{
    // Without a body the JSON text `null` is sent, not an empty body.
    return run(withJsonBody(Method::Post, QStringLiteral("POST"), composeUrl(path),
        std::move(body).value_or(nlohmann::ordered_json(nullptr)), caller));
}

QCoro::Task<RestResponse> RestApiService::put(QString path, nlohmann::ordered_json body, std::source_location caller)
{
    return run(withJsonBody(Method::Put, QStringLiteral("PUT"), composeUrl(path), std::move(body), caller));
}

void RestApiService::_logRequest(const nlohmann::ordered_json &body, const RequestHeaders &headers,
    const QString &method, const RestResponse &reply, const QUrl &url, const std::source_location &caller)
{
    nlohmann::ordered_json headerObject = nlohmann::ordered_json::object();
    for (const auto &[name, value] : headers)
        headerObject[name.toStdString()] = value.toStdString();
    // Invalid UTF-8 is replaced rather than thrown on: this runs after the reply has arrived, and
    // an exception here would cost the caller a reply that succeeded.
    const auto dump = [](const nlohmann::ordered_json &value) {
        return QString::fromStdString(
            redactedJson(value).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    };
    // Decoding a reply body only to mask it is skipped when the line is not printed.
    if (!linePrinted(lcLog()))
        return;
    const QString origin = QStringLiteral("[%1 (%2:%3)]")
                               .arg(QString::fromUtf8(caller.function_name()), QString::fromUtf8(caller.file_name()))
                               .arg(caller.line());
    logInfo(QStringLiteral("New Http Request \n    caller ") + origin + QStringLiteral("\n    ") + method
        + QStringLiteral(" Request => \U0001F4E4\n     URL: ") + QString::fromUtf8(url.toEncoded())
        + QStringLiteral("\n     Headers: ") + dump(headerObject) + QStringLiteral("\n     Body: ") + dump(body)
        + QStringLiteral("\n     Response Code: ") + QString::number(reply.statusCode)
        + QStringLiteral("\n     Response Body: ") + redactedText(reply.body) + QStringLiteral("\n      "));
}

void RestApiService::setRetryPolicy(RetryPolicy policy)
{
    currentPolicy() = std::move(policy);
}

// Refers to the live policy, so a reference that is kept shows later changes too.
const RetryPolicy &RestApiService::retryPolicy()
{
    return currentPolicy();
}

// Counts requests rather than attempts, including those still queued for a slot.
int RestApiService::pendingRequests()
{
    return pendingCount();
}

} // namespace merdiva
