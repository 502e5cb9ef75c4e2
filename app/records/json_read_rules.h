#pragma once

// The rules by which every record reads its fields from a decoded JSON object
// and writes them back. Records call these and nothing else, so a rule is
// decided in one place. A key that is absent and a key whose value is null
// read the same.

#include "records/json_tape.h"

#include <nlohmann/json.hpp>

#include <concepts>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace merdiva {

using Json = nlohmann::ordered_json;

// A value that breaks its read rule (or text that is not JSON). `keyPath` is
// where the value sits, e.g. "webinar.badges[2].badge.id"; the message names
// that path and the rule.
class JsonReadError : public std::runtime_error
{
public:
    JsonReadError(std::string keyPath, std::string problem);

    [[nodiscard]] const std::string &keyPath() const noexcept { return m_keyPath; }
    [[nodiscard]] const std::string &problem() const noexcept { return m_problem; }

    // The same error as seen from the object that holds `key`, or from the list
    // that holds the element at `index`.
    [[nodiscard]] JsonReadError within(std::string_view key) const;
    [[nodiscard]] JsonReadError withinElement(std::size_t index) const;

private:
    std::string m_keyPath;
    std::string m_problem;
};

// JSON nesting that a reply may hold. Generous enough for the deepest content
// tree that records accept inside its reply envelope; anything deeper is refused
// before it is built, since copying and printing JSON values recurse.
inline constexpr std::size_t kMaxJsonDepth = 1100;

// Parses `text` as one JSON document, refusing one nested deeper than
// `maxDepth` levels (a scalar is level 0, `[]` level 1) while it is read.
// Throws JsonReadError for malformed JSON and for too deep a document.
[[nodiscard]] Json parseJsonLimited(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

// The same parse for a caller that only wants to know: nothing when `text`
// is not JSON or is nested too deeply.
[[nodiscard]] std::optional<Json> parseJsonOrNothing(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

// The rules below read from either kind of value: a decoded document
// (Json) or a value of a JsonTape (TapeValue), with the same results and the
// same errors. Replies are read from the tape; the decoded document serves
// the small replies and the tests.
template<class V>
concept JsonValue = std::same_as<V, Json> || std::same_as<V, TapeValue>;

// "a string", "an integer", "a real number", ...: the kind of `value`, for messages.
template<JsonValue V> [[nodiscard]] std::string_view kindName(const V &value);

// Throws unless `value` is a JSON object; every fromJson starts with it.
template<JsonValue V> void requireObject(const V &value);

// The value of `key`, or nothing when it is absent or null.
[[nodiscard]] const Json *memberOrNull(const Json &object, std::string_view key);
[[nodiscard]] std::optional<TapeValue> memberOrNull(const TapeValue &object, std::string_view key);

// What memberOrNull gives for a value of kind V.
template<JsonValue V> using MemberOf = decltype(memberOrNull(std::declval<const V &>(), std::string_view()));

// The textual form of any JSON value: a string unchanged, true/false as
// "true"/"false", an integer in decimal, a real with at least one digit after
// the point (4.0 gives "4.0"), an object or array as compact JSON.
template<JsonValue V> [[nodiscard]] std::string textForm(const V &value);

// A real number as text: shortest form that reads back exactly, at least one
// digit after the point, exponent form below 1e-6 and from 1e21 on.
[[nodiscard]] std::string realText(double value);

// The value as it was decoded.
[[nodiscard]] inline const Json &decodedValue(const Json &value)
{
    return value;
}
[[nodiscard]] inline Json decodedValue(const TapeValue &value)
{
    return value.toJson();
}

// Read rules. Each throws JsonReadError naming `key` when the value is of a kind
// its rule does not accept.

// int: a JSON integer (not 5.0, not 1e2, not "5") within the 64-bit range.
template<JsonValue V> [[nodiscard]] std::optional<std::int64_t> readInt(const V &object, std::string_view key);
// int, 0
template<JsonValue V> [[nodiscard]] std::int64_t readIntOr0(const V &object, std::string_view key);
// num to int: any JSON number, truncated toward zero; out of the 64-bit range fails.
template<JsonValue V> [[nodiscard]] std::optional<std::int64_t> readNumToInt(const V &object, std::string_view key);
// text
template<JsonValue V> [[nodiscard]] std::optional<std::string> readText(const V &object, std::string_view key);
// text, ""
template<JsonValue V> [[nodiscard]] std::string readTextOrEmpty(const V &object, std::string_view key);
// bool
template<JsonValue V> [[nodiscard]] std::optional<bool> readBool(const V &object, std::string_view key);
// bool, false
template<JsonValue V> [[nodiscard]] bool readBoolOrFalse(const V &object, std::string_view key);
// any: stored exactly as decoded.
template<JsonValue V> [[nodiscard]] std::optional<Json> readAny(const V &object, std::string_view key);
// Any value converted to its textual form; never fails.
template<JsonValue V> [[nodiscard]] std::optional<std::string> readTextForm(const V &object, std::string_view key);
// real: the text form (absent or null: "0") parsed as a finite real number.
template<JsonValue V> [[nodiscard]] double readReal(const V &object, std::string_view key);
// int from text: the text form (absent or null: "0") parsed as an optional sign
// and decimal digits, surrounding white space ignored; anything else gives no
// value and never fails.
template<JsonValue V> [[nodiscard]] std::optional<std::int64_t> readIntFromText(const V &object, std::string_view key);

// Keys that are checked but not kept: an integer, or a string, or null/absent.
template<JsonValue V> void checkIntOrNull(const V &object, std::string_view key);
template<JsonValue V> void checkTextOrNull(const V &object, std::string_view key);

// Runs `read` and, when it throws, reports the error as lying under `key`.
template<class Read> auto readWithin(std::string_view key, Read &&read) -> decltype(read())
{
    try {
        return read();
    } catch (const JsonReadError &error) {
        throw error.within(key);
    }
}

// The record X read from a value: fromJson from a decoded document, fromTape
// from a tape.
template<class X> [[nodiscard]] X readRecord(const Json &value)
{
    return X::fromJson(value);
}
template<class X> [[nodiscard]] X readRecord(const TapeValue &value)
{
    return X::fromTape(value);
}

// A JSON array whose every element is an object converted by `convert`, in
// order; one bad element fails the whole list.
template<JsonValue V, class Convert>
[[nodiscard]] auto readList(const V &array, Convert &&convert) -> std::vector<std::decay_t<decltype(convert(array))>>
{
    if (!array.is_array())
        throw JsonReadError({}, std::string("expected an array, got ").append(kindName(array)));
    std::vector<std::decay_t<decltype(convert(array))>> list;
    list.reserve(array.size());
    std::size_t index = 0;
    for (const auto &element : array) {
        try {
            list.push_back(convert(element));
        } catch (const JsonReadError &error) {
            throw error.withinElement(index);
        }
        ++index;
    }
    return list;
}

template<class X, JsonValue V> [[nodiscard]] std::vector<X> readList(const V &array)
{
    return readList(array, [](const V &element) { return readRecord<X>(element); });
}

// object: X
template<class X, JsonValue V> [[nodiscard]] std::optional<X> readObject(const V &object, std::string_view key)
{
    const auto value = memberOrNull(object, key);
    if (!value)
        return std::nullopt;
    return readWithin(key, [&value] { return readRecord<X>(*value); });
}

// array: X ("no list" is not the same as an empty list).
template<class X, JsonValue V>
[[nodiscard]] std::optional<std::vector<X>> readArray(const V &object, std::string_view key)
{
    const auto value = memberOrNull(object, key);
    if (!value)
        return std::nullopt;
    return readWithin(key, [&value] { return readList<X>(*value); });
}

// One element of a lenient list, with its position in the array.
template<JsonValue V> struct ListElement
{
    std::size_t index;
    MemberOf<V> value;
};

// The lenient list: the elements of the array at `key` that are objects, in
// order; every other element is skipped. Absent, null or not an array gives
// none. Never fails.
template<JsonValue V>
[[nodiscard]] std::vector<ListElement<V>> lenientListElements(const V &object, std::string_view key);

// Write rules: "always" writes the key with the value or null, "if set" writes
// it only when the nested record or list exists, "never" leaves it out.

inline Json toJsonValue(std::int64_t value)
{
    return value;
}
inline Json toJsonValue(double value)
{
    return value;
}
inline Json toJsonValue(bool value)
{
    return value;
}
inline Json toJsonValue(const std::string &value)
{
    return value;
}
inline Json toJsonValue(const Json &value)
{
    return value;
}

template<class X>
requires requires(const X &record)
{
    record.toJson();
}
Json toJsonValue(const X &record)
{
    return record.toJson();
}

template<class X> Json toJsonValue(const std::vector<X> &list)
{
    Json array = Json::array();
    for (const X &element : list)
        array.push_back(toJsonValue(element));
    return array;
}

template<class X> Json toJsonValue(const std::optional<X> &value)
{
    return value ? toJsonValue(*value) : Json(nullptr);
}

template<class X> void writeAlways(Json &out, std::string_view key, const X &value)
{
    out[std::string(key)] = toJsonValue(value);
}

template<class X> void writeIfSet(Json &out, std::string_view key, const std::optional<X> &value)
{
    if (value)
        out[std::string(key)] = toJsonValue(*value);
}

} // namespace merdiva
