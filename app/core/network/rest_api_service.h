#pragma once

#include "headers_provider.h"
#include "retry_policy.h"

#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>
#include <source_location>
#include <stdexcept>

namespace merdiva {

// A reply of the REST service, whatever its status.
struct RestResponse
{
    int statusCode = 0;
    QString body; // decoded by the reply's charset, else as Latin-1
};

// A request that produced no reply: a connection failure or a time-out (both
// retried), or anything else (certificate, malformed URL, a reply past the
// size cap), which is not. what() describes it for the development log, with
// the address and the transport's own words; message() is what a student is
// told.
class RequestError : public std::runtime_error
{
public:
    enum class Kind {
        Connection,
        Timeout,
        Other,
    };
    // What the student is told beyond the kind.
    enum class Cause {
        OfKind,
        Certificate, // the server's certificate was not trusted
        UnreadableReply, // too large, or compressed in a way that cannot be read
    };

    RequestError(Kind kind, const std::string &description, Cause cause = Cause::OfKind);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool isRetryable() const { return m_kind != Kind::Other; }
    // Short, in the interface language, without the address.
    [[nodiscard]] QString message() const;

private:
    Kind m_kind;
    Cause m_cause;
};

// Query parameters in the order they are sent.
using QueryParameters = QList<std::pair<QString, QString>>;

// All traffic with the REST service: composes the URL, attaches the header
// set, retries connection failures and time-outs, logs each exchange. It
// returns replies of every status; turning them into values or failures is the
// response handler's job.
class RestApiService
{
public:
    // The largest reply body accepted; a longer one fails the request without a
    // retry. Every REST reply of the platform is far smaller (media and PDFs
    // are not REST replies).
    static constexpr qint64 kMaxReplyBytes = qint64 { 8 } * 1024 * 1024;

    // Service origin + "/api/development/".
    [[nodiscard]] static QString baseUrl();

    static QCoro::Task<RestResponse> get(QString path, QueryParameters queryParameters = {},
        std::source_location caller = std::source_location::current());
    // Without a body, the JSON text null is sent.
    static QCoro::Task<RestResponse> post(QString path, std::optional<nlohmann::ordered_json> body = std::nullopt,
        std::source_location caller = std::source_location::current());
    static QCoro::Task<RestResponse> put(
        QString path, nlohmann::ordered_json body, std::source_location caller = std::source_location::current());

    // The registered HeadersProvider's header set.
    [[nodiscard]] static RequestHeaders getHeaders();

    // Writes the exchange log entry, credentials masked.
    static void _logRequest(const nlohmann::ordered_json &body, const RequestHeaders &headers, const QString &method,
        const RestResponse &reply, const QUrl &url, const std::source_location &caller);

    // Form-style encoding (a space becomes "+"), in the given order.
    [[nodiscard]] static QByteArray encodeQuery(const QueryParameters &queryParameters);

    static void setRetryPolicy(RetryPolicy policy);
    [[nodiscard]] static const RetryPolicy &retryPolicy();

    // Requests whose coroutine has not ended yet (waiting for a slot, a reply
    // or a retry).
    [[nodiscard]] static int pendingRequests();
};

} // namespace merdiva
