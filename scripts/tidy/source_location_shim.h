// Force-included by check-tidy.sh only. clang-tidy 14 parses with clang 14,
// which lacks __builtin_source_location, so libstdc++'s <source_location>
// declares nothing and every file using it fails to parse. This stand-in
// gives the analysis the same interface; the compiler never sees it. current()
// is constexpr, not consteval: clang 14 wrongly rejects some consteval calls
// in default arguments.
#pragma once

#if defined(__clang__) && !__has_builtin(__builtin_source_location)
namespace std {
struct source_location
{
    static constexpr source_location current(const char *file = __builtin_FILE(),
        const char *function = __builtin_FUNCTION(), unsigned line = __builtin_LINE(),
        unsigned column = __builtin_COLUMN()) noexcept
    {
        source_location location;
        location.m_file = file;
        location.m_function = function;
        location.m_line = line;
        location.m_column = column;
        return location;
    }
    constexpr source_location() noexcept = default;
    [[nodiscard]] constexpr const char *file_name() const noexcept { return m_file; }
    [[nodiscard]] constexpr const char *function_name() const noexcept { return m_function; }
    [[nodiscard]] constexpr unsigned line() const noexcept { return m_line; }
    [[nodiscard]] constexpr unsigned column() const noexcept { return m_column; }

private:
    const char *m_file = "";
    const char *m_function = "";
    unsigned m_line = 0;
    unsigned m_column = 0;
};
} // namespace std
#endif
