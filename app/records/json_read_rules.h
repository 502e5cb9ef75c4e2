#pragma once

// The rules by which every record reads its fields from a decoded JSON object
// and writes them back. Records call these and nothing else, so a rule is
// decided in one place. A key that is absent and a key whose value is null
// read the same.

#include <nlohmann/json.hpp>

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

// "a string", "an integer", "a real number", ...: the kind of `value`, for messages.
[[nodiscard]] std::string_view kindName(const Json &value);

// Throws unless `value` is a JSON object; every fromJson starts with it.
void requireObject(const Json &value);

// The value of `key`, or nullptr when it is absent or null.
[[nodiscard]] const Json *memberOrNull(const Json &object, std::string_view key);

// The textual form of any JSON value: a string unchanged, true/false as
// "true"/"false", an integer in decimal, a real with at least one digit after
// the point (4.0 gives "4.0"), an object or array as compact JSON.
[[nodiscard]] std::string textForm(const Json &value);

// A real number as text: shortest form that reads back exactly, at least one
// digit after the point, exponent form below 1e-6 and from 1e21 on.
[[nodiscard]] std::string realText(double value);

// Read rules. Each throws JsonReadError naming `key` when the value is of a kind
// its rule does not accept.

// int: a JSON integer (not 5.0, not 1e2, not "5") within the 64-bit range.
[[nodiscard]] std::optional<std::int64_t> readInt(const Json &object, std::string_view key);
// int, 0
[[nodiscard]] std::int64_t readIntOr0(const Json &object, std::string_view key);
// num to int: any JSON number, truncated toward zero; out of the 64-bit range fails.
[[nodiscard]] std::optional<std::int64_t> readNumToInt(const Json &object, std::string_view key);
// text
[[nodiscard]] std::optional<std::string> readText(const Json &object, std::string_view key);
// text, ""
[[nodiscard]] std::string readTextOrEmpty(const Json &object, std::string_view key);
// bool
[[nodiscard]] std::optional<bool> readBool(const Json &object, std::string_view key);
// bool, false
[[nodiscard]] bool readBoolOrFalse(const Json &object, std::string_view key);
// any: stored exactly as decoded.
[[nodiscard]] std::optional<Json> readAny(const Json &object, std::string_view key);
// Any value converted to its textual form; never fails.
[[nodiscard]] std::optional<std::string> readTextForm(const Json &object, std::string_view key);
// real: the text form (absent or null: "0") parsed as a finite real number.
[[nodiscard]] double readReal(const Json &object, std::string_view key);
// int from text: the text form (absent or null: "0") parsed as an optional sign
// and decimal digits, surrounding white space ignored; anything else gives no
// value and never fails.
[[nodiscard]] std::optional<std::int64_t> readIntFromText(const Json &object, std::string_view key);

// Keys that are checked but not kept: an integer, or a string, or null/absent.
void checkIntOrNull(const Json &object, std::string_view key);
void checkTextOrNull(const Json &object, std::string_view key);

// Runs `read` and, when it throws, reports the error as lying under `key`.
template<class Read> auto readWithin(std::string_view key, Read &&read) -> decltype(read())
{
    try {
        return read();
    } catch (const JsonReadError &error) {
        throw error.within(key);
    }
}

// A JSON array whose every element is an object converted by `convert`, in
// order; one bad element fails the whole list.
template<class Convert>
[[nodiscard]] auto readList(const Json &array, Convert &&convert) -> std::vector<std::decay_t<decltype(convert(array))>>
{
    if (!array.is_array())
        throw JsonReadError({}, std::string("expected an array, got ").append(kindName(array)));
    std::vector<std::decay_t<decltype(convert(array))>> list;
    list.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        try {
            list.push_back(convert(array[i]));
        } catch (const JsonReadError &error) {
            throw error.withinElement(i);
        }
    }
    return list;
}

template<class X> [[nodiscard]] std::vector<X> readList(const Json &array)
{
    return readList(array, [](const Json &element) { return X::fromJson(element); });
}

// object: X
template<class X> [[nodiscard]] std::optional<X> readObject(const Json &object, std::string_view key)
{
    const Json *value = memberOrNull(object, key);
    if (!value)
        return std::nullopt;
    return readWithin(key, [value] { return X::fromJson(*value); });
}

// array: X ("no list" is not the same as an empty list).
template<class X> [[nodiscard]] std::optional<std::vector<X>> readArray(const Json &object, std::string_view key)
{
    const Json *value = memberOrNull(object, key);
    if (!value)
        return std::nullopt;
    return readWithin(key, [value] { return readList<X>(*value); });
}

// One element of a lenient list, with its position in the array.
struct ListElement
{
    std::size_t index;
    const Json *value;
};

// The lenient list: the elements of the array at `key` that are objects, in
// order; every other element is skipped. Absent, null or not an array gives
// none. Never fails.
[[nodiscard]] std::vector<ListElement> lenientListElements(const Json &object, std::string_view key);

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
