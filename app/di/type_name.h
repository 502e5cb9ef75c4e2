/*
 * Cuts a type's name out of the compiler's own text for the function signature, without needing
 * RTTI.
 */
#pragma once

#include <string_view>

namespace merdiva {

// The readable name of a type, for programming-error messages.
template<class T> constexpr std::string_view typeName()
{
#if defined(__clang__) || defined(__GNUC__)
    constexpr std::string_view signature = __PRETTY_FUNCTION__;
    constexpr std::string_view marker = "T = ";
    constexpr auto start = signature.find(marker) + marker.size();
    // GCC ends the argument with a semicolon when more follows, clang with a bracket: "[T =
    // merdiva::Controller]" gives "merdiva::Controller".
    constexpr auto end = signature.find_first_of(";]", start);
    return signature.substr(start, end - start);
#elif defined(_MSC_VER)
    constexpr std::string_view signature = __FUNCSIG__;
    constexpr std::string_view marker = "typeName<";
    constexpr auto start = signature.find(marker) + marker.size();
    // Searched from the end, so a template type's own closing brackets stay in the name.
    constexpr auto end = signature.rfind(">(void)");
    std::string_view name = signature.substr(start, end - start);
    // This signature spells the kind of type too: "class merdiva::Controller" becomes
    // "merdiva::Controller".
    for (std::string_view prefix : { "class ", "struct " })
        if (name.substr(0, prefix.size()) == prefix)
            name.remove_prefix(prefix.size());
    return name;
#else
    return "unknown type";
#endif
}

} // namespace merdiva
