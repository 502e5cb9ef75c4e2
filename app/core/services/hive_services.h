#pragma once

#include "key_value_box.h"
#include "platform/token_protection.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace merdiva {

// The program's only persistent state: the protected session token and two
// flags, in one box in the user's documents folder.
class HiveServices
{
public:
    static constexpr const char *kBoxFileName = "merdiva_box.sqlite";
    static constexpr const char *kTokenKey = "x-auth-token";
    static constexpr const char *kDarkModeKey = "is-dark-mode";
    static constexpr const char *kAllowNotificationKey = "allow-notification-to-app";
    static constexpr const char *kLessonPositionsKey = "lesson-positions";

    // Opens the box in `folder`; throws StoreError when it cannot.
    // `currentLanguage` reports the locale in use (empty when none is).
    HiveServices(const QString &folder, std::unique_ptr<TokenProtection> protection,
        std::function<QString()> currentLanguage = {});
    // Writes a removal that the store could not take earlier.
    ~HiveServices();
    HiveServices(const HiveServices &) = delete;
    HiveServices &operator=(const HiveServices &) = delete;

    [[nodiscard]] std::optional<QString> getToken() const;
    // Nothing keeps the stored token; a text (even empty) replaces it. Throws
    // StoreError when the store cannot take it (sign-in reports it).
    void setToken(const std::optional<QString> &token);
    // The session ends for this run even when the store cannot be written
    // (held by another program); the removal is written when it can be.
    void removeToken();
    [[nodiscard]] std::optional<bool> getThemeMode() const;
    [[nodiscard]] bool getAllowNotificationToApp() const;
    [[nodiscard]] QString getLanguage() const;

    // Where a student left a lesson video, in seconds; nothing when never
    // left or finished. `student` and `lesson` are any stable texts.
    [[nodiscard]] std::optional<double> getLessonPosition(const QString &student, const QString &lesson) const;
    // A position of 0 or less forgets the lesson. A store that cannot be
    // written loses the position (logged), never the lesson.
    void setLessonPosition(const QString &student, const QString &lesson, double seconds);
    // Forgets every student's positions (at sign-out).
    void removeLessonPositions();

private:
    // The stored value; nothing when absent or when the store cannot be read.
    [[nodiscard]] std::optional<KeyValueBox::Value> readStored(const char *key) const;
    [[nodiscard]] std::optional<QString> readText(const char *key) const;
    [[nodiscard]] std::optional<bool> readBoolean(const char *key) const;
    void logWrongKind(const char *key, const char *found, const char *expected) const;
    // Writes that the student's work does not depend on: a failure is logged.
    bool tryWrite(const char *key, const std::function<void()> &write);
    void removeLater(const char *key);

    std::unique_ptr<KeyValueBox> m_box;
    std::unique_ptr<TokenProtection> m_protection;
    std::function<QString()> m_currentLanguage;
    mutable bool m_readFailureLogged = false;
    mutable QSet<QString> m_wrongKindLogged;
    // Keys removed for this run that the store has not taken yet.
    QSet<QString> m_pendingRemovals;
};

} // namespace merdiva
