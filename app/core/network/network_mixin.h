#pragma once

#include "core/errors/failure.h"
#include "core/network/api_response_handler.h"
#include "core/network/rest_api_service.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <vector>

namespace merdiva {

class ConnectivityService;

// How a data source's request is guarded.
struct RequestOptions
{
    // Offline, fail at once instead of going through the retries.
    bool checkConnection = true;
    // The failure that an error on the way becomes, given its description;
    // an UnknownFailure when unset (initialised, so options that leave it out
    // are complete).
    std::function<Failure(const QString &description)> failureOf {};
};

// The one error path of the data sources: the connectivity check before a
// request, and any exception on the way turned into a result, so no data
// source throws to its caller or holds a try/catch of its own.
class NetworkMixin
{
public:
    explicit NetworkMixin(ConnectivityService &connectivity)
        : m_connectivity(connectivity)
    {
    }

    // True when the current list of link kinds does not contain "none".
    [[nodiscard]] QCoro::Task<bool> isConnected() const;

    template<class R> using Work = std::function<QCoro::Task<R>()>;

    // Runs `work`; an exception on the way gives `onError(description)`, for a
    // request that got no reply the text a student is shown (RequestError::message).
    template<class R>
    [[nodiscard]] static QCoro::Task<R> catchingErrors(Work<R> work, std::function<R(const QString &)> onError)
    {
        QString description;
        try {
            co_return co_await work();
        } catch (const RequestError &error) {
            // The student reads a short text in the interface language; the
            // address and the transport's own words are for the developer.
            devLog(QStringLiteral("Request failed: ") + QString::fromUtf8(error.what()));
            description = error.message();
        } catch (const std::exception &error) {
            description = QString::fromUtf8(error.what());
        }
        co_return onError(description);
    }

    // The error handler of a request whose caller sees only `fallback`: one
    // development-log line names the request and the error.
    template<class R>
    [[nodiscard]] static std::function<R(const QString &)> loggedFallback(const char *request, R fallback)
    {
        return [request, fallback = std::move(fallback)](const QString &description) {
            devLog(QString::fromLatin1(request) + QStringLiteral(": ") + description);
            return fallback;
        };
    }

protected:
    [[nodiscard]] ConnectivityService &connectivity() const { return m_connectivity; }

    // `request` after the connectivity check (offline: a NetworkFailure with
    // the no-internet text, nothing sent); an error on the way becomes the
    // failure of `options`. The check runs before the first wait, so a data
    // source that leaves while its request runs is not touched again.
    template<class T>
    [[nodiscard]] QCoro::Task<FailureOr<T>> guarded(Work<FailureOr<T>> request, RequestOptions options = {}) const
    {
        auto failureOf = std::move(options.failureOf);
        Work<FailureOr<T>> checked
            = [this, check = options.checkConnection, request = std::move(request)]() -> QCoro::Task<FailureOr<T>> {
            // Awaited as a statement of its own: GCC 12 loses or leaks the
            // frame of a coroutine that awaits inside a condition.
            bool connected = true;
            if (check)
                connected = co_await isConnected();
            if (!connected)
                co_return NetworkFailure(noInternetConnection());
            co_return co_await request();
        };
        return catchingErrors<FailureOr<T>>(
            std::move(checked), [failureOf = std::move(failureOf)](const QString &description) -> FailureOr<T> {
                if (failureOf)
                    return failureOf(description);
                return UnknownFailure(description);
            });
    }

    // The records at jsonPath of GET path.
    template<class T> [[nodiscard]] QCoro::Task<FailureOr<std::vector<T>>> getList(QString path, QString jsonPath) const
    {
        return guarded<std::vector<T>>([path, jsonPath]() -> QCoro::Task<FailureOr<std::vector<T>>> {
            const RestResponse reply = co_await RestApiService::get(path);
            co_return ApiResponseHandler::handleListResponse<T>(reply, jsonPath);
        });
    }

private:
    ConnectivityService &m_connectivity;
};

} // namespace merdiva
