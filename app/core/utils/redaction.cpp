#include "redaction.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace merdiva {

namespace {

std::string lowered(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

constexpr std::array kExactSecretNames { std::string_view("authorization"), std::string_view("x-api-key"),
    std::string_view("api_key"), std::string_view("apikey"), std::string_view("code"), std::string_view("otp") };

} // namespace

bool isSecretName(std::string_view name)
{
    const std::string key = lowered(name);
    if (key.find("token") != std::string::npos || key.find("password") != std::string::npos)
        return true;
    return std::find(kExactSecretNames.begin(), kExactSecretNames.end(), key) != kExactSecretNames.end();
}

nlohmann::ordered_json redactedJson(nlohmann::ordered_json value)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (isSecretName(it.key()) && !it.value().is_null())
                it.value() = std::string(kRedactedValue);
            else
                it.value() = redactedJson(std::move(it.value()));
        }
    } else if (value.is_array()) {
        for (auto &element : value)
            element = redactedJson(std::move(element));
    }
    return value;
}

QString redactedText(const QString &text)
{
    // A whole JSON document is masked member by member; everything else by
    // patterns, which also cover JSON fragments inside a longer message.
    const std::string utf8 = text.toStdString();
    if (const auto parsed = nlohmann::ordered_json::parse(utf8, nullptr, false);
        !parsed.is_discarded() && parsed.is_structured()) {
        return QString::fromStdString(redactedJson(parsed).dump());
    }

    static const QString names = QStringLiteral(
        R"([A-Za-z0-9_\-]*(?:token|password)[A-Za-z0-9_\-]*|authorization|x-api-key|api_key|apikey|code|otp)");
    // "name": "value" or "name": value (JSON, possibly escaped inside a string).
    static const QRegularExpression jsonMember(
        QStringLiteral(R"((\\?"(?:%1)\\?"\s*:\s*)(\\?"(?:[^"\\]|\\.)*?\\?"|[^,}\]\s]+))").arg(names),
        QRegularExpression::CaseInsensitiveOption);
    // name=value in form-encoded text or query strings.
    static const QRegularExpression formPair(
        QStringLiteral(R"((\b(?:%1)=)([^&\s"]+))").arg(names), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bearer(
        QStringLiteral(R"((Bearer\s+)(?!null\b)([^\s"',}]+))"), QRegularExpression::CaseInsensitiveOption);

    QString result = text;
    const QString mask = QString::fromLatin1(kRedactedValue.data(), qsizetype(kRedactedValue.size()));
    result.replace(jsonMember, QStringLiteral("\\1\"") + mask + QStringLiteral("\""));
    result.replace(formPair, QStringLiteral("\\1") + mask);
    result.replace(bearer, QStringLiteral("\\1") + mask);
    return result;
}

} // namespace merdiva
