/*
 * Joins a course controller to the offline download queue: lessons become download records, and
 * changes on either side are passed on as this object's own signals. The queue is looked up in the
 * registry at each use and may be absent, so the methods that count, queue or open downloads ask
 * available() first, which also vouches for a student and a course with an id. A PDF's kept copy
 * is found again by its url, so keepPdf() and openKeptPdf() have to build that url in the same
 * way.
 */
#include "course_downloads.h"

#include "config/settings.h"
#include "core/routes/navigator.h"
#include "core/services/translations.h"
#include "core/utils/toast_utils.h"
#include "course_tree_model.h"
#include "d_purchased_course_videos_controller.h"
#include "di/service_registry.h"
#include "features/offline/offline_downloads.h"
#include "lesson_order.h"
#include "pdf_download.h"

namespace merdiva {

namespace {

// Null when no download queue is registered; callers either test the result or have already passed
// available().
OfflineDownloads *queue()
{
    return registry().isRegistered<OfflineDownloads>() ? &registry().find<OfflineDownloads>() : nullptr;
}

QString titleOf(const ContentItem &item)
{
    return QString::fromStdString(item.title.value_or(std::string()));
}

DownloadRecord recordOf(
    const ContentItem &item, const QString &url, const QString &courseId, const QString &courseTitle)
{
    DownloadRecord record;
    record.url = url;
    record.courseId = courseId;
    record.courseTitle = courseTitle;
    // A lesson without an id gets an empty lessonId, not "0".
    record.lessonId = item.id ? QString::number(*item.id) : QString();
    record.lessonTitle = titleOf(item);
    return record;
}

} // namespace

std::vector<DownloadRecord> downloadAllRecords(
    const std::vector<ContentModel> &chapters, const QString &courseId, const QString &courseTitle)
{
    std::vector<DownloadRecord> records;
    for (const VideoLocation &location : videosInOrder(chapters)) {
        const ContentItem &item = itemAt(chapters, location);
        if (hasReadBadge(item))
            records.push_back(recordOf(item, QString::fromStdString(item.video_link), courseId, courseTitle));
    }
    return records;
}

// Connects only to a queue that is registered by now, so the queue has to exist before this object
// for its changes to arrive here.
CourseDownloads::CourseDownloads(QObject *parent)
    : QObject(parent)
{
    if (OfflineDownloads *downloads = queue()) {
        connect(downloads, &OfflineDownloads::listChanged, this, &CourseDownloads::changed);
        connect(downloads, &OfflineDownloads::recordChanged, this, &CourseDownloads::changed);
    }
}

void CourseDownloads::setCourse(DPurchasedCourseVideosController *course)
{
    if (course == m_course)
        return;
    // The old course may live on, and without this its signals would still be passed on as if they
    // came from the new one.
    if (m_course)
        m_course->disconnect(this);
    m_course = course;
    if (course != nullptr) {
        connect(course, &DPurchasedCourseVideosController::courseChanged, this, &CourseDownloads::changed);
        connect(course, &DPurchasedCourseVideosController::selectedLessonIdChanged, this,
            &CourseDownloads::selectedLessonChanged);
        // The selected lesson's titles come from the course content, so new content can change
        // them while the selected id stays the same.
        connect(
            course, &DPurchasedCourseVideosController::courseChanged, this, &CourseDownloads::selectedLessonChanged);
    }
    Q_EMIT courseChanged();
    Q_EMIT changed();
    Q_EMIT selectedLessonChanged();
}

bool CourseDownloads::available() const
{
    // The course is held by a QPointer, which turns null when the controller is destroyed, so this
    // becomes false by itself.
    const OfflineDownloads *downloads = queue();
    return downloads != nullptr && !downloads->student().isEmpty() && m_course && !m_course->courseId().isEmpty();
}

int CourseDownloads::underWay() const
{
    return available() ? queue()->underWay(m_course->courseId()) : 0;
}

QVariantMap CourseDownloads::selectedLesson() const
{
    if (!m_course || !m_course->selectedLessonId())
        return {};
    const std::vector<ContentModel> &chapters = m_course->courseContent();
    for (const VideoLocation &location : videosInOrder(chapters)) {
        const ContentItem &item = itemAt(chapters, location);
        // The selection is known to hold a value here, so equality also proves that item.id has
        // one and may be dereferenced below.
        if (item.id == m_course->selectedLessonId()) {
            return { { QStringLiteral("courseId"), m_course->courseId() },
                { QStringLiteral("courseTitle"), m_course->courseTitle() },
                { QStringLiteral("lessonId"), QString::number(*item.id) },
                { QStringLiteral("lessonTitle"), titleOf(item) } };
        }
    }
    return {};
}

int CourseDownloads::downloadAll()
{
    if (!available())
        return 0;
    return queue()->enqueue(
        downloadAllRecords(m_course->courseContent(), m_course->courseId(), m_course->courseTitle()));
}

bool CourseDownloads::keepPdf(int key, const QString &filePath)
{
    // The order matters: available() proves that m_course and the queue are there before either is
    // used.
    if (!available() || !m_course->isPdfLesson(key))
        return false;
    const ContentItem *item = m_course->tree()->item(key);
    const QString webOrigin = registry().find<Settings>().webOrigin;
    const std::optional<QUrl> url = pdfUrl(webOrigin, QString::fromStdString(item->video_link));
    if (!url)
        return false;
    return queue()->keepPdf(
        recordOf(*item, url->toString(QUrl::FullyEncoded), m_course->courseId(), m_course->courseTitle()), filePath);
}

bool CourseDownloads::openKeptPdf(int key)
{
    if (!available() || !m_course->isPdfLesson(key))
        return false;
    const std::optional<QUrl> url = pdfUrl(
        registry().find<Settings>().webOrigin, QString::fromStdString(m_course->tree()->item(key)->video_link));
    // A copy that is listed but not finished counts as not kept, so the caller gets false and no
    // toast.
    const DownloadRecord *kept = url ? queue()->record(url->toString(QUrl::FullyEncoded)) : nullptr;
    if (kept == nullptr || kept->status != DownloadRecord::Status::Done)
        return false;
    const QString file = queue()->openPdf(kept->url);
    // A failure to open is reported here and still returns true, because true tells the caller
    // that a kept copy exists.
    if (file.isEmpty() || !PdfDownloader::openFile(file))
        ToastUtils::showError(translate(QStringLiteral("downloadNotOpened")));
    return true;
}

void CourseDownloads::openDownloadsPage()
{
    registry().find<Navigator>().push(QStringLiteral("/downloads"));
}

} // namespace merdiva
