#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <string_view>

namespace merdiva {

// The mask written in place of a credential.
inline constexpr std::string_view kRedactedValue = "***";

// True for header and member names whose values are credentials: the
// authorisation header, the API key, any token, any password and the one-time
// code. Case-insensitive.
[[nodiscard]] bool isSecretName(std::string_view name);

// A copy of `value` with the value of every secret member masked, at any depth.
[[nodiscard]] nlohmann::ordered_json redactedJson(nlohmann::ordered_json value);

// Masks credentials in a text that may be JSON, contain JSON fragments,
// form-encoded pairs or a bearer token. Every log path runs through this.
[[nodiscard]] QString redactedText(const QString &text);

} // namespace merdiva
