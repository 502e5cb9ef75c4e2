#pragma once

#include "key_value_box.h"
#include "platform/token_protection.h"

#include <QJsonObject>
#include <QSet>
#include <QString>

#include <cstdint>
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
    static constexpr const char *kStudyRecordsKey = "study-records";

    // The lesson a student studied last, to continue from on the home.
    struct LastLesson
    {
        std::int64_t courseId = 0;
        QString courseTitle;
        std::int64_t lessonId = 0;
        QString lessonTitle;
        // The key of its position (getLessonPosition).
        QString videoUrl;
        // Seconds; 0 until the player has learnt it.
        double duration = 0;

        friend bool operator==(const LastLesson &, const LastLesson &) = default;
    };

    // How much of a course is read, as its content showed it last.
    struct CourseProgress
    {
        int read = 0;
        int total = 0;

        friend bool operator==(const CourseProgress &, const CourseProgress &) = default;
    };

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

    // A student's study records, beside the positions and like them written
    // when they can be (a failure is logged) and forgotten at sign-out.
    [[nodiscard]] std::optional<LastLesson> getLastLesson(const QString &student) const;
    // Also the course's last lesson (getLastLessonOf).
    void setLastLesson(const QString &student, const LastLesson &lesson);
    // The player learnt the length of the lesson with `videoUrl`: kept when it is the last one.
    void setLastLessonDuration(const QString &student, const QString &videoUrl, double seconds);
    [[nodiscard]] std::optional<std::int64_t> getLastLessonOf(const QString &student, std::int64_t courseId) const;
    [[nodiscard]] std::optional<CourseProgress> getCourseProgress(const QString &student, std::int64_t courseId) const;
    void setCourseProgress(const QString &student, std::int64_t courseId, CourseProgress progress);
    // Forgets every student's study records (at sign-out).
    void removeStudyRecords();

private:
    // The stored value; nothing when absent or when the store cannot be read.
    [[nodiscard]] std::optional<KeyValueBox::Value> readStored(const char *key) const;
    [[nodiscard]] std::optional<QString> readText(const char *key) const;
    [[nodiscard]] std::optional<bool> readBoolean(const char *key) const;
    void logWrongKind(const char *key, const char *found, const char *expected) const;
    // Writes that the student's work does not depend on: a failure is logged.
    bool tryWrite(const char *key, const std::function<void()> &write);
    void removeLater(const char *key);
    // The study records of every student, and their writing.
    [[nodiscard]] QJsonObject studyRecords() const;
    // One course's record of a student's study records (empty when none).
    [[nodiscard]] QJsonObject courseRecord(const QString &student, std::int64_t courseId) const;
    void writeStudyRecords(const QJsonObject &records);

    std::unique_ptr<KeyValueBox> m_box;
    std::unique_ptr<TokenProtection> m_protection;
    std::function<QString()> m_currentLanguage;
    mutable bool m_readFailureLogged = false;
    mutable QSet<QString> m_wrongKindLogged;
    // Keys removed for this run that the store has not taken yet.
    QSet<QString> m_pendingRemovals;
};

} // namespace merdiva
