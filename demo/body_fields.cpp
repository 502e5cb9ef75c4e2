/*
 * Parses a request body once, then hands its members out one at a time as typed values. A reader
 * that meets a bad member records a message under its key and returns an empty value instead of
 * throwing. A route can therefore read all its fields first and then check hasErrors once to
 * answer with the whole list.
 */
#include "body_fields.h"

#include <charconv>

namespace merdiva::demo {

namespace {

std::string required(const char *key)
{
    return std::string("The ") + key + " field is required.";
}

} // namespace

std::optional<BodyFields> BodyFields::parse(const std::string &body)
{
    // The third argument turns exceptions off: malformed text comes back as a discarded value and
    // is refused below together with arrays and plain values.
    auto value = nlohmann::json::parse(body, nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return BodyFields(std::move(value));
}

BodyFields::BodyFields(nlohmann::json body)
    : m_body(std::move(body))
{
}

bool BodyFields::has(const char *key) const
{
    // A member sent as null counts as absent, here and in the readers below.
    const auto it = m_body.find(key);
    return it != m_body.end() && !it->is_null();
}

std::string BodyFields::requiredText(const char *key)
{
    const auto it = m_body.find(key);
    if (it == m_body.end() || it->is_null()) {
        addError(key, required(key));
        return {};
    }
    if (!it->is_string()) {
        addError(key, std::string("The ") + key + " field must be a string.");
        return {};
    }
    auto text = it->get<std::string>();
    // An empty string is recorded as missing, yet still returned, so the return value alone does
    // not tell a caller what went wrong.
    if (text.empty())
        addError(key, required(key));
    return text;
}

std::optional<std::string> BodyFields::optionalText(const char *key)
{
    const auto it = m_body.find(key);
    if (it == m_body.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string()) {
        addError(key, std::string("The ") + key + " field must be a string.");
        return std::nullopt;
    }
    // Unlike requiredText, this lets an empty string through.
    return it->get<std::string>();
}

std::optional<bool> BodyFields::requiredBool(const char *key)
{
    const auto it = m_body.find(key);
    if (it == m_body.end() || it->is_null()) {
        addError(key, required(key));
        return std::nullopt;
    }
    if (!it->is_boolean()) {
        addError(key, std::string("The ") + key + " field must be true or false.");
        return std::nullopt;
    }
    return it->get<bool>();
}

std::optional<std::int64_t> BodyFields::requiredId(const char *key)
{
    const auto it = m_body.find(key);
    if (it == m_body.end() || it->is_null()) {
        addError(key, required(key));
        return std::nullopt;
    }
    // 5 passes, while 5.0 is parsed as a floating-point number and ends in the error below.
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    if (it->is_string()) {
        const auto &text = it->get_ref<const std::string &>();
        std::int64_t id = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
        // from_chars stops at the first character it cannot use, so the end must be checked too:
        // "42" gives 42 and "-7" gives -7, but "42a", " 42" and "+42" are refused.
        if (!text.empty() && error == std::errc() && end == text.data() + text.size())
            return id;
    }
    addError(key, std::string("The ") + key + " field must be a whole number.");
    return std::nullopt;
}

std::string BodyFields::firstError() const
{
    if (m_errors.empty())
        return {};
    // The errors keep the order in which they were added, so this is the problem of the field that
    // failed first.
    return m_errors.begin()->front().get<std::string>();
}

void BodyFields::addError(const char *key, const std::string &problem)
{
    // A new key starts as null, which push_back turns into an array; reading the same bad field
    // twice lists its message twice.
    m_errors[key].push_back(problem);
}

} // namespace merdiva::demo
