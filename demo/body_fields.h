#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace merdiva::demo {

// Reads the members of a JSON request body one by one and gathers what is
// wrong with them, in the field-by-field form of a validation reply.
class BodyFields
{
public:
    // Nothing when the body is not a JSON object (malformed JSON included).
    [[nodiscard]] static std::optional<BodyFields> parse(const std::string &body);

    // A non-empty string; anything else is an error.
    std::string requiredText(const char *key);
    // A string, or nothing when absent or null; another kind is an error.
    std::optional<std::string> optionalText(const char *key);
    // true or false; anything else is an error.
    std::optional<bool> requiredBool(const char *key);
    // A whole number given as a number or as a string of digits.
    std::optional<std::int64_t> requiredId(const char *key);

    [[nodiscard]] bool has(const char *key) const;
    [[nodiscard]] bool hasErrors() const { return !m_errors.empty(); }
    // The first problem, for the reply's "message".
    [[nodiscard]] std::string firstError() const;
    // {"field": ["problem"]} for the reply's "errors".
    [[nodiscard]] const nlohmann::ordered_json &errors() const { return m_errors; }

private:
    explicit BodyFields(nlohmann::json body);
    void addError(const char *key, const std::string &problem);

    nlohmann::json m_body;
    nlohmann::ordered_json m_errors = nlohmann::ordered_json::object();
};

} // namespace merdiva::demo
