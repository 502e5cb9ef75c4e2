#include "json_tape.h"

#include "json_read_rules.h"

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

// SSE2 is part of every x86-64 processor; elsewhere plain text passes eight
// bytes at a time.
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MERDIVA_TAPE_SSE2 1
#endif

// The steps of the tokenizer, inlined into its loop so that the read position
// stays in a register.
#if defined(__GNUC__)
#define MERDIVA_TAPE_INLINE __attribute__((always_inline))
#else
#define MERDIVA_TAPE_INLINE
#endif

namespace merdiva {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Whether any of the eight bytes of `word` ends or escapes a string, is a
// control character or starts a multi-byte sequence: the bytes of plain ASCII
// text pass eight at a time.
bool needsAttention(std::uint64_t word)
{
    const auto hasZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighBits; };
    const std::uint64_t quote = hasZero(word ^ (kOnes * '"'));
    const std::uint64_t backslash = hasZero(word ^ (kOnes * '\\'));
    const std::uint64_t control = (word - kOnes * 0x20) & ~word & kHighBits;
    return (quote | backslash | control | (word & kHighBits)) != 0;
}

// The first byte from `pos` on (or `size`) that ends or escapes a string, is a
// control character or starts a multi-byte sequence: everything before it is
// plain ASCII text.
MERDIVA_TAPE_INLINE inline std::size_t plainTextEnd(const char *text, std::size_t pos, std::size_t size)
{
#ifdef MERDIVA_TAPE_SSE2
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    while (pos + 16 <= size) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + pos));
        const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash));
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(block, lastControl), block);
        // A byte of 0x80 or more has its top bit set already.
        const auto marked = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(ends, control), block)));
        if (marked != 0)
            return pos + std::size_t(std::countr_zero(marked));
        pos += 16;
    }
#endif
    while (pos + 8 <= size) {
        std::uint64_t word = 0;
        std::memcpy(&word, text + pos, 8);
        if (needsAttention(word))
            break;
        pos += 8;
    }
    while (pos < size) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
            break;
        ++pos;
    }
    return pos;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The four hex digits at `text`, or -1.
int codeUnit(const char *text)
{
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(text[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

void appendUtf8(std::string &out, std::uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

// The text of a string that the tape has checked, its escapes resolved.
std::string unescaped(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        const char escape = raw[++i];
        switch (escape) {
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            auto codePoint = std::uint32_t(codeUnit(raw.data() + i + 1));
            i += 4;
            if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
                const auto low = std::uint32_t(codeUnit(raw.data() + i + 3));
                i += 6;
                codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(out, codePoint);
            break;
        }
        default: // '"', '\\' and '/' stand for themselves
            out += escape;
        }
    }
    return out;
}

// A real number whose text from_chars leaves out of range: read as nlohmann
// reads every real (strtod, in the C locale's decimal point), so that an
// underflow gives the same zero or subnormal value.
double realOutOfRange(std::string_view number)
{
    std::string text(number);
    const char point = *std::localeconv()->decimal_point;
    for (char &c : text)
        if (c == '.')
            c = point;
    return std::strtod(text.c_str(), nullptr);
}

} // namespace

JsonTape::JsonTape(std::string text, std::size_t maxDepth)
    : m_text(std::move(text))
{
    if (tokenize(maxDepth))
        return;
    // The message of the refusal is nlohmann's, from the parse that the records
    // were read from before this tape: it names the first fault of the text.
    static_cast<void>(parseJsonLimited(m_text, maxDepth));
    throw std::logic_error("the JSON tape refused a document that nlohmann's parser accepts");
}

std::uint64_t JsonTape::prefixInText(const char *text, std::size_t length)
{
    if (std::endian::native != std::endian::little)
        return prefixOf(text, length);
    std::uint64_t prefix = 0;
    std::memcpy(&prefix, text, 8);
    return length >= 8 ? prefix : prefix & ((std::uint64_t(1) << (8 * length)) - 1);
}

TapeValue JsonTape::root() const
{
    return { this, 0 };
}

bool JsonTape::tokenize(std::size_t maxDepth)
{
    if (m_text.size() >= std::numeric_limits<std::uint32_t>::max())
        return false;
    const char *const text = m_text.data();
    const std::size_t size = m_text.size();
    std::size_t pos = 0;
    // A byte order mark is skipped at the start, as nlohmann does.
    if (size > 0 && static_cast<unsigned char>(text[0]) == 0xEF) {
        if (size < 3 || static_cast<unsigned char>(text[1]) != 0xBB || static_cast<unsigned char>(text[2]) != 0xBF)
            return false;
        pos = 3;
    }
    // Enough for the compact text of any reply; only a text of tiny values
    // (e.g. [1,2,3]) has more tokens.
    m_tokens.reserve(size / 4 + 16);
    m_keySets.reserve(size / 64 + 4);
    // An open object or array: its token, and for an object its last key and
    // the keys seen so far (a bit for each key's hash, more bits than the key
    // set has so that two keys rarely share one).
    struct Open
    {
        std::uint32_t token;
        std::uint32_t lastKey = 0;
        std::uint64_t seen[8] = {};
    };
    // The open objects and arrays, innermost last.
    std::vector<Open> open;

    const auto skipSpace = [&]() MERDIVA_TAPE_INLINE {
        while (pos < size) {
            const char c = text[pos];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
                break;
            ++pos;
        }
    };
    const auto at = [&](std::size_t i) -> unsigned char { return i < size ? static_cast<unsigned char>(text[i]) : 0; };
    const auto isContinuation = [&](std::size_t i, unsigned char low, unsigned char high) {
        const unsigned char c = at(i);
        return i < size && c >= low && c <= high;
    };

    // The string whose opening quote is at `pos`, as a text token.
    const auto readString = [&]() MERDIVA_TAPE_INLINE -> bool {
        const std::size_t start = ++pos;
        bool escaped = false;
        while (true) {
            pos = plainTextEnd(text, pos, size);
            if (pos >= size)
                return false;
            const auto c = static_cast<unsigned char>(text[pos]);
            if (c == '"')
                break;
            if (c < 0x20)
                return false;
            if (c == '\\') {
                escaped = true;
                switch (at(pos + 1)) {
                case '"':
                case '\\':
                case '/':
                case 'b':
                case 'f':
                case 'n':
                case 'r':
                case 't':
                    pos += 2;
                    continue;
                case 'u':
                    break;
                default:
                    return false;
                }
                if (pos + 6 > size)
                    return false;
                const int unit = codeUnit(text + pos + 2);
                pos += 6;
                if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
                    return false;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    // A high surrogate takes a low one, escaped, at once.
                    if (pos + 6 > size || text[pos] != '\\' || text[pos + 1] != 'u')
                        return false;
                    const int low = codeUnit(text + pos + 2);
                    if (low < 0xDC00 || low > 0xDFFF)
                        return false;
                    pos += 6;
                }
                continue;
            }
            // UTF-8, well formed as RFC 3629 has it (nlohmann's rule).
            if (c >= 0xC2 && c <= 0xDF) {
                if (!isContinuation(pos + 1, 0x80, 0xBF))
                    return false;
                pos += 2;
            } else if (c >= 0xE0 && c <= 0xEF) {
                const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
                const unsigned char high = c == 0xED ? 0x9F : 0xBF;
                if (!isContinuation(pos + 1, low, high) || !isContinuation(pos + 2, 0x80, 0xBF))
                    return false;
                pos += 3;
            } else if (c >= 0xF0 && c <= 0xF4) {
                const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
                const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
                if (!isContinuation(pos + 1, low, high) || !isContinuation(pos + 2, 0x80, 0xBF)
                    || !isContinuation(pos + 3, 0x80, 0xBF))
                    return false;
                pos += 4;
            } else {
                return false;
            }
        }
        Token &token = m_tokens.emplace_back();
        token.kind = escaped ? Kind::EscapedText : Kind::Text;
        token.count = std::uint32_t(pos - start);
        token.offset = std::uint32_t(start);
        token.prefix
            = start + 8 <= size ? prefixInText(text + start, pos - start) : prefixOf(text + start, pos - start);
        ++pos; // the closing quote
        return true;
    };

    // The number at `pos`, by JSON's grammar, read into the kind nlohmann gives it.
    const auto readNumber = [&]() -> bool {
        const std::size_t start = pos;
        const bool negative = text[pos] == '-';
        if (negative)
            ++pos;
        const auto isDigit = [&](std::size_t i) { return i < size && text[i] >= '0' && text[i] <= '9'; };
        if (!isDigit(pos))
            return false;
        std::uint64_t magnitude = 0;
        bool overflow = false;
        if (text[pos] == '0') {
            ++pos;
        } else {
            // Past these, one more digit leaves the 64-bit range.
            constexpr std::uint64_t kLastMagnitude = std::numeric_limits<std::uint64_t>::max() / 10;
            constexpr std::uint64_t kLastDigit = std::numeric_limits<std::uint64_t>::max() % 10;
            while (isDigit(pos)) {
                const auto digit = std::uint64_t(text[pos] - '0');
                if (magnitude > kLastMagnitude || (magnitude == kLastMagnitude && digit > kLastDigit))
                    overflow = true;
                magnitude = magnitude * 10 + digit;
                ++pos;
            }
        }
        bool real = false;
        if (pos < size && text[pos] == '.') {
            real = true;
            ++pos;
            if (!isDigit(pos))
                return false;
            while (isDigit(pos))
                ++pos;
        }
        if (pos < size && (text[pos] == 'e' || text[pos] == 'E')) {
            real = true;
            ++pos;
            if (pos < size && (text[pos] == '+' || text[pos] == '-'))
                ++pos;
            if (!isDigit(pos))
                return false;
            while (isDigit(pos))
                ++pos;
        }
        Token token;
        constexpr auto smallest = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1;
        if (!real && !overflow && !negative) {
            token.kind = Kind::Unsigned;
            token.unsignedValue = magnitude;
        } else if (!real && !overflow && magnitude <= smallest) {
            token.kind = Kind::Integer;
            token.integerValue = magnitude == smallest ? std::numeric_limits<std::int64_t>::min()
                                                       : -static_cast<std::int64_t>(magnitude);
        } else {
            // Reals, and integers past the 64-bit range, which nlohmann reads as reals.
            double value = 0;
            const auto [end, error] = std::from_chars(text + start, text + pos, value);
            if (error == std::errc::result_out_of_range)
                value = realOutOfRange(std::string_view(text + start, pos - start));
            else if (error != std::errc() || end != text + pos)
                return false;
            if (!std::isfinite(value))
                return false;
            token.kind = Kind::Real;
            token.realValue = value;
        }
        m_tokens.push_back(token);
        return true;
    };

    const auto literal = [&](std::string_view word, Kind kind) -> bool {
        if (size - pos < word.size() || std::memcmp(text + pos, word.data(), word.size()) != 0)
            return false;
        pos += word.size();
        m_tokens.emplace_back().kind = kind;
        return true;
    };

    // Opens an object or array at `pos`.
    const auto openContainer = [&](Kind kind) MERDIVA_TAPE_INLINE -> bool {
        if (open.size() + 1 > maxDepth)
            return false;
        open.push_back({ std::uint32_t(m_tokens.size()) });
        Token &token = m_tokens.emplace_back();
        token.kind = kind;
        token.start = std::uint32_t(pos);
        token.container = { 0, 0 };
        if (kind == Kind::Object) {
            token.container.keySet = std::uint32_t(m_keySets.size());
            m_keySets.push_back(0);
        }
        ++pos;
        return true;
    };
    const auto closeContainer = [&]() MERDIVA_TAPE_INLINE {
        const Open &closed = open.back();
        Token &token = m_tokens[closed.token];
        token.container.end = std::uint32_t(m_tokens.size());
        token.offset = std::uint32_t(++pos);
        if (closed.lastKey != 0)
            m_tokens[closed.lastKey].start = std::uint32_t(m_tokens.size());
        open.pop_back();
    };
    // Links the key just read to the one before it, and marks its object when
    // the key may repeat an earlier one: a hash seen before is checked exactly.
    const auto noteKey = [&]() MERDIVA_TAPE_INLINE {
        Open &object = open.back();
        const auto index = std::uint32_t(m_tokens.size() - 1);
        if (object.lastKey != 0)
            m_tokens[object.lastKey].start = index;
        object.lastKey = index;
        std::uint8_t &flags = m_tokens[object.token].flags;
        if (flags & kKeysMayRepeat)
            return;
        const Token &key = m_tokens[index];
        if (key.kind == Kind::EscapedText) {
            flags |= kKeysMayRepeat;
            return;
        }
        const std::uint64_t keyHashed = keyHash(key.prefix, key.count);
        m_keySets[m_tokens[object.token].container.keySet] |= keySetBit(keyHashed);
        const auto hash = unsigned(keyHashed >> 55);
        std::uint64_t &word = object.seen[hash / 64];
        const std::uint64_t bit = std::uint64_t(1) << (hash % 64);
        if (word & bit) {
            for (std::uint32_t i = object.token + 1; i != index; i = m_tokens[i].start) {
                const Token &earlier = m_tokens[i];
                if (earlier.count == key.count && earlier.prefix == key.prefix
                    && std::memcmp(text + earlier.offset, text + key.offset, key.count) == 0) {
                    flags |= kKeysMayRepeat;
                    return;
                }
            }
        }
        word |= bit;
    };
    // A member's key and its colon, from `pos` at the key's quote.
    const auto readKey = [&]() MERDIVA_TAPE_INLINE -> bool {
        if (pos >= size || text[pos] != '"' || !readString())
            return false;
        skipSpace();
        if (pos >= size || text[pos] != ':')
            return false;
        ++pos;
        ++m_tokens[open.back().token].count;
        noteKey();
        return true;
    };

    while (true) {
        // A value.
        skipSpace();
        if (pos >= size)
            return false;
        switch (text[pos]) {
        case '{':
            if (!openContainer(Kind::Object))
                return false;
            skipSpace();
            if (pos < size && text[pos] == '}') {
                closeContainer();
                break;
            }
            if (!readKey())
                return false;
            continue;
        case '[':
            if (!openContainer(Kind::Array))
                return false;
            skipSpace();
            if (pos < size && text[pos] == ']') {
                closeContainer();
                break;
            }
            ++m_tokens[open.back().token].count;
            continue;
        case '"':
            if (!readString())
                return false;
            break;
        case 't':
            if (!literal("true", Kind::True))
                return false;
            break;
        case 'f':
            if (!literal("false", Kind::False))
                return false;
            break;
        case 'n':
            if (!literal("null", Kind::Null))
                return false;
            break;
        default:
            if (text[pos] != '-' && (text[pos] < '0' || text[pos] > '9'))
                return false;
            if (!readNumber())
                return false;
        }
        // What follows a value: the next element or member, or the end of its
        // container (and then of the containers around it), or of the text.
        while (true) {
            skipSpace();
            if (open.empty())
                return pos == size;
            if (pos >= size)
                return false;
            const bool inObject = m_tokens[open.back().token].kind == Kind::Object;
            const char c = text[pos];
            if (c == ',') {
                ++pos;
                if (inObject) {
                    skipSpace();
                    if (!readKey())
                        return false;
                } else {
                    ++m_tokens[open.back().token].count;
                }
                break;
            }
            if (c != (inObject ? '}' : ']'))
                return false;
            closeContainer();
        }
    }
}

TapeValue::value_t TapeValue::type() const
{
    switch (kind()) {
    case JsonTape::Kind::Null:
        return value_t::null;
    case JsonTape::Kind::False:
    case JsonTape::Kind::True:
        return value_t::boolean;
    case JsonTape::Kind::Unsigned:
        return value_t::number_unsigned;
    case JsonTape::Kind::Integer:
        return value_t::number_integer;
    case JsonTape::Kind::Real:
        return value_t::number_float;
    case JsonTape::Kind::Text:
    case JsonTape::Kind::EscapedText:
        return value_t::string;
    case JsonTape::Kind::Object:
        return value_t::object;
    case JsonTape::Kind::Array:
        return value_t::array;
    }
    return value_t::discarded;
}

template<> bool TapeValue::get<bool>() const
{
    return kind() == JsonTape::Kind::True;
}

template<> std::int64_t TapeValue::get<std::int64_t>() const
{
    const JsonTape::Token &t = token();
    if (t.kind == JsonTape::Kind::Real)
        return static_cast<std::int64_t>(t.realValue);
    return t.integerValue;
}

template<> std::uint64_t TapeValue::get<std::uint64_t>() const
{
    const JsonTape::Token &t = token();
    if (t.kind == JsonTape::Kind::Real)
        return static_cast<std::uint64_t>(t.realValue);
    return t.unsignedValue;
}

template<> double TapeValue::get<double>() const
{
    const JsonTape::Token &t = token();
    switch (t.kind) {
    case JsonTape::Kind::Unsigned:
        return static_cast<double>(t.unsignedValue);
    case JsonTape::Kind::Integer:
        return static_cast<double>(t.integerValue);
    default:
        return t.realValue;
    }
}

template<> std::string TapeValue::get<std::string>() const
{
    return text();
}

std::optional<std::string_view> TapeValue::plainText() const
{
    const JsonTape::Token &t = token();
    if (t.kind != JsonTape::Kind::Text)
        return std::nullopt;
    return std::string_view(m_tape->m_text.data() + t.offset, t.count);
}

std::string TapeValue::text() const
{
    const JsonTape::Token &t = token();
    const std::string_view raw(m_tape->m_text.data() + t.offset, t.count);
    return t.kind == JsonTape::Kind::EscapedText ? unescaped(raw) : std::string(raw);
}

std::uint32_t TapeValue::memberIndex(std::string_view key) const
{
    const auto &tokens = m_tape->m_tokens;
    const char *const text = m_tape->m_text.data();
    const std::uint64_t prefix = JsonTape::prefixOf(key.data(), key.size());
    const auto isKey = [&](std::uint32_t i) {
        const JsonTape::Token &name = tokens[i];
        if (name.kind != JsonTape::Kind::Text)
            return TapeValue(m_tape, i).text() == key;
        return name.count == key.size() && name.prefix == prefix
            && (key.size() <= 8 || std::memcmp(text + name.offset + 8, key.data() + 8, key.size() - 8) == 0);
    };
    const JsonTape::Token &object = token();
    if (object.kind != JsonTape::Kind::Object)
        throw std::logic_error("a member asked of a JSON value that is not an object");
    const std::uint32_t first = m_index + 1;
    const std::uint32_t end = object.container.end;
#if defined(__GNUC__)
    if (m_nextKey == 0) {
        // The first search of this object: its tokens are fetched from memory
        // together rather than one by one as the search goes from key to key.
        constexpr std::uint32_t kLine = 64 / sizeof(JsonTape::Token);
        for (std::uint32_t i = first; i < end && i < first + 16 * kLine; i += kLine)
            __builtin_prefetch(&tokens[i]);
    }
#endif
    if (object.flags & JsonTape::kKeysMayRepeat) {
        std::uint32_t found = 0;
        for (std::uint32_t i = first; i < end; i = tokens[i].start)
            if (isKey(i))
                found = i + 1;
        return found;
    }
    // Every key is there once and as written: a key whose bit is not in the
    // key set is absent, and otherwise the first match is the one.
    if ((m_tape->m_keySets[object.container.keySet] & JsonTape::keySetBit(JsonTape::keyHash(prefix, key.size()))) == 0)
        return 0;
    const std::uint32_t from = m_nextKey > first && m_nextKey < end ? m_nextKey : first;
    for (std::uint32_t i = from; i < end; i = tokens[i].start) {
        if (isKey(i)) {
            m_nextKey = tokens[i].start;
            return i + 1;
        }
    }
    for (std::uint32_t i = first; i < from; i = tokens[i].start) {
        if (isKey(i)) {
            m_nextKey = tokens[i].start;
            return i + 1;
        }
    }
    return 0;
}

nlohmann::ordered_json TapeValue::toJson() const
{
    using Json = nlohmann::ordered_json;
    const JsonTape::Token &t = token();
    switch (t.kind) {
    case JsonTape::Kind::Null:
        return nullptr;
    case JsonTape::Kind::False:
        return false;
    case JsonTape::Kind::True:
        return true;
    case JsonTape::Kind::Unsigned:
        return t.unsignedValue;
    case JsonTape::Kind::Integer:
        return t.integerValue;
    case JsonTape::Kind::Real:
        return t.realValue;
    case JsonTape::Kind::Text:
    case JsonTape::Kind::EscapedText:
        return text();
    case JsonTape::Kind::Object:
    case JsonTape::Kind::Array:
        // Rare in records (kept "as decoded"): nlohmann decodes the value's
        // own text, which the tape has checked.
        return Json::parse(std::string_view(m_tape->m_text).substr(t.start, t.offset - t.start));
    }
    return nullptr;
}

} // namespace merdiva
