#pragma once

#include <string>

namespace merdiva {

inline constexpr const char *kUrlScheme = "merdiva";

// Registers the program for merdiva: links of the current user, so the
// desktop hands such links to it. Idempotent; returns false when it could
// not write the registration (the program works on without it).
bool registerUrlScheme(const std::string &programPath);

} // namespace merdiva
