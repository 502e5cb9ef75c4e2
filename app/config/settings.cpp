/*
 * Loads the deployment settings from a JSON file, with environment variables taking precedence,
 * and validates them. Settings::load parses the file and passes its object to one SettingsReader,
 * whose getters and checks share a single error text. The first problem sets that text and later
 * ones cannot replace it, so the order of calls in load decides which problem is reported. After
 * the file is parsed, load runs through to its end and hands out the settings only when no error
 * was recorded. mediaLinks uses a fresh reader for each link, which keeps their errors apart.
 */
#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUuid>

#include <array>

namespace merdiva {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

namespace {

constexpr qsizetype kApiKeyLength = 18;

// Reads settings from the file's object and the environment, remembering the
// first problem found.
class SettingsReader
{
public:
    // QProcessEnvironment has no move constructor, so it is taken by reference.
    SettingsReader(QJsonObject file, const QProcessEnvironment &environment)
        : m_file(std::move(file))
        , m_environment(environment)
    {
    }

    [[nodiscard]] const QString &error() const { return m_error; }

    // Looks in the environment first, then in `within` or, when that is null, in the top-level
    // object. An empty variable counts as unset, so it cannot blank out a value from the file. A
    // value of the wrong type returns nullopt just as an absent one does; only error() tells the
    // two apart.
    std::optional<QString> optional(
        const QString &key, const QString &variable, const QJsonObject *within = nullptr, const QString &label = {})
    {
        // The label changes only the name shown in messages: "apiKey" read from the push object is
        // reported as "pushProject.apiKey", distinct from the top-level setting.
        const QString name = label.isEmpty() ? key : label;
        const QString fromEnvironment = m_environment.value(variable);
        if (!fromEnvironment.isEmpty())
            return fromEnvironment;
        const QJsonObject &source = within != nullptr ? *within : m_file;
        const QJsonValue value = source.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isString()) {
            fail(QStringLiteral("setting %1 must be a text (in config.json or %2)").arg(name, variable));
            return std::nullopt;
        }
        if (value.toString().isEmpty())
            return std::nullopt;
        return value.toString();
    }

    // Failure shows in error(), not in the returned value, which is then just an empty text. A
    // wrong type has already been reported by optional, so the "missing" message is left for
    // settings that are truly absent.
    QString required(const QString &key, const QString &variable)
    {
        std::optional<QString> value = optional(key, variable);
        if (!value && m_error.isEmpty())
            fail(QStringLiteral("setting %1 is missing: set it in data/config.json or in %2").arg(key, variable));
        return value.value_or(QString());
    }

    void requireOrigin(const QString &key, const QString &value)
    {
        // This also covers the empty text that required returns for a missing setting, which would
        // otherwise be judged as a URL.
        if (!m_error.isEmpty())
            return;
        // StrictMode makes QUrl treat malformed text as invalid, where the default mode would try
        // to repair it.
        const QUrl url(value, QUrl::StrictMode);
        const bool httpScheme = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
        if (!url.isValid() || !httpScheme || url.host().isEmpty() || value.endsWith(QLatin1Char('/')) || url.hasQuery()
            || url.hasFragment()) {
            fail(QStringLiteral("setting %1 must be an absolute http(s) URL without a trailing slash, got \"%2\"")
                     .arg(key, value));
            return;
        }
        // The password, the token and the API key travel to these origins:
        // unencrypted only to this machine (the demo platform).
        if (url.scheme() == QLatin1String("http") && !isLoopbackHost(url.host())) {
            fail(QStringLiteral("setting %1 must use https unless it names this machine, got \"%2\"").arg(key, value));
        }
    }

    // An absent link is accepted, since these settings are optional. Unlike requireOrigin, this
    // check allows a trailing slash, a query and a fragment, as well as plain http to other
    // machines.
    void requireLink(const QString &key, const std::optional<QString> &value)
    {
        if (!m_error.isEmpty() || !value)
            return;
        const QUrl url(*value, QUrl::StrictMode);
        const bool httpScheme = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
        if (!url.isValid() || !httpScheme || url.host().isEmpty())
            fail(QStringLiteral("setting %1 must be an absolute http(s) URL, got \"%2\"").arg(key, *value));
    }

    // A link that a credential travels to: https, or plain http to this machine.
    void requireSecureLink(const QString &key, const std::optional<QString> &value)
    {
        requireLink(key, value);
        // Past this point the value is present and known to be an http(s) URL with a host, so only
        // the scheme rule is left to test.
        if (!m_error.isEmpty() || !value)
            return;
        const QUrl url(*value, QUrl::StrictMode);
        if (url.scheme() == QLatin1String("http") && !isLoopbackHost(url.host()))
            fail(QStringLiteral("setting %1 must use https unless it names this machine, got \"%2\"").arg(key, *value));
    }

    // Host names from a list in the file or a comma-separated variable,
    // lower case; each a bare host, without scheme, port or path.
    QStringList hostList(const QString &key, const QString &variable)
    {
        QStringList hosts;
        const QString fromEnvironment = m_environment.value(variable);
        // A variable that is set replaces the file's list as a whole; the two are not merged.
        if (!fromEnvironment.isEmpty()) {
            hosts = fromEnvironment.split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else {
            const QJsonValue value = m_file.value(key);
            if (value.isUndefined() || value.isNull())
                return {};
            if (!value.isArray()) {
                fail(QStringLiteral("setting %1 must be a list of host names (in config.json or %2)")
                         .arg(key, variable));
                return {};
            }
            for (const QJsonValue &host : value.toArray()) {
                if (!host.isString()) {
                    fail(QStringLiteral("setting %1 must hold host names as texts").arg(key));
                    return {};
                }
                hosts.append(host.toString());
            }
        }
        // Entries from both sources get the same treatment: "A.Example, b.example" in the variable
        // ends up as "a.example" and "b.example".
        for (QString &host : hosts) {
            host = host.trimmed().toLower();
            QUrl url;
            url.setScheme(QStringLiteral("https"));
            url.setHost(host, QUrl::StrictMode);
            // A bare host must come back from QUrl unchanged; an entry with a scheme, port or path
            // makes the URL invalid or reads back differently. A blank entry could compare equal
            // to an empty host, hence its own test.
            if (host.isEmpty() || !url.isValid() || url.host() != host) {
                fail(QStringLiteral("setting %1 must hold bare host names, got \"%2\"").arg(key, host));
                return {};
            }
        }
        return hosts;
    }

    // true or false in the file, "true"/"false" (or 1/0) in the variable;
    // `fallback` when neither gives it.
    bool flag(const QString &key, const QString &variable, bool fallback)
    {
        // The variable is forgiving about case and outer spaces, so " TRUE " counts as true. The
        // file is stricter: it needs a JSON boolean, and the text "true" there is an error.
        const QString fromEnvironment = m_environment.value(variable).trimmed().toLower();
        if (!fromEnvironment.isEmpty()) {
            if (fromEnvironment == QLatin1String("true") || fromEnvironment == QLatin1String("1"))
                return true;
            if (fromEnvironment == QLatin1String("false") || fromEnvironment == QLatin1String("0"))
                return false;
            fail(QStringLiteral("setting %1 must be true or false, got \"%2\" in %3")
                     .arg(key, fromEnvironment, variable));
            return fallback;
        }
        const QJsonValue value = m_file.value(key);
        if (value.isUndefined() || value.isNull())
            return fallback;
        if (!value.isBool()) {
            fail(QStringLiteral("setting %1 must be true or false (in config.json or %2)").arg(key, variable));
            return fallback;
        }
        return value.toBool();
    }

    // A whole number of at least 1 in the file or the variable; `fallback`
    // when neither gives it.
    int count(const QString &key, const QString &variable, int fallback)
    {
        const QString fromEnvironment = m_environment.value(variable).trimmed();
        if (!fromEnvironment.isEmpty()) {
            bool ok = false;
            // toInt clears `ok` for anything but a whole number that fits an int, so "7 days",
            // "1.5" and an overflowing number are refused; 0 parses but fails the lower bound.
            const int value = fromEnvironment.toInt(&ok);
            if (ok && value >= 1)
                return value;
            fail(QStringLiteral("setting %1 must be a whole number of at least 1, got \"%2\" in %3")
                     .arg(key, fromEnvironment, variable));
            return fallback;
        }
        const QJsonValue value = m_file.value(key);
        if (value.isUndefined() || value.isNull())
            return fallback;
        const double number = value.toDouble(-1);
        // The order matters: the range tests run before the cast, so int(number) cannot overflow.
        // The last test rejects fractions: 2.5 becomes 2 and differs, while 30.0 stays equal and
        // is accepted. A value that is no number fails at isDouble.
        if (!value.isDouble() || number < 1 || number > 100000 || number != double(int(number))) {
            fail(QStringLiteral("setting %1 must be a whole number of at least 1 (in config.json or %2)")
                     .arg(key, variable));
            return fallback;
        }
        return int(number);
    }

    // Later messages are dropped, so callers may keep reading after a failure without losing the
    // original cause.
    void fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
    }

private:
    QJsonObject m_file;
    QProcessEnvironment m_environment;
    // Empty means no problem so far; once set, it is not cleared for the life of the reader.
    QString m_error;
};

// The settings file's object; a missing file is an empty object.
std::variant<QJsonObject, QString> readConfigFile(const QString &configPath)
{
    QFile config(configPath);
    // Absence is tested apart from opening, so a file that exists but cannot be read is an error
    // and not an empty object.
    if (!config.exists())
        return QJsonObject();
    if (!config.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the settings file %1: %2").arg(configPath, config.errorString());
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(config.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return QStringLiteral("the settings file %1 is not valid JSON: %2 at offset %3")
            .arg(configPath, parseError.errorString())
            .arg(parseError.offset);
    // A JSON array parses without an error, so the kind of the top level needs its own check.
    if (!document.isObject())
        return QStringLiteral("the settings file %1 must hold a JSON object").arg(configPath);
    return document.object();
}

// The two links of the media-components message: config.json key and variable.
const std::array<std::pair<const char *, const char *>, 2> kMediaLinkSettings { {
    { "mediaInfoUrl", "MERDIVA_MEDIA_INFO_URL" },
    { "mediaDownloadUrl", "MERDIVA_MEDIA_DOWNLOAD_URL" },
} };

// The value comes back even when requireLink has rejected it. Callers must consult reader.error()
// before using it, as mediaLinks does for each link and load does at its end.
std::optional<QString> readLink(SettingsReader &reader, const std::pair<const char *, const char *> &setting)
{
    const QString key = QString::fromLatin1(setting.first);
    auto value = reader.optional(key, QString::fromLatin1(setting.second));
    reader.requireLink(key, value);
    return value;
}

} // namespace

// Built from the executable's directory, not the working directory, so the result does not depend
// on where the program is started. A QCoreApplication must exist by then, as applicationDirPath
// relies on it.
QString Settings::defaultConfigPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/config.json"));
}

// A file that is unreadable or malformed ends the load at once, even if the environment carries
// every required setting. The three required settings are read first, so a missing origin is
// reported ahead of a bad optional link.
std::variant<Settings, QString> Settings::load(const QString &configPath, const QProcessEnvironment &environment)
{
    auto read = readConfigFile(configPath);
    if (const auto *error = std::get_if<QString>(&read))
        return *error;
    const QJsonObject file = std::get<QJsonObject>(std::move(read));

    SettingsReader reader(file, environment);
    Settings settings;
    settings.serviceOrigin = reader.required(QStringLiteral("serviceOrigin"), QStringLiteral("MERDIVA_SERVICE_ORIGIN"));
    reader.requireOrigin(QStringLiteral("serviceOrigin"), settings.serviceOrigin);
    settings.apiKey = reader.required(QStringLiteral("apiKey"), QStringLiteral("MERDIVA_API_KEY"));
    // The length is judged only for a key that was really given; a missing one has already been
    // reported. A key of 17 characters yields "must be exactly 18 characters, it has 17".
    if (reader.error().isEmpty() && settings.apiKey.size() != kApiKeyLength) {
        // The key itself is a credential: say how long it is, never what it is.
        reader.fail(QStringLiteral("setting apiKey must be exactly %1 characters, it has %2")
                        .arg(kApiKeyLength)
                        .arg(settings.apiKey.size()));
    }
    settings.webOrigin = reader.required(QStringLiteral("webOrigin"), QStringLiteral("MERDIVA_WEB_ORIGIN"));
    reader.requireOrigin(QStringLiteral("webOrigin"), settings.webOrigin);

    settings.storeUrl = reader.optional(QStringLiteral("storeUrl"), QStringLiteral("MERDIVA_STORE_URL"));
    reader.requireLink(QStringLiteral("storeUrl"), settings.storeUrl);
    // Taken as written: apart from having to be a text in the file, the number is not checked.
    settings.supportPhone = reader.optional(QStringLiteral("supportPhone"), QStringLiteral("MERDIVA_SUPPORT_PHONE"));
    settings.chatLinkBase = reader.optional(QStringLiteral("chatLinkBase"), QStringLiteral("MERDIVA_CHAT_LINK_BASE"));
    reader.requireLink(QStringLiteral("chatLinkBase"), settings.chatLinkBase);
    settings.pushRelayUrl = reader.optional(QStringLiteral("pushRelayUrl"), QStringLiteral("MERDIVA_PUSH_RELAY_URL"));
    // The installation's credential travels to the relay and messages come from it.
    reader.requireSecureLink(QStringLiteral("pushRelayUrl"), settings.pushRelayUrl);
    settings.mediaInfoUrl = readLink(reader, kMediaLinkSettings[0]);
    settings.mediaDownloadUrl = readLink(reader, kMediaLinkSettings[1]);
    settings.mediaHosts = reader.hostList(QStringLiteral("mediaHosts"), QStringLiteral("MERDIVA_MEDIA_HOSTS"));
    settings.offlineLessons
        = reader.flag(QStringLiteral("offlineLessons"), QStringLiteral("MERDIVA_OFFLINE_LESSONS"), true);
    settings.offlineDays = reader.count(QStringLiteral("offlineDays"), QStringLiteral("MERDIVA_OFFLINE_DAYS"), 30);

    settings.oneSignalAppId
        = reader.optional(QStringLiteral("oneSignalAppId"), QStringLiteral("MERDIVA_ONESIGNAL_APP_ID"));
    // QUuid::fromString returns a null UUID for text it cannot parse, which is how a malformed id
    // shows here.
    if (settings.oneSignalAppId && QUuid::fromString(*settings.oneSignalAppId).isNull())
        reader.fail(QStringLiteral("setting oneSignalAppId must be a UUID, got \"%1\"").arg(*settings.oneSignalAppId));

    const QJsonValue pushValue = file.value(QStringLiteral("pushProject"));
    if (!pushValue.isUndefined() && !pushValue.isNull() && !pushValue.isObject())
        reader.fail(QStringLiteral("setting pushProject must be a JSON object"));
    // toObject gives an empty object when pushProject is absent, so its fields can still come from
    // the environment alone.
    const QJsonObject push = pushValue.toObject();
    // Ties a JSON key and its variable to the member they fill, so that one loop can read the
    // whole group. A new push option needs a row in the table as well as a member in
    // PushProjectOptions.
    struct PushField
    {
        const char *key;
        const char *variable;
        std::optional<QString> PushProjectOptions::*member;
    };
    constexpr std::array pushFields {
        PushField { "apiKey", "MERDIVA_PUSH_PROJECT_API_KEY", &PushProjectOptions::apiKey },
        PushField { "appId", "MERDIVA_PUSH_PROJECT_APP_ID", &PushProjectOptions::appId },
        PushField { "messagingSenderId", "MERDIVA_PUSH_PROJECT_SENDER_ID", &PushProjectOptions::messagingSenderId },
        PushField { "projectId", "MERDIVA_PUSH_PROJECT_PROJECT_ID", &PushProjectOptions::projectId },
        PushField { "authDomain", "MERDIVA_PUSH_PROJECT_AUTH_DOMAIN", &PushProjectOptions::authDomain },
        PushField { "storageBucket", "MERDIVA_PUSH_PROJECT_STORAGE_BUCKET", &PushProjectOptions::storageBucket },
        PushField { "measurementId", "MERDIVA_PUSH_PROJECT_MEASUREMENT_ID", &PushProjectOptions::measurementId },
    };
    for (const PushField &field : pushFields) {
        const QString key = QString::fromLatin1(field.key);
        // `push` is passed even when it is empty: with a null `within`, optional would search the
        // top-level object, where "apiKey" is a different setting.
        settings.pushProject.*field.member
            = reader.optional(key, QString::fromLatin1(field.variable), &push, QStringLiteral("pushProject.") + key);
    }

    // The reads above only record their errors and carry on with empty or default values, so this
    // test must stay after the last of them.
    if (!reader.error().isEmpty())
        return reader.error();
    return settings;
}

MediaLinks Settings::mediaLinks(const QString &configPath, const QProcessEnvironment &environment)
{
    // Whatever is readable: the message shows even when the file is broken,
    // and a malformed link leaves the other one.
    const auto read = readConfigFile(configPath);
    const auto *file = std::get_if<QJsonObject>(&read);
    const auto link = [&](const std::pair<const char *, const char *> &setting) -> std::optional<QString> {
        // A reader keeps its first error for good, so a shared one would let a bad info link
        // discard a good download link. When the file cannot be used, the object is empty and only
        // the environment counts.
        SettingsReader reader(file != nullptr ? *file : QJsonObject(), environment);
        auto value = readLink(reader, setting);
        return reader.error().isEmpty() ? value : std::nullopt;
    };
    return { link(kMediaLinkSettings[0]), link(kMediaLinkSettings[1]) };
}

} // namespace merdiva
