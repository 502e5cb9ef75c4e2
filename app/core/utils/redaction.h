#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <string_view>

namespace merdiva {

// The mask written in place of a credential.
inline constexpr std::string_view kRedactedValue = "***";

// True for header, member and form-field names whose values may be
// credentials: any name that contains code, otp, pin, secret, key, token,
// session, cookie, pass, pwd, authorization, signature or policy, the whole
// names sig and expires, and any name that starts with x-amz- (all
// case-insensitive), except the few public fields that only look like one
// (the dialling "country_code").
[[nodiscard]] bool isSecretName(std::string_view name);

// A copy of `value` with the whole value of every secret member masked (texts,
// numbers, lists and objects alike), at any depth. Text values that are
// themselves JSON or hold form pairs or header lines are masked inside too.
[[nodiscard]] nlohmann::ordered_json redactedJson(nlohmann::ordered_json value);

// Masks credentials in a text that may be JSON, contain JSON fragments,
// form-encoded pairs, header lines or a bearer token. Every log path runs
// through this. A document nested too deeply to decode safely is masked as
// text.
[[nodiscard]] QString redactedText(const QString &text);

} // namespace merdiva
