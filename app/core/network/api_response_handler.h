#pragma once

#include "core/errors/failure.h"
#include "core/utils/logger.h"
#include "records/json_read_rules.h"
#include "records/json_tape.h"
#include "rest_api_service.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace merdiva {

// Reads the platform's reply envelope: maps statuses to failures, reacts to
// the two replies that change the whole application (426 and an ended
// session) and builds the records of a successful reply.
class ApiResponseHandler
{
public:
    using Json = nlohmann::ordered_json;
    template<class T> using FromJson = std::function<T(const Json &)>;

    // T is the record type, or void when the caller expects no value.
    template<class T>
    static FailureOr<T> handleSingleResponse(
        const RestResponse &reply, FromJson<T> fromJson = {}, const QString &jsonPath = {});

    // The records T at jsonPath, read with T::fromTape straight from the
    // reply's text: lists are the large replies, and no decoded document is
    // built for them.
    template<class T>
    static FailureOr<std::vector<T>> handleListResponse(const RestResponse &reply, const QString &jsonPath);

    // The value at a dotted path such as "data.user"; null when a segment
    // meets anything but an object or a missing member.
    [[nodiscard]] static Json _getNestedJsonValue(const Json &body, const QString &jsonPath);
    // The same value where it lies in `body` (nullptr when missing): a reply's
    // records are read in place, since copying a large subtree costs as much
    // as reading it.
    [[nodiscard]] static const Json *nestedValue(const Json &body, const QString &jsonPath);
    [[nodiscard]] static std::optional<TapeValue> nestedValue(const TapeValue &body, const QString &jsonPath);

    // The decoded body; throws JsonReadError when it is not JSON.
    [[nodiscard]] static Json decode(const RestResponse &reply);
    // The same text read into a tape, with the same errors.
    [[nodiscard]] static JsonTape decodeTape(const RestResponse &reply);

private:
    static constexpr const char *kSingleShapeMessage
        = "Expected a Map<String, dynamic> but received something else or null";
    static constexpr const char *kListShapeMessage = "Expected a list but received something else";

    // The failure of a reply outside 200 to 299, with the side effects that
    // belong to it; `single` enables the sign-out.
    [[nodiscard]] static Failure failureOf(int status, const Json &decoded, bool single);
    [[noreturn]] static void recordExpected(const QString &jsonPath);
};

template<class T>
FailureOr<T> ApiResponseHandler::handleSingleResponse(
    const RestResponse &reply, FromJson<T> fromJson, const QString &jsonPath)
{
    const Json decoded = decode(reply);
    logInfo(QString::fromStdString(decoded.dump(-1, ' ', false, Json::error_handler_t::replace)));
    if (reply.statusCode < 200 || reply.statusCode > 299)
        return failureOf(reply.statusCode, decoded, true);

    static const Json null;
    const Json *found = !jsonPath.isEmpty() && decoded.is_object() ? nestedValue(decoded, jsonPath) : &decoded;
    const Json &value = found ? *found : null;
    if constexpr (std::is_void_v<T>) {
        return FailureOr<void>();
    } else {
        if (value.is_object() && fromJson)
            return fromJson(value);
        if (value.is_null())
            recordExpected(jsonPath);
        return ParsingFailure(QString::fromLatin1(kSingleShapeMessage));
    }
}

template<class T>
FailureOr<std::vector<T>> ApiResponseHandler::handleListResponse(const RestResponse &reply, const QString &jsonPath)
{
    if (reply.statusCode < 200 || reply.statusCode > 299)
        return failureOf(reply.statusCode, decode(reply), false);

    const JsonTape tape = decodeTape(reply);
    const TapeValue root = tape.root();
    const std::optional<TapeValue> value = root.is_object() ? nestedValue(root, jsonPath) : root;
    if (!value || !value->is_array())
        return ParsingFailure(QString::fromLatin1(kListShapeMessage));
    std::vector<T> records;
    records.reserve(value->size());
    for (const TapeValue element : *value) {
        if (!element.is_object())
            throw JsonReadError({}, "a list element is " + std::string(kindName(element)) + ", not an object");
        records.push_back(T::fromTape(element));
    }
    return records;
}

} // namespace merdiva
