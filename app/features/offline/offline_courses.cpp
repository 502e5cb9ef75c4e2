/*
 * Keeps what a student needs to study without a network: course replies, a short profile and the
 * read marks to send, each as a sealed JSON file in the student's folder. A reply that arrives
 * online is held in memory as the course on screen and written once one of its videos has a
 * download; signals from OfflineLessons later write or delete that file. Reading goes from the
 * sealed file through JSON back to a record, and a file that cannot be read is logged and treated
 * as absent. Sealed records depend on keyOf(), which gives nothing while the student has no
 * folder.
 */
#include "offline_courses.h"

#include "core/utils/logger.h"
#include "features/course_content/lesson_order.h"
#include "features/offline/offline_lessons.h"
#include "features/offline/student_key.h"
#include "platform/token_protection.h"
#include "records/json_read_rules.h"

#include <sodium.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace merdiva {

namespace {

// keptCourses() finds the replies by this extension, so files kept under an earlier one would no
// longer be listed.
constexpr const char *kReplyExtension = ".course";
constexpr const char *kProfileFileName = "profile.sealed";
constexpr const char *kTogglesFileName = "read-marks.sealed";
constexpr const char *kLastStudentFileName = "last-student";

// The record's own JSON leaves the link out; a kept reply needs it to play.
Json keptItemJson(const ContentItem &item)
{
    Json json = item.toJson();
    json["video_link"] = item.video_link;
    // The nested items are built by this same function and replace what toJson() wrote for them,
    // so the link is put back at each depth of the tree.
    Json children = Json::array();
    for (const ContentItem &child : item.sub_items)
        children.push_back(keptItemJson(child));
    json["sub_items"] = std::move(children);
    return json;
}

// Swaps the chapter's items for ones that carry their links. A chapter without a list stays as
// toJson() wrote it, so a missing list does not turn into an empty one.
Json keptChapterJson(const ContentModel &chapter)
{
    Json json = chapter.toJson();
    if (chapter.items) {
        Json items = Json::array();
        for (const ContentItem &item : *chapter.items)
            items.push_back(keptItemJson(item));
        json["items"] = std::move(items);
    }
    return json;
}

// courseFromJson() reads these keys back with at(), which throws on a missing one. The two
// functions have to change together, and a new key has to be read as optional or the replies
// already on disk stop opening.
Json courseJson(const KeptCourse &course)
{
    Json chapters = Json::array();
    for (const ContentModel &chapter : course.content)
        chapters.push_back(keptChapterJson(chapter));
    return Json { { "courseId", course.courseId }, { "title", course.title.toStdString() },
        { "image", course.image.toStdString() }, { "free", course.free },
        { "seenOnline", course.seenOnline.toMSecsSinceEpoch() }, { "content", std::move(chapters) } };
}

// Throws when a key is missing or holds another type. keptCourse() then reports no course, and
// keptCourses() leaves this one out.
KeptCourse courseFromJson(const Json &json)
{
    KeptCourse course;
    course.courseId = json.at("courseId").get<std::int64_t>();
    course.title = QString::fromStdString(json.at("title").get<std::string>());
    course.image = QString::fromStdString(json.at("image").get<std::string>());
    course.free = json.at("free").get<bool>();
    course.seenOnline = QDateTime::fromMSecsSinceEpoch(json.at("seenOnline").get<std::int64_t>(), Qt::UTC);
    for (const Json &chapter : json.at("content"))
        course.content.push_back(ContentModel::fromJson(chapter));
    return course;
}

std::string textOf(const Json &json)
{
    return json.dump();
}

} // namespace

// Nothing here drops a repeated link: two videos that share one link count as two in
// downloadedCount().
std::vector<std::string> videoLinksOf(const std::vector<ContentModel> &content)
{
    std::vector<std::string> links;
    for (const VideoLocation &location : videosInOrder(content))
        links.push_back(itemAt(content, location).video_link);
    return links;
}

OfflineCourses::OfflineCourses(std::filesystem::path root, std::unique_ptr<TokenProtection> protection,
    OfflineLessons &lessons, int offlineDays, QObject *parent)
    : QObject(parent)
    , m_root(std::move(root))
    , m_protection(std::move(protection))
    , m_lessons(lessons)
    , m_offlineDays(offlineDays)
{
    // These two signals keep the replies in step with the downloads. OfflineLessons is held by
    // reference and has to outlive this object.
    connect(&m_lessons, &OfflineLessons::downloadMade, this, &OfflineCourses::downloadMade);
    connect(&m_lessons, &OfflineLessons::downloadRemoved, this, &OfflineCourses::downloadRemoved);
}

OfflineCourses::~OfflineCourses()
{
    // The cached keys are wiped with sodium_memzero(), since a compiler may drop an ordinary
    // overwrite of memory that is about to be freed.
    for (auto &[student, key] : m_keys)
        sodium_memzero(key.data(), key.size());
}

std::filesystem::path OfflineCourses::folderOf(const QString &student) const
{
    return studentFolder(m_root, student.toStdString());
}

// Looks in the cache first, then in the student's folder. A failure to load is logged but not
// cached, so the next call tries again.
std::optional<LessonKey> OfflineCourses::keyOf(const QString &student)
{
    if (student.isEmpty())
        return std::nullopt;
    if (const auto found = m_keys.find(student); found != m_keys.end())
        return found->second;
    // This check has to come before loadOrCreateStudentKey(), which would otherwise be asked for a
    // key for a student who has no downloads.
    if (!std::filesystem::exists(folderOf(student)))
        return std::nullopt;
    try {
        const LessonKey key = loadOrCreateStudentKey(folderOf(student), *m_protection);
        m_keys[student] = key;
        return key;
    } catch (const SealedFileError &error) {
        logError(QStringLiteral("Offline courses: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

std::filesystem::path OfflineCourses::replyFile(const QString &student, std::int64_t courseId)
{
    // Named by a digest keyed with the student's key, as the lessons are.
    const std::optional<LessonKey> key = keyOf(student);
    // The id is hashed as decimal text: course 42 goes in as the two characters "42".
    const std::string id = std::to_string(courseId);
    // 16 bytes make 32 hex digits, and sodium_bin2hex() adds a closing zero, hence the 33
    // characters below.
    std::array<unsigned char, 16> digest {};
    // Without a key the digest is unkeyed and gives a different name. keep() and keptCourse()
    // return before they get here in that case.
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char *>(id.data()), id.size(),
        key ? key->data() : nullptr, key ? key->size() : 0);
    std::array<char, 33> name {};
    sodium_bin2hex(name.data(), name.size(), digest.data(), digest.size());
    return folderOf(student) / (std::string(name.data()) + kReplyExtension);
}

// A download that exists but has not finished counts as much as a finished file, so a course can
// be kept while its first lesson is still on its way.
bool OfflineCourses::hasDownloadIn(const QString &student, const std::vector<ContentModel> &content) const
{
    return std::ranges::any_of(videoLinksOf(content), [&](const std::string &link) {
        const QString url = QString::fromStdString(link);
        return m_lessons.existingDownload(student, url) != nullptr || m_lessons.downloadedFile(student, url);
    });
}

// Replaces the whole reply of this course. The signal follows a successful write, so a listener
// that reads the list again finds the new content.
void OfflineCourses::keep(const QString &student, const KeptCourse &course)
{
    const std::optional<LessonKey> key = keyOf(student);
    if (!key)
        return;
    const std::string text = textOf(courseJson(course));
    try {
        writeSealedFile(replyFile(student, course.courseId), *key, text);
    } catch (const SealedFileError &error) {
        logError(QStringLiteral("Offline courses: a course could not be kept: ") + QString::fromUtf8(error.what()));
        return;
    }
    Q_EMIT coursesChanged();
}

void OfflineCourses::contentSeenOnline(const QString &student, const KeptCourse &seen, std::optional<bool> free)
{
    if (student.isEmpty())
        return;
    KeptCourse course = seen;
    course.seenOnline = m_now();
    // An unknown price counts as not free until a kept reply says otherwise. With no value given,
    // a course kept as free stays free, and one never kept becomes not free.
    course.free = free.value_or(false);
    const std::vector<std::string> links = videoLinksOf(course.content);
    const std::set<std::string> current(links.begin(), links.end());
    // The earlier reply has to be read before keep() overwrites it, because its links are what
    // tell which lessons have gone.
    if (const std::optional<KeptCourse> before = keptCourse(student, course.courseId)) {
        course.free = free.value_or(before->free);
        // A lesson the course no longer has is no longer the student's to keep.
        for (const std::string &link : videoLinksOf(before->content)) {
            // With a, b and c kept and a and c in the new content, b is deleted. A deletion that
            // fails does not hold up the new reply.
            if (!current.contains(link))
                static_cast<void>(m_lessons.remove(student, QString::fromStdString(link)));
        }
    }
    // Stored after the time and the free flag are settled. A reply written later by downloadMade()
    // then carries the moment the content was seen, not the moment the download began.
    m_onScreen = std::make_pair(student, course);
    if (hasDownloadIn(student, course.content)) {
        keep(student, course);
    } else if (const std::filesystem::path file = replyFile(student, course.courseId); std::filesystem::exists(file)) {
        // No video of the course has a download, so an older reply has no reason to stay. The
        // error code keeps a file that cannot be deleted from throwing here.
        std::error_code error;
        std::filesystem::remove(file, error);
        Q_EMIT coursesChanged();
    }
}

void OfflineCourses::downloadRemoved(const QString &student, const QString &videoUrl)
{
    // removeCourse() deletes several lessons in a row and then settles the reply and the signals
    // itself. Reacting to each lesson would read all the replies again and could signal too early.
    if (m_removingCourse)
        return;
    // A course kept for its downloads is kept no longer once the last one is deleted.
    bool changed = false;
    // The link does not say which course it belongs to, so each kept reply is opened and searched.
    // The loop goes on after a match, because two courses may hold the same video.
    for (const KeptCourse &course : keptCourses(student)) {
        const std::vector<std::string> links = videoLinksOf(course.content);
        if (std::ranges::find(links, videoUrl.toStdString()) == links.end() || hasDownloadIn(student, course.content))
            continue;
        std::error_code error;
        // The deletion stands before the || on purpose of order: with "changed" first, the short
        // circuit would skip the files after the first one deleted.
        changed = std::filesystem::remove(replyFile(student, course.courseId), error) || changed;
    }
    if (changed)
        Q_EMIT coursesChanged();
}

// Works from the reply in memory, so it needs the course to be on screen still. A download for
// another student, or of a video outside that course, writes nothing.
void OfflineCourses::downloadMade(const QString &student, const QString &videoUrl)
{
    if (!m_onScreen || m_onScreen->first != student)
        return;
    const std::vector<std::string> links = videoLinksOf(m_onScreen->second.content);
    if (std::ranges::find(links, videoUrl.toStdString()) != links.end())
        keep(student, m_onScreen->second);
}

void OfflineCourses::updateKeptContent(
    const QString &student, std::int64_t courseId, const std::vector<ContentModel> &content)
{
    std::optional<KeptCourse> kept = keptCourse(student, courseId);
    if (!kept)
        return;
    // Just the content is replaced. The kept seenOnline stays, so marking lessons as read without
    // a network does not lengthen the time playable() allows.
    kept->content = content;
    keep(student, *kept);
}

// A missing file is ordinary and passes silently, while one that cannot be read is logged. Both
// give nothing, so callers cannot tell them apart.
std::optional<KeptCourse> OfflineCourses::keptCourse(const QString &student, std::int64_t courseId)
{
    const std::optional<LessonKey> key = keyOf(student);
    if (!key)
        return std::nullopt;
    const std::filesystem::path file = replyFile(student, courseId);
    if (!std::filesystem::exists(file))
        return std::nullopt;
    // Unsealing, parsing and a missing key can each throw a different type, so the handler takes
    // std::exception.
    try {
        return courseFromJson(parseJsonLimited(readSealedFile(file, *key)));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Offline courses: a kept course cannot be read: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

std::vector<KeptCourse> OfflineCourses::keptCourses(const QString &student)
{
    std::vector<KeptCourse> courses;
    const std::optional<LessonKey> key = keyOf(student);
    if (!key)
        return courses;
    std::error_code error;
    // When the folder cannot be opened, the error code form gives an end iterator and the loop
    // does not run.
    for (const auto &entry : std::filesystem::directory_iterator(folderOf(student), error)) {
        // The profile and the read marks lie in the same folder and are passed over here.
        if (entry.path().extension() != kReplyExtension)
            continue;
        try {
            // The try block stands inside the loop, so one damaged reply leaves out its own course
            // and the others are still listed.
            courses.push_back(courseFromJson(parseJsonLimited(readSealedFile(entry.path(), *key))));
        } catch (const std::exception &problem) {
            logError(
                QStringLiteral("Offline courses: a kept course cannot be read: ") + QString::fromUtf8(problem.what()));
        }
    }
    std::ranges::sort(courses,
        [](const KeptCourse &a, const KeptCourse &b) { return QString::localeAwareCompare(a.title, b.title) < 0; });
    return courses;
}

// Unlike hasDownloadIn(), this leaves out downloads that have not finished.
int OfflineCourses::downloadedCount(const QString &student, const KeptCourse &course)
{
    const std::vector<std::string> links = videoLinksOf(course.content);
    return int(std::ranges::count_if(links, [&](const std::string &link) {
        return m_lessons.downloadedFile(student, QString::fromStdString(link)).has_value();
    }));
}

OfflinePlay OfflineCourses::playable(const QString &student, std::int64_t courseId, const QString &videoUrl)
{
    // Checked before the age, so a lesson without a file is reported as not downloaded however
    // long ago its course was seen.
    if (!m_lessons.downloadedFile(student, videoUrl))
        return OfflinePlay::NotDownloaded;
    // A lesson whose reply is gone has no time to judge by and is refused as seen too long ago.
    // With 30 days allowed, a course seen at noon on day 1 still plays at noon on day 31 and is
    // refused a moment later.
    const std::optional<KeptCourse> kept = keptCourse(student, courseId);
    // Within the limit up to and including its last moment.
    if (!kept || kept->seenOnline.addDays(m_offlineDays) < m_now())
        return OfflinePlay::SeenTooLongAgo;
    return OfflinePlay::Playable;
}

// Needs the complete list of purchases: an empty one removes each kept course that is not free.
void OfflineCourses::purchasesSeen(const QString &student, const std::vector<PurchaseCourseModel> &purchases)
{
    std::set<std::int64_t> bought;
    for (const PurchaseCourseModel &purchase : purchases) {
        // The course id may come in the nested webinar, in webinar_id or in both; the set takes
        // either and drops the repeat.
        if (purchase.webinar && purchase.webinar->id)
            bought.insert(*purchase.webinar->id);
        if (purchase.webinar_id)
            bought.insert(*purchase.webinar_id);
    }
    // The loop runs over a list already read into memory, so removeCourse() can delete reply files
    // meanwhile.
    for (const KeptCourse &course : keptCourses(student)) {
        if (!course.free && !bought.contains(course.courseId))
            removeCourse(student, course.courseId);
    }
}

void OfflineCourses::removeCourse(const QString &student, std::int64_t courseId)
{
    // The links come from the reply. Without a readable one there is nothing to go by, and no
    // signal is sent.
    const std::optional<KeptCourse> kept = keptCourse(student, courseId);
    if (!kept)
        return;
    bool allGone = true;
    m_removingCourse = true;
    // remove() stands before && so that each lesson is tried even after an earlier one has failed.
    for (const std::string &link : videoLinksOf(kept->content))
        allGone = m_lessons.remove(student, QString::fromStdString(link)) && allGone;
    m_removingCourse = false;
    // A copy the system keeps open stays listed, so the next list tries again.
    if (allGone) {
        std::error_code error;
        std::filesystem::remove(replyFile(student, courseId), error);
    }
    // Left in place, the course on screen would be written again by downloadMade() at the next
    // download in it.
    if (m_onScreen && m_onScreen->first == student && m_onScreen->second.courseId == courseId)
        m_onScreen.reset();
    Q_EMIT courseRemoved(student, courseId);
    Q_EMIT coursesChanged();
}

void OfflineCourses::rememberStudent(const UserModel &user)
{
    if (!user.id)
        return;
    const QString student = QString::number(*user.id);
    const std::optional<LessonKey> key = keyOf(student);
    if (!key)
        return;
    // Only what the watermark shows, beside the id.
    const Json profile { { "id", *user.id }, { "full_name", user.full_name.value_or(std::string()) },
        { "mobile", user.mobile.value_or(std::string()) } };
    try {
        // The profile is written first. If that throws, the last-student file is not touched and
        // goes on naming the earlier student.
        writeSealedFile(folderOf(student) / kProfileFileName, *key, textOf(profile));
        const std::string sealedId = m_protection->protect(student.toStdString());
        const std::filesystem::path last = m_root / kLastStudentFileName;
        // Written beside the real file and then renamed over it, so a run that ends midway leaves
        // the old id whole.
        const std::filesystem::path temporary = m_root / (std::string(kLastStudentFileName) + ".part");
        {
            // The inner block closes the stream before the rename, so its buffer is written out
            // and the file is no longer open.
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << sealedId;
        }
        std::filesystem::rename(temporary, last);
    } catch (const std::exception &error) {
        logError(
            QStringLiteral("Offline courses: the student could not be remembered: ") + QString::fromUtf8(error.what()));
    }
}

// Goes from the protected id to the student's key, then to the kept courses and at last the
// profile. If any step gives nothing, there is no last student to offer.
std::optional<UserModel> OfflineCourses::lastStudent()
{
    std::ifstream in(m_root / kLastStudentFileName, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream stored;
    stored << in.rdbuf();
    const std::optional<std::string> id = m_protection->unprotect(stored.str());
    if (!id)
        return std::nullopt;
    const QString student = QString::fromStdString(*id);
    const std::optional<LessonKey> key = keyOf(student);
    if (!key || keptCourses(student).empty())
        return std::nullopt;
    try {
        return UserModel::fromJson(parseJsonLimited(readSealedFile(folderOf(student) / kProfileFileName, *key)));
    } catch (const std::exception &error) {
        logError(
            QStringLiteral("Offline courses: the kept profile cannot be read: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

// The file holds the queue and no copy stays in memory, so each change reads the whole list and
// writes it back. New marks go to the end.
void OfflineCourses::queueToggle(const QString &student, QueuedToggle toggle)
{
    std::vector<QueuedToggle> toggles = queuedToggles(student);
    toggles.push_back(std::move(toggle));
    writeToggles(student, toggles);
}

std::vector<QueuedToggle> OfflineCourses::queuedToggles(const QString &student)
{
    std::vector<QueuedToggle> toggles;
    const std::optional<LessonKey> key = keyOf(student);
    const std::filesystem::path file = folderOf(student) / kTogglesFileName;
    if (!key || !std::filesystem::exists(file))
        return toggles;
    try {
        for (const Json &entry : parseJsonLimited(readSealedFile(file, *key)))
            toggles.push_back({ entry.at("courseId").get<std::int64_t>(), entry.at("body") });
    } catch (const std::exception &error) {
        logError(QStringLiteral("Offline courses: the read marks to send cannot be read: ")
            + QString::fromUtf8(error.what()));
    }
    return toggles;
}

// Drops by position, not by content, so the mark that was answered must still be the first. Marks
// queued while it was being sent go behind it and do not disturb this.
void OfflineCourses::dropFirstToggle(const QString &student)
{
    std::vector<QueuedToggle> toggles = queuedToggles(student);
    if (toggles.empty())
        return;
    toggles.erase(toggles.begin());
    writeToggles(student, toggles);
}

void OfflineCourses::writeToggles(const QString &student, const std::vector<QueuedToggle> &toggles)
{
    const std::optional<LessonKey> key = keyOf(student);
    if (!key)
        return;
    const std::filesystem::path file = folderOf(student) / kTogglesFileName;
    // An empty queue is stored as no file at all, which queuedToggles() reads back as an empty
    // list.
    if (toggles.empty()) {
        std::error_code error;
        std::filesystem::remove(file, error);
        return;
    }
    Json entries = Json::array();
    for (const QueuedToggle &toggle : toggles)
        entries.push_back(Json { { "courseId", toggle.courseId }, { "body", toggle.body } });
    try {
        writeSealedFile(file, *key, textOf(entries));
    } catch (const SealedFileError &error) {
        logError(
            QStringLiteral("Offline courses: a read mark could not be queued: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace merdiva
