#include "redaction.h"

#include "records/json_read_rules.h"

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

// Parts of a name that mark its value as a possible credential. Broad on
// purpose: a masked harmless value costs a log reader little, a leaked code
// or key costs the student their account.
// Signed addresses (CloudFront's Signature, Policy and Key-Pair-Id, S3's
// X-Amz-*) carry their credentials in the query.
constexpr std::array kSecretNameParts { std::string_view("code"), std::string_view("otp"), std::string_view("pin"),
    std::string_view("secret"), std::string_view("key"), std::string_view("token"), std::string_view("session"),
    std::string_view("cookie"), std::string_view("pass"), std::string_view("pwd"), std::string_view("authorization"),
    std::string_view("signature"), std::string_view("policy") };

// Secret only as the whole name: as parts they are in harmless names ("design").
constexpr std::array kSecretWholeNames { std::string_view("sig"), std::string_view("expires") };

// Every parameter of an S3 signed address.
constexpr std::string_view kSecretNamePrefix = "x-amz-";

// Public fields whose names happen to contain one of those parts.
constexpr std::array kPublicNames { std::string_view("country_code") };

// The same rule as a pattern for names inside text; `[`, `]`, `.` and `%`
// belong to form names such as user[password] or user%5Bpassword%5D.
const QString &secretNamePattern()
{
    static const QString pattern = QStringLiteral(
        R"((?!country_code\b)(?:[A-Za-z0-9_\-\[\]\.%]*(?:code|otp|pin|secret|key|token|session|cookie|pass|pwd|authorization|signature|policy)[A-Za-z0-9_\-\[\]\.%]*)"
        R"(|x-amz-[A-Za-z0-9_\-\[\]\.%]*|(?:sig|expires)(?![A-Za-z0-9_\-\[\]\.%])))");
    return pattern;
}

QString mask()
{
    return QString::fromLatin1(kRedactedValue.data(), qsizetype(kRedactedValue.size()));
}

// Replaces group `valueGroup` of every match of `pattern` with the mask.
QString maskGroup(const QString &text, const QRegularExpression &pattern, int valueGroup, const QString &replacement)
{
    QString result;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedStart(valueGroup) < 0)
            continue;
        result += QStringView(text).mid(copied, match.capturedStart(valueGroup) - copied);
        result += replacement;
        copied = match.capturedEnd(valueGroup);
    }
    if (copied == 0)
        return text;
    result += QStringView(text).mid(copied);
    return result;
}

QString maskedByPatterns(const QString &text)
{
    const QString names = secretNamePattern();
    // "name": value, possibly escaped inside a string; a list or object value is
    // masked whole (balanced brackets, strings skipped).
    static const QRegularExpression jsonMember(
        QStringLiteral(R"(\\?"(?:%1)\\?"\s*:\s*()"
                       R"((?<object>\{(?:[^{}"\\]++|\\?"(?:[^"\\]|\\.)*?\\?"|\\|(?&object))*+\})|)"
                       R"((?<list>\[(?:[^\[\]"\\]++|\\?"(?:[^"\\]|\\.)*?\\?"|\\|(?&list))*+\])|)"
                       R"(\\?"(?:[^"\\]|\\.)*?\\?"|[^,}\]\s]+))")
            .arg(names),
        QRegularExpression::CaseInsensitiveOption);
    // name=value in form-encoded text or query strings.
    static const QRegularExpression formPair(QStringLiteral(R"((?:^|(?<=[&?;\s"']))(?:%1)=([^&\s"']+))").arg(names),
        QRegularExpression::CaseInsensitiveOption);
    // Header lines: "X-Api-Key: value", "Authorization: Basic value".
    static const QRegularExpression headerLine(QStringLiteral(R"(^[ \t]*(?:%1)[ \t]*:[ \t]*([^\r\n]+))").arg(names),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    static const QRegularExpression bearer(
        QStringLiteral(R"(Bearer\s+(?!null\b)([^\s"',}]+))"), QRegularExpression::CaseInsensitiveOption);

    const QString quotedMask = QLatin1Char('"') + mask() + QLatin1Char('"');
    QString result = maskGroup(text, jsonMember, 1, quotedMask);
    result = maskGroup(result, formPair, 1, mask());
    result = maskGroup(result, headerLine, 1, mask());
    return maskGroup(result, bearer, 1, mask());
}

} // namespace

bool isSecretName(std::string_view name)
{
    const std::string key = lowered(name);
    if (std::find(kPublicNames.begin(), kPublicNames.end(), key) != kPublicNames.end())
        return false;
    if (std::find(kSecretWholeNames.begin(), kSecretWholeNames.end(), key) != kSecretWholeNames.end()
        || key.starts_with(kSecretNamePrefix)) {
        return true;
    }
    return std::any_of(kSecretNameParts.begin(), kSecretNameParts.end(),
        [&key](std::string_view part) { return key.find(part) != std::string::npos; });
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
    } else if (value.is_string()) {
        value = redactedText(QString::fromStdString(value.get<std::string>())).toStdString();
    }
    return value;
}

QString redactedText(const QString &text)
{
    // A whole JSON document is masked member by member; everything else, and a
    // document too deep to decode safely, by patterns, which also cover JSON
    // fragments inside a longer message.
    if (const auto parsed = parseJsonOrNothing(text.toStdString()); parsed && parsed->is_structured())
        return QString::fromStdString(redactedJson(*parsed).dump(-1, ' ', false, Json::error_handler_t::replace));
    return maskedByPatterns(text);
}

} // namespace merdiva
