#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace merdiva {

// True for "localhost" and loopback addresses: the one place where plain http
// may carry what the client sends or plays.
[[nodiscard]] bool isLoopbackHost(const QString &host);

// The push messaging project's options (all optional).
struct PushProjectOptions
{
    std::optional<QString> apiKey;
    std::optional<QString> appId;
    std::optional<QString> messagingSenderId;
    std::optional<QString> projectId;
    std::optional<QString> authDomain;
    std::optional<QString> storageBucket;
    std::optional<QString> measurementId;
};

// The two links of the media-components message.
struct MediaLinks
{
    std::optional<QString> info;
    std::optional<QString> download;
};

// Deployment settings: read from data/config.json beside the program, each
// overridden by its MERDIVA_* environment variable, validated once at start.
struct Settings
{
    QString serviceOrigin; // scheme + host (+ port), no trailing slash
    QString apiKey; // exactly 18 characters
    QString webOrigin; // scheme + host (+ port), no trailing slash
    std::optional<QString> storeUrl;
    std::optional<QString> supportPhone;
    std::optional<QString> chatLinkBase;
    std::optional<QString> pushRelayUrl;
    PushProjectOptions pushProject;
    std::optional<QString> oneSignalAppId;
    std::optional<QString> mediaInfoUrl;
    std::optional<QString> mediaDownloadUrl;
    // The hosts lesson videos may stream from, lower case; empty: any host.
    QStringList mediaHosts;
    // Whether students may download lessons (sealed, for this machine only);
    // off, no control of it is shown and nothing is downloaded.
    bool offlineLessons = true;
    // How many days a downloaded lesson plays without a network after its
    // course was last seen online.
    int offlineDays = 30;

    // The settings, or one line naming the first setting that is missing or
    // malformed. A missing file is not an error by itself: the environment may
    // carry every required setting.
    [[nodiscard]] static std::variant<Settings, QString> load(
        const QString &configPath, const QProcessEnvironment &environment);

    // The media-components message's links alone, for the host's check that
    // runs before the module loads: a link that is missing or malformed is
    // left out, whatever else the file holds.
    [[nodiscard]] static MediaLinks mediaLinks(const QString &configPath, const QProcessEnvironment &environment);

    // data/config.json beside the running program.
    [[nodiscard]] static QString defaultConfigPath();
};

} // namespace merdiva
