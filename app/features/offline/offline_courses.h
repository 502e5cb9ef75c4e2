#pragma once

#include "features/offline/sealed_lesson_file.h"
#include "records/content_model.h"
#include "records/purchase_course_model.h"
#include "records/user_model.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace merdiva {

class OfflineLessons;
class TokenProtection;

// A course's content reply as it was last seen online, kept beside the
// student's downloads so that the course opens without a network.
struct KeptCourse
{
    std::int64_t courseId = 0;
    QString title;
    QString image;
    // Free courses are no purchases: a purchases list without them removes nothing.
    bool free = false;
    QDateTime seenOnline;
    std::vector<ContentModel> content;
};

// A read mark made without a network, waiting to be sent.
struct QueuedToggle
{
    std::int64_t courseId = 0;
    // The request body as the course screen makes it ("item", "item_id", "status").
    Json body;
};

// Whether a lesson of a kept course may play without a network.
enum class OfflinePlay {
    Playable,
    NotDownloaded,
    // The course was seen online longer ago than the deployment allows.
    SeenTooLongAgo,
};

// The sealed records of studying without a network, one set per student in
// the student's downloads folder: the kept course replies, the name and
// number the watermark shows, and the read marks still to send. Everything is
// sealed with the student's lesson key; which student signed in last is kept
// under the session token's protection.
class OfflineCourses : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    OfflineCourses(std::filesystem::path root, std::unique_ptr<TokenProtection> protection, OfflineLessons &lessons,
        int offlineDays, QObject *parent = nullptr);
    ~OfflineCourses() override;

    // Seam for tests: the time a reply is seen and a lesson is played at.
    void setClock(Clock clock) { m_now = std::move(clock); }
    [[nodiscard]] int offlineDays() const { return m_offlineDays; }

    // A course's content as it arrived online. Kept (with the time) when the
    // student has a download in it; its downloaded lessons that are no longer
    // in it are deleted. Remembered as the course on screen, so that a
    // download started in it later keeps it too. `free` is what the purchase
    // tells (a course without a price tells nothing: what was kept stays).
    void contentSeenOnline(const QString &student, const KeptCourse &course, std::optional<bool> free);
    // The course on screen has gone.
    void courseLeft() { m_onScreen.reset(); }
    // The read marks changed on screen while studying without a network.
    void updateKeptContent(const QString &student, std::int64_t courseId, const std::vector<ContentModel> &content);

    [[nodiscard]] std::optional<KeptCourse> keptCourse(const QString &student, std::int64_t courseId);
    // Every kept course of the student, by title.
    [[nodiscard]] std::vector<KeptCourse> keptCourses(const QString &student);
    // How many of the course's lessons are downloaded.
    [[nodiscard]] int downloadedCount(const QString &student, const KeptCourse &course);
    [[nodiscard]] OfflinePlay playable(const QString &student, std::int64_t courseId, const QString &videoUrl);

    // The purchases as the platform listed them: a kept course that is not
    // among them (and is not free) goes with its downloads.
    void purchasesSeen(const QString &student, const std::vector<PurchaseCourseModel> &purchases);
    // The course's downloads and kept reply.
    void removeCourse(const QString &student, std::int64_t courseId);

    // The signed-in student: remembered as the last one, with what the
    // watermark shows, once they have downloads on this machine.
    void rememberStudent(const UserModel &user);
    // The last signed-in student's kept profile (id, name, number), when they
    // have kept courses here.
    [[nodiscard]] std::optional<UserModel> lastStudent();

    void queueToggle(const QString &student, QueuedToggle toggle);
    [[nodiscard]] std::vector<QueuedToggle> queuedToggles(const QString &student);
    // Drops the oldest queued mark once it has had its answer.
    void dropFirstToggle(const QString &student);

Q_SIGNALS:
    void coursesChanged();
    // The course's kept reply and lessons went: it is no longer the student's.
    void courseRemoved(const QString &student, std::int64_t courseId);

private:
    [[nodiscard]] std::filesystem::path folderOf(const QString &student) const;
    // The student's key; nothing when they have no downloads folder (none is made).
    [[nodiscard]] std::optional<LessonKey> keyOf(const QString &student);
    [[nodiscard]] std::filesystem::path replyFile(const QString &student, std::int64_t courseId);
    void keep(const QString &student, const KeptCourse &course);
    [[nodiscard]] bool hasDownloadIn(const QString &student, const std::vector<ContentModel> &content) const;
    void downloadMade(const QString &student, const QString &videoUrl);
    void downloadRemoved(const QString &student, const QString &videoUrl);
    void writeToggles(const QString &student, const std::vector<QueuedToggle> &toggles);

    std::filesystem::path m_root;
    std::unique_ptr<TokenProtection> m_protection;
    OfflineLessons &m_lessons;
    int m_offlineDays;
    Clock m_now = &QDateTime::currentDateTimeUtc;
    std::map<QString, LessonKey> m_keys;
    // The course on screen as last seen online, for a download started there.
    std::optional<std::pair<QString, KeptCourse>> m_onScreen;
    // Set while removeCourse() deletes a course's lessons one by one.
    bool m_removingCourse = false;
};

// The links of a course's videos, in the tree's order.
[[nodiscard]] std::vector<std::string> videoLinksOf(const std::vector<ContentModel> &content);

} // namespace merdiva
