/*
 * Turns the members of a JSON object into typed values, or into errors that say where in the
 * document the bad value sits. Text first goes through a parser that counts open containers. The
 * read functions then fetch a member through memberOrNull, so absent and null take the same path,
 * check its kind, and convert it or throw JsonReadError. An error starts with only the nearest
 * key, and outer callers add their own key or index as it travels up. The looser rules go through
 * textForm, which turns a value into text that is then parsed again. The templates serve both Json
 * and TapeValue because either memberOrNull result can be tested and dereferenced alike.
 */
#include "json_read_rules.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <type_traits>

namespace merdiva {

namespace {

// Error messages reach toasts; a path of hundreds of levels is cut in the middle.
constexpr std::size_t kShownPathLength = 160;

// Builds the what() text. An empty path, as for a fault in the document as a whole, leaves just
// the problem with no colon in front.
std::string describe(const std::string &keyPath, const std::string &problem)
{
    if (keyPath.empty())
        return problem;
    if (keyPath.size() <= kShownPathLength)
        return keyPath + ": " + problem;
    // A path of 200 bytes keeps its first 80 and last 80 around a three-byte ellipsis, so both the
    // outermost keys and the failing key stay visible. Only the message is cut: keyPath() still
    // returns the full path.
    constexpr std::size_t half = kShownPathLength / 2;
    return keyPath.substr(0, half) + "\xE2\x80\xA6" + keyPath.substr(keyPath.size() - half) + ": " + problem;
}

// Names the kind of the value and never its content. An empty key gives an error without a path,
// which the callers further out fill in through within and withinElement.
template<JsonValue V> [[noreturn]] void fail(std::string_view key, std::string_view expected, const V &value)
{
    throw JsonReadError(
        std::string(key), std::string("expected ").append(expected).append(", got ").append(kindName(value)));
}

// Builds the document like nlohmann's own DOM parser, and refuses to go deeper
// than the limit while it reads, before any recursive code sees the value.
class DepthLimitedParser : public nlohmann::detail::json_sax_dom_parser<Json>
{
public:
    DepthLimitedParser(Json &root, std::size_t maxDepth)
        : json_sax_dom_parser(root)
        , m_maxDepth(maxDepth)
    {
    }

    // The four methods here hide those of the base class rather than override them. They take
    // effect because sax_parse is a template that calls the handler through its own static type,
    // so the parser must be passed as a DepthLimitedParser and not as its base.
    bool start_object(std::size_t length)
    {
        // Counted before the base class creates the container, so one that is too deep is never
        // added to the tree.
        enter();
        return json_sax_dom_parser::start_object(length);
    }
    bool start_array(std::size_t length)
    {
        enter();
        return json_sax_dom_parser::start_array(length);
    }
    bool end_object()
    {
        --m_depth;
        return json_sax_dom_parser::end_object();
    }
    bool end_array()
    {
        --m_depth;
        return json_sax_dom_parser::end_array();
    }

private:
    // With a limit of 1, "[" brings the depth to 1 and passes, while "[[" brings it to 2 and
    // throws. A limit of 0 accepts scalars alone.
    void enter()
    {
        if (++m_depth > m_maxDepth)
            throw JsonReadError({}, "JSON nested deeper than " + std::to_string(m_maxDepth) + " levels");
    }

    std::size_t m_maxDepth;
    // The number of objects and arrays open at this point of the text. Each start adds one and
    // each end takes one off, so siblings do not add up: "[[],[]]" reaches 2, not 3.
    std::size_t m_depth = 0;
};

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view space = " \t\n\v\f\r";
    const auto first = text.find_first_not_of(space);
    // Without this check, blank text would go on to substr with npos as its start, which throws.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Accepts text only if the whole of it, apart from surrounding white space, is one finite number.
// "+1.5" gives 1.5; "12abc", "true" and empty text give nothing.
std::optional<double> parseReal(std::string_view text)
{
    text = trimmed(text);
    // from_chars knows only the '-' sign.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        // With the plus removed, "+-1" would otherwise be read as -1.
        if (text.starts_with('-'))
            return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use and still reports success, so the end
    // position has to be compared too. It also accepts "inf" and "nan", which is why the result is
    // tested for being finite.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Reads the sign by hand and the digits as an unsigned number. "-42" gives -42, while "4.0",
// "1e2", "--5" and "+ 5" give nothing, as does a value outside the signed 64-bit range.
std::optional<std::int64_t> parseInteger(std::string_view text)
{
    text = trimmed(text);
    bool negative = false;
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    // Parsed as unsigned so that the most negative value still fits.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    constexpr auto maxPositive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!negative)
        return magnitude <= maxPositive ? std::optional<std::int64_t>(static_cast<std::int64_t>(magnitude))
                                        : std::nullopt;
    if (magnitude > maxPositive + 1)
        return std::nullopt;
    // For "-9223372036854775808" the magnitude is maxPositive + 1, which has no positive signed
    // counterpart to negate, so the minimum is returned directly.
    return magnitude == maxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                        : -static_cast<std::int64_t>(magnitude);
}

// Whether an integer value fits in 64 signed bits, and its value when it
// does (two steps rather than an optional, which the compiler passes through
// memory).
template<JsonValue V> bool fitsInteger(const V &value)
{
    return !value.is_number_unsigned()
        || value.template get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

// Call it only after fitsInteger has returned true, since a larger unsigned value would come out
// negative.
template<JsonValue V> std::int64_t integerValue(const V &value)
{
    return value.is_number_unsigned() ? static_cast<std::int64_t>(value.template get<std::uint64_t>())
                                      : value.template get<std::int64_t>();
}

} // namespace

// The base class is initialised before the members, so describe still sees both strings whole
// before they are moved from.
JsonReadError::JsonReadError(std::string keyPath, std::string problem)
    : std::runtime_error(describe(keyPath, problem))
    , m_keyPath(std::move(keyPath))
    , m_problem(std::move(problem))
{
}

// Returns a new error, because the what() text is fixed at construction and has to be built again
// for the longer path. Under "badges", a path "[2].id" becomes "badges[2].id", while under "badge"
// a path "id" becomes "badge.id". An empty path becomes the key alone, with no trailing dot.
JsonReadError JsonReadError::within(std::string_view key) const
{
    std::string path(key);
    if (!m_keyPath.empty() && m_keyPath.front() != '[')
        path += '.';
    path += m_keyPath;
    return { std::move(path), m_problem };
}

JsonReadError JsonReadError::withinElement(std::size_t index) const
{
    // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about the
    // optimised `"[" + std::to_string(...)`.
    std::string path(1, '[');
    path += std::to_string(index);
    path += ']';
    // An index follows another index directly, as in "[2][0]", while a key needs the dot, as in
    // "[2].id".
    if (!m_keyPath.empty() && m_keyPath.front() != '[')
        path += '.';
    path += m_keyPath;
    return { std::move(path), m_problem };
}

Json parseJsonLimited(std::string_view text, std::size_t maxDepth)
{
    Json root;
    DepthLimitedParser parser(root, maxDepth);
    try {
        // The result can be ignored because the DOM parser throws on a syntax error by default.
        // The depth error is a JsonReadError, not an nlohmann exception, so it passes the catch
        // below unchanged. Text left over after the document counts as a syntax error.
        Json::sax_parse(text, &parser);
    } catch (const nlohmann::json::exception &error) {
        // nlohmann's messages name the byte position, never the content.
        throw JsonReadError({}, std::string("not valid JSON: ") + error.what());
    }
    return root;
}

// Turns only JsonReadError into an empty result; other exceptions, such as a failed allocation,
// still reach the caller. The text "null" gives an optional that holds a JSON null, which differs
// from no result.
std::optional<Json> parseJsonOrNothing(std::string_view text, std::size_t maxDepth)
{
    try {
        return parseJsonLimited(text, maxDepth);
    } catch (const JsonReadError &) {
        return std::nullopt;
    }
}

template<JsonValue V> std::string_view kindName(const V &value)
{
    using value_t = Json::value_t;
    switch (value.type()) {
    case value_t::null:
        return "null";
    case value_t::boolean:
        return "a boolean";
    case value_t::number_integer:
    case value_t::number_unsigned:
        return "an integer";
    case value_t::number_float:
        return "a real number";
    case value_t::string:
        return "a string";
    case value_t::array:
        return "an array";
    case value_t::object:
        return "an object";
    case value_t::binary:
    case value_t::discarded:
        break;
    }
    return "a binary value";
}

template<JsonValue V> void requireObject(const V &value)
{
    // The error carries no key, since the value does not know under which one it lies; readWithin
    // or readList adds that.
    if (!value.is_object())
        fail({}, "an object", value);
}

// The pointer leads into the object itself, so it is valid only while the object lives and is not
// changed. A value that is not an object has no members to find and reads as absent here;
// requireObject is what reports it.
const Json *memberOrNull(const Json &object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

// Returns a small handle in place of a pointer. It reads from the tape's own text and tokens, so
// the tape must outlive it.
std::optional<TapeValue> memberOrNull(const TapeValue &object, std::string_view key)
{
    std::optional<TapeValue> found = object.member(key);
    if (found && found->is_null())
        return std::nullopt;
    return found;
}

std::string realText(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    const double magnitude = std::fabs(value);
    // Zero is kept out of the exponent form, which would otherwise write it as "0e+0".
    const bool exponentForm = magnitude >= 1e21 || (magnitude != 0 && magnitude < 1e-6);
    // Ample for both forms: the fixed form is used only below 1e21 and from 1e-6 up, so it needs a
    // few dozen characters at most. This is why the error code of to_chars goes unchecked.
    char buffer[400];
    const auto result = std::to_chars(
        buffer, buffer + sizeof buffer, value, exponentForm ? std::chars_format::scientific : std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    if (exponentForm) {
        // "1.5e-07" -> "1.5e-7", the usual form of a number's text.
        const auto e = text.find('e');
        // Skips the 'e' and the sign, which to_chars always writes. The loop leaves at least one
        // digit, and an exponent such as "+21" stays as it is.
        std::size_t firstDigit = e + 2;
        while (firstDigit + 1 < text.size() && text[firstDigit] == '0')
            text.erase(firstDigit, 1);
        return text;
    }
    // Keeps a whole real distinguishable from an integer: 4.0 gives "4.0" and negative zero gives
    // "-0.0". parseInteger relies on the point to refuse such text.
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

template<JsonValue V> std::string textForm(const V &value)
{
    using value_t = Json::value_t;
    switch (value.type()) {
    case value_t::string:
        return value.template get<std::string>();
    case value_t::boolean:
        return value.template get<bool>() ? "true" : "false";
    case value_t::number_integer:
        return std::to_string(value.template get<std::int64_t>());
    // Kept apart from the signed case so that values above the signed maximum, such as
    // 18446744073709551615, keep their digits.
    case value_t::number_unsigned:
        return std::to_string(value.template get<std::uint64_t>());
    case value_t::number_float:
        return realText(value.template get<double>());
    default:
        // Covers null, arrays and objects. With the replace handler, invalid UTF-8 inside a string
        // becomes the replacement character, where the default handler would throw.
        return decodedValue(value).dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

template<JsonValue V> std::optional<std::int64_t> readInt(const V &object, std::string_view key)
{
    const auto value = memberOrNull(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number_integer())
        fail(key, "an integer or null", *value);
    // 9223372036854775808 is a JSON integer and passes the kind check, but is one more than the
    // signed maximum and fails here.
    if (!fitsInteger(*value))
        throw JsonReadError(std::string(key), "integer out of the 64-bit range");
    return integerValue(*value);
}

// The default replaces only an absent or null value; one of the wrong kind still throws.
template<JsonValue V> std::int64_t readIntOr0(const V &object, std::string_view key)
{
    return readInt(object, key).value_or(0);
}

template<JsonValue V> std::optional<std::int64_t> readNumToInt(const V &object, std::string_view key)
{
    const auto value = memberOrNull(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        fail(key, "a number or null", *value);
    // Integers do not pass through double, which is exact only up to 2^53: 9007199254740993 would
    // come back as 9007199254740992.
    if (value->is_number_integer()) {
        if (!fitsInteger(*value))
            throw JsonReadError(std::string(key), "number out of the 64-bit integer range");
        return integerValue(*value);
    }
    const double truncated = std::trunc(value->template get<double>());
    // 2^63 is exact as a double; everything in [-2^63, 2^63) converts safely.
    constexpr double limit = 9223372036854775808.0;
    // Negating the whole range makes NaN fail as well, since both comparisons are false for it.
    // Truncation comes first, so -2.7 gives -2.
    if (!(truncated >= -limit && truncated < limit))
        throw JsonReadError(std::string(key), "number out of the 64-bit integer range");
    return static_cast<std::int64_t>(truncated);
}

template<JsonValue V> std::optional<std::string> readText(const V &object, std::string_view key)
{
    const auto value = memberOrNull(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        fail(key, "a string or null", *value);
    // The branch is resolved at compile time because Json has no plainText. A tape string with
    // escapes yields nothing from it and falls through to get, which resolves them.
    if constexpr (std::is_same_v<V, TapeValue>) {
        // Made in place from the document's text: no string is moved.
        if (const auto plain = value->plainText())
            return std::optional<std::string>(std::in_place, *plain);
    }
    return value->template get<std::string>();
}

template<JsonValue V> std::string readTextOrEmpty(const V &object, std::string_view key)
{
    return readText(object, key).value_or(std::string());
}

template<JsonValue V> std::optional<bool> readBool(const V &object, std::string_view key)
{
    const auto value = memberOrNull(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        fail(key, "a boolean or null", *value);
    return value->template get<bool>();
}

template<JsonValue V> bool readBoolOrFalse(const V &object, std::string_view key)
{
    return readBool(object, key).value_or(false);
}

template<JsonValue V> std::optional<Json> readAny(const V &object, std::string_view key)
{
    const auto value = memberOrNull(object, key);
    if (!value)
        return std::nullopt;
    return decodedValue(*value);
}

template<JsonValue V> std::optional<std::string> readTextForm(const V &object, std::string_view key)
{
    const auto value = memberOrNull(object, key);
    if (!value)
        return std::nullopt;
    return textForm(*value);
}

template<JsonValue V> double readReal(const V &object, std::string_view key)
{
    const auto value = memberOrNull(object, key);
    if (!value)
        return 0.0;
    // Going through text lets one rule cover numbers and strings: 5 and "5" both give 5.0. A
    // boolean, array or object has a text form too, but not a numeric one, so it ends in the error
    // below.
    const auto number = parseReal(textForm(*value));
    if (!number)
        throw JsonReadError(std::string(key),
            std::string("expected a real number or its text, got ")
                .append(kindName(*value))
                .append(value->is_string() ? " that is not a number" : ""));
    return *number;
}

template<JsonValue V> std::optional<std::int64_t> readIntFromText(const V &object, std::string_view key)
{
    const auto value = memberOrNull(object, key);
    // An absent or null member gives 0, whereas an unreadable one gives no value, so callers can
    // tell them apart. The real number 4.0 has the text "4.0" and therefore gives no value, while
    // the string " 4 " gives 4.
    return parseInteger(value ? textForm(*value) : std::string("0"));
}

template<JsonValue V> std::vector<ListElement<V>> lenientListElements(const V &object, std::string_view key)
{
    std::vector<ListElement<V>> elements;
    const auto value = memberOrNull(object, key);
    if (!value || !value->is_array())
        return elements;
    std::size_t index = 0;
    for (const auto &element : *value) {
        if (element.is_object()) {
            // For Json the element's address is stored, so the result must not outlive the object
            // or a change to it. For the tape the handle itself is stored.
            if constexpr (std::is_same_v<V, Json>)
                elements.push_back({ index, &element });
            else
                elements.push_back({ index, element });
        }
        // Skipped elements are counted too, so the index is the position in the original array:
        // [{}, 5, {}] yields 0 and 2.
        ++index;
    }
    return elements;
}

template<JsonValue V> void checkIntOrNull(const V &object, std::string_view key)
{
    // Runs the full rule, including the range check, and drops the number; the cast is there
    // because readInt is marked nodiscard.
    static_cast<void>(readInt(object, key));
}

template<JsonValue V> void checkTextOrNull(const V &object, std::string_view key)
{
    // Checks the kind directly instead of calling readText, so no string is built just to be
    // thrown away.
    const auto value = memberOrNull(object, key);
    if (value && !value->is_string())
        fail(key, "a string or null", *value);
}

// Both kinds of value, for every record.
#define MERDIVA_READ_RULES_FOR(V)                                                                                      \
    template std::string_view kindName(const V &);                                                                     \
    template void requireObject(const V &);                                                                            \
    template std::string textForm(const V &);                                                                          \
    template std::optional<std::int64_t> readInt(const V &, std::string_view);                                         \
    template std::int64_t readIntOr0(const V &, std::string_view);                                                     \
    template std::optional<std::int64_t> readNumToInt(const V &, std::string_view);                                    \
    template std::optional<std::string> readText(const V &, std::string_view);                                         \
    template std::string readTextOrEmpty(const V &, std::string_view);                                                 \
    template std::optional<bool> readBool(const V &, std::string_view);                                                \
    template bool readBoolOrFalse(const V &, std::string_view);                                                        \
    template std::optional<Json> readAny(const V &, std::string_view);                                                 \
    template std::optional<std::string> readTextForm(const V &, std::string_view);                                     \
    template double readReal(const V &, std::string_view);                                                             \
    template std::optional<std::int64_t> readIntFromText(const V &, std::string_view);                                 \
    template std::vector<ListElement<V>> lenientListElements(const V &, std::string_view);                             \
    template void checkIntOrNull(const V &, std::string_view);                                                         \
    template void checkTextOrNull(const V &, std::string_view);

// The header only declares these templates, so other source files link against the instantiations
// made here. A new read rule defined in this way needs its own line in the macro, or its callers
// fail to link.
MERDIVA_READ_RULES_FOR(Json)
MERDIVA_READ_RULES_FOR(TapeValue)

} // namespace merdiva
