/*
 * Decodes reply bodies, finds values at dotted paths and turns failed statuses into Failure
 * values. The handler templates send a reply outside 200 to 299 to failureOf and look up the
 * records of a successful one, in a decoded document for single records and on a tape for lists.
 * failureOf also notifies SessionEvents, which it finds through the service registry.
 */
#include "api_response_handler.h"

#include "core/network/session_events.h"
#include "di/service_registry.h"

namespace merdiva {

namespace {

// The first of `names` that is present and not null, as text; a member of
// another kind is an error, as the reply breaks the envelope.
std::optional<QString> textMember(const Json &body, std::initializer_list<const char *> names)
{
    // An array or a bare value has no members, so the caller falls back to its default text.
    if (!body.is_object())
        return std::nullopt;
    for (const char *name : names)
        if (std::optional<std::string> text = readText(body, name))
            return QString::fromStdString(*text);
    return std::nullopt;
}

} // namespace

Json ApiResponseHandler::decode(const RestResponse &reply)
{
    return parseJsonLimited(reply.body.toStdString());
}

JsonTape ApiResponseHandler::decodeTape(const RestResponse &reply)
{
    return JsonTape(reply.body.toStdString(), kMaxJsonDepth);
}

// Returns a copy, in which a missing value and a JSON null look the same; nestedValue tells them
// apart.
Json ApiResponseHandler::_getNestedJsonValue(const Json &body, const QString &jsonPath)
{
    const Json *value = nestedValue(body, jsonPath);
    return value ? *value : Json(nullptr);
}

// The result points into `body` and is valid only as long as that is. An empty path splits into
// one empty segment and would look up a member named "", so handleSingleResponse skips the call
// for it.
const Json *ApiResponseHandler::nestedValue(const Json &body, const QString &jsonPath)
{
    const Json *current = &body;
    for (const QString &segment : jsonPath.split(QLatin1Char('.'))) {
        if (!current->is_object())
            return nullptr;
        const auto found = current->find(segment.toStdString());
        if (found == current->end())
            return nullptr;
        current = &*found;
    }
    return current;
}

std::optional<TapeValue> ApiResponseHandler::nestedValue(const TapeValue &body, const QString &jsonPath)
{
    std::optional<TapeValue> current = body;
    for (const QString &segment : jsonPath.split(QLatin1Char('.'))) {
        if (!current->is_object())
            return std::nullopt;
        current = current->member(segment.toStdString());
        // Tested before the next round, which dereferences `current`.
        if (!current)
            return std::nullopt;
    }
    return current;
}

// Used for a single record that is missing or null; a value of another wrong kind becomes a
// ParsingFailure instead.
void ApiResponseHandler::recordExpected(const QString &jsonPath)
{
    throw JsonReadError({},
        jsonPath.isEmpty() ? std::string("the reply holds no record")
                           : "the reply holds no record at \"" + jsonPath.toStdString() + "\"");
}

Failure ApiResponseHandler::failureOf(int status, const Json &decoded, bool single)
{
    if (status == 426) {
        const QString message = textMember(decoded, { "message" }).value_or(QStringLiteral("App update required"));
        registry().find<SessionEvents>().updateRequired(message);
        return UpgradeRequiredFailure(message);
    }
    if (status >= 400 && status <= 499) {
        const QString message
            = textMember(decoded, { "message", "error" }).value_or(QStringLiteral("Validation error occurred"));
        if (!single)
            return ValidationFailure(message);
        devLog(QStringLiteral("Error Message: ") + message);
        // Only "message" can end the session, not a text taken from "error". The match is
        // case-sensitive and applies to any 4xx status that gets here, not just 401.
        const auto reported = textMember(decoded, { "message" });
        if (reported && reported->contains(QLatin1String("Unauthenticated"))) {
            registry().find<SessionEvents>().sessionEnded();
            return AuthFailure(message);
        }
        return ValidationFailure(message);
    }
    if (status >= 500 && status <= 599)
        return ServerFailure(
            textMember(decoded, { "message", "error" }).value_or(QStringLiteral("Server error occurred")));
    // Statuses below 400 or above 599 end here, for example 304.
    return UnknownFailure(
        textMember(decoded, { "message", "error" }).value_or(QStringLiteral("An unknown error occurred")));
}

} // namespace merdiva
