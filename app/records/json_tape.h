#pragma once

// A JSON document read into one flat array of tokens, for reading records
// straight from a reply's text: no tree of values is built, strings stay in
// the text until a record takes them, and a value is skipped in one step. It
// accepts exactly the documents that nlohmann's parser accepts, under the same
// depth limit, and reads numbers into the same kinds (unsigned, integer, real).

#include <nlohmann/json.hpp>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merdiva {

class TapeValue;

class JsonTape
{
public:
    // Reads `text` as one JSON document nested at most `maxDepth` levels deep.
    // Throws what parseJsonLimited throws for the same text when it is not
    // JSON or is nested too deeply, so that both give the same message.
    JsonTape(std::string text, std::size_t maxDepth);

    JsonTape(const JsonTape &) = delete;
    JsonTape &operator=(const JsonTape &) = delete;

    [[nodiscard]] TapeValue root() const;

private:
    friend class TapeValue;

    // Up to the first eight bytes of `text`, the first in the lowest byte: the
    // quick test of a key. Built in registers, since a short copy to memory
    // read back as one word stalls the processor.
    [[nodiscard]] static std::uint64_t prefixOf(const char *text, std::size_t length)
    {
        std::uint64_t prefix = 0;
        if (length >= 8 && std::endian::native == std::endian::little) {
            std::memcpy(&prefix, text, 8);
            return prefix;
        }
        for (std::size_t i = 0; i < length && i < 8; ++i)
            prefix |= std::uint64_t(static_cast<unsigned char>(text[i])) << (8 * i);
        return prefix;
    }
    // The same for a text inside the document, whose eight bytes from `text`
    // may be read even when the text is shorter.
    [[nodiscard]] static std::uint64_t prefixInText(const char *text, std::size_t length);

    // The hash of a key by its first bytes and its length; its top six bits
    // pick the key's bit in its object's key set.
    [[nodiscard]] static std::uint64_t keyHash(std::uint64_t prefix, std::size_t length)
    {
        return (prefix ^ length) * 0x9E3779B97F4A7C15ULL;
    }
    [[nodiscard]] static std::uint64_t keySetBit(std::uint64_t hash) { return std::uint64_t(1) << (hash >> 58); }

    enum class Kind : std::uint8_t { Null, False, True, Unsigned, Integer, Real, Text, EscapedText, Object, Array };

    // An object whose keys may repeat (or are escaped, so that two of them
    // may read the same): its members are searched to the end for the last.
    static constexpr std::uint8_t kKeysMayRepeat = 1;

    struct Token
    {
        Kind kind = Kind::Null;
        std::uint8_t flags = 0; // object: kKeysMayRepeat
        // Text: its length in the document; object and array: the members or elements.
        std::uint32_t count = 0;
        // Text: where it starts; object and array: the byte after their end.
        std::uint32_t offset = 0;
        // Object and array: where they start; a member's key: the index of the
        // next member's key (or of the end of the object), so that a search
        // goes from key to key.
        std::uint32_t start = 0;
        struct Container
        {
            // The index of the token after the last one of the object or array.
            std::uint32_t end;
            // An object: the index of its key set in m_keySets.
            std::uint32_t keySet;
        };
        // Number: its value; text: its first bytes (a quick key test).
        union {
            std::uint64_t unsignedValue = 0;
            std::int64_t integerValue;
            double realValue;
            std::uint64_t prefix;
            Container container;
        };
    };

    // The index of the token after the value at `index`.
    [[nodiscard]] std::uint32_t after(std::uint32_t index) const
    {
        const Token &token = m_tokens[index];
        return token.kind == Kind::Object || token.kind == Kind::Array ? token.container.end : index + 1;
    }

    [[nodiscard]] bool tokenize(std::size_t maxDepth);

    std::string m_text;
    std::vector<Token> m_tokens;
    // For each object, a bit for each of its keys' hashes: most keys that a
    // record asks for and the object lacks are answered without a search.
    std::vector<std::uint64_t> m_keySets;
};

// One value of a JsonTape, with the part of nlohmann's interface that the read
// rules use. Valid while its tape lives.
class TapeValue
{
public:
    using value_t = nlohmann::json::value_t;

    [[nodiscard]] value_t type() const;
    [[nodiscard]] bool is_null() const { return kind() == JsonTape::Kind::Null; }
    [[nodiscard]] bool is_boolean() const { return kind() == JsonTape::Kind::True || kind() == JsonTape::Kind::False; }
    [[nodiscard]] bool is_number_unsigned() const { return kind() == JsonTape::Kind::Unsigned; }
    [[nodiscard]] bool is_number_integer() const
    {
        return kind() == JsonTape::Kind::Unsigned || kind() == JsonTape::Kind::Integer;
    }
    [[nodiscard]] bool is_number_float() const { return kind() == JsonTape::Kind::Real; }
    [[nodiscard]] bool is_number() const { return is_number_integer() || is_number_float(); }
    [[nodiscard]] bool is_string() const
    {
        return kind() == JsonTape::Kind::Text || kind() == JsonTape::Kind::EscapedText;
    }
    [[nodiscard]] bool is_object() const { return kind() == JsonTape::Kind::Object; }
    [[nodiscard]] bool is_array() const { return kind() == JsonTape::Kind::Array; }

    // The value as T (bool, std::int64_t, std::uint64_t, double or std::string),
    // converted as nlohmann's get<T>() converts a value of that kind; the
    // caller has checked the kind.
    template<class T> [[nodiscard]] T get() const;

    // A string's text as the document holds it, when it has no escapes.
    [[nodiscard]] std::optional<std::string_view> plainText() const;

    // The members of an object, the elements of an array.
    [[nodiscard]] std::size_t size() const { return token().count; }

    // The value of `key` in an object, null included; with the same key more
    // than once, the last one (as nlohmann keeps it). Asked of any other
    // value, throws std::logic_error: the caller checks the kind first.
    [[nodiscard]] std::optional<TapeValue> member(std::string_view key) const;

    // The value as nlohmann's parser would have decoded it.
    [[nodiscard]] nlohmann::ordered_json toJson() const;

    // The elements of an array, in order.
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TapeValue;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TapeValue;

        Iterator() = default;
        Iterator(const JsonTape *tape, std::uint32_t index)
            : m_tape(tape)
            , m_index(index)
        {
        }
        TapeValue operator*() const { return { m_tape, m_index }; }
        Iterator &operator++()
        {
            m_index = m_tape->after(m_index);
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator &a, const Iterator &b) { return a.m_index == b.m_index; }

    private:
        const JsonTape *m_tape = nullptr;
        std::uint32_t m_index = 0;
    };
    [[nodiscard]] Iterator begin() const { return { m_tape, m_index + 1 }; }
    [[nodiscard]] Iterator end() const { return { m_tape, token().container.end }; }

private:
    friend class JsonTape;

    TapeValue(const JsonTape *tape, std::uint32_t index)
        : m_tape(tape)
        , m_index(index)
    {
    }

    [[nodiscard]] const JsonTape::Token &token() const { return m_tape->m_tokens[m_index]; }
    [[nodiscard]] JsonTape::Kind kind() const { return token().kind; }
    [[nodiscard]] std::string text() const;

    // The index of the value of `key` (the last one when keys may repeat), or
    // 0 when the object has no such key.
    [[nodiscard]] std::uint32_t memberIndex(std::string_view key) const;

    const JsonTape *m_tape;
    std::uint32_t m_index;
    // Where the next search of this object's keys starts: after the key found
    // last, since records read their keys in about the order they are written.
    mutable std::uint32_t m_nextKey = 0;
};

// Inline, around a search that answers with an index: records ask for a key
// at every field they read, and an index comes back in a register.
inline std::optional<TapeValue> TapeValue::member(std::string_view key) const
{
    const std::uint32_t index = memberIndex(key);
    if (index == 0)
        return std::nullopt;
    return TapeValue(m_tape, index);
}

template<> bool TapeValue::get<bool>() const;
template<> std::int64_t TapeValue::get<std::int64_t>() const;
template<> std::uint64_t TapeValue::get<std::uint64_t>() const;
template<> double TapeValue::get<double>() const;
template<> std::string TapeValue::get<std::string>() const;

} // namespace merdiva
