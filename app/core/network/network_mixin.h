#pragma once

#include "core/errors/failure.h"
#include "core/network/api_response_handler.h"
#include "core/network/rest_api_service.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <vector>

namespace merdiva {

class ConnectivityService;

// The connectivity check that a data source makes before it sends, so that an
// offline request fails at once instead of going through the retries.
class NetworkMixin
{
public:
    explicit NetworkMixin(ConnectivityService &connectivity)
        : m_connectivity(connectivity)
    {
    }

    // True when the current list of link kinds does not contain "none".
    [[nodiscard]] QCoro::Task<bool> isConnected() const;

protected:
    [[nodiscard]] ConnectivityService &connectivity() const { return m_connectivity; }

    // The records at jsonPath of GET path: offline it fails at once, and a
    // reply the records cannot be read from becomes an unknown failure.
    template<class T>
    [[nodiscard]] QCoro::Task<FailureOr<std::vector<T>>> getList(
        QString path, ApiResponseHandler::FromJson<T> fromJson, QString jsonPath) const
    {
        try {
            if (!co_await isConnected())
                co_return NetworkFailure(noInternetConnection());
            const RestResponse reply = co_await RestApiService::get(path);
            co_return ApiResponseHandler::handleListResponse<T>(reply, fromJson, jsonPath);
        } catch (const std::exception &error) {
            co_return UnknownFailure(QString::fromUtf8(error.what()));
        }
    }

private:
    ConnectivityService &m_connectivity;
};

} // namespace merdiva
