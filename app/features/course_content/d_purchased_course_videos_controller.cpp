/*
 * Drives the screen of one course: it fetches the chapters, or opens the kept copy when the
 * platform cannot be reached, and turns clicks, read marks and the end of a video into changes of
 * the records and the tree. New content goes in through replaceContent, which also picks the video
 * to start with. That pick and the next and previous steps go through playAt; they and clicks end
 * in selectLesson, which sets the selection, link and notice. The tree points into
 * m_courseContent, so replacing the vector needs a tree reset.
 */
#include "d_purchased_course_videos_controller.h"

#include "core/services/hive_services.h"
#include "core/services/translations.h"

#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "core/utils/toast_utils.h"
#include "d_course_remote_datasource.h"
#include "di/service_registry.h"
#include "features/courses/shared_courses_controller.h"
#include "features/offline/offline_courses.h"
#include "features/offline/offline_study.h"
#include "features/session/current_user_controller.h"
#include "platform/mpv_player.h"
#include "records/purchase_course_model.h"

#include <QPointer>

#include <qcoro/qcorotimer.h>

#include <map>
#include <memory>

namespace merdiva {

// The tree keeps a reference to m_courseContent, which is declared before it and so exists first.
// Later content is assigned into that same vector, which keeps the reference valid.
DPurchasedCourseVideosController::DPurchasedCourseVideosController(DCourseRemoteDatasource &datasource, QObject *parent)
    : Controller(parent)
    , m_datasource(datasource)
    , m_tree(m_courseContent, this)
{
    // Read marks queued offline are sent later, so a refusal arrives as this signal and not as the
    // result of flipRead.
    if (registry().isRegistered<OfflineStudy>())
        connect(&registry().find<OfflineStudy>(), &OfflineStudy::toggleRefused, this,
            &DPurchasedCourseVideosController::undoRefusedRead);
}

namespace {

// Null when downloads are not registered; callers check for it and go on without the offline side.
OfflineCourses *offlineCourses()
{
    return registry().isRegistered<OfflineCourses>() ? &registry().find<OfflineCourses>() : nullptr;
}

// Searches depth first, an item before its entries, and returns the first match. An item without
// an id never matches. The pointer is good until the vectors change.
ContentItem *findItemById(std::vector<ContentItem> &items, std::int64_t id)
{
    for (ContentItem &item : items) {
        if (item.id == id)
            return &item;
        if (ContentItem *found = findItemById(item.sub_items, id))
            return found;
    }
    return nullptr;
}

// A card without a price (the continue card's) may still be a free course.
bool isInFreeCatalogue(const std::optional<std::int64_t> &id)
{
    // False also covers "cannot tell", which is why openCourse leaves m_freeCourse unset on false
    // instead of marking the course as paid.
    if (!id || !registry().isRegistered<SharedCoursesController>())
        return false;
    const auto &free = registry().find<SharedCoursesController>().freeCourses();
    return std::ranges::any_of(free, [&](const CourseModel &course) { return course.id == id; });
}

} // namespace

// The content goes first, while the course id is still set; recordProgress skips storing for an
// empty list, so leaving does not overwrite the course's saved figures with 0 of 0.
void DPurchasedCourseVideosController::onClose()
{
    cancelNextLesson();
    replaceContent({});
    m_studyingOffline = false;
    m_tree.setUnavailable({});
    if (OfflineCourses *offline = offlineCourses())
        offline->courseLeft();
    m_loadFailed = false;
    setLoading(false);
    setSelecting(false);
    setCurrentVideoUrl({});
    setSelectedLessonId(std::nullopt);
}

QVariant DPurchasedCourseVideosController::selectedLessonIdValue() const
{
    return m_selectedLessonId ? QVariant::fromValue(qint64(*m_selectedLessonId)) : QVariant();
}

QString DPurchasedCourseVideosController::courseId() const
{
    return m_courseIdValue ? QString::number(*m_courseIdValue) : QString();
}

void DPurchasedCourseVideosController::openCourse(const QVariant &purchase)
{
    // The engine's library loads on a worker thread while the content is fetched.
    static_cast<void>(initializeVideoEngine());
    // Anything but a purchase counts as no purchase: no id, the general title.
    if (purchase.metaType() == QMetaType::fromType<PurchaseCourseModel>()) {
        const PurchaseCourseModel bought = purchase.value<PurchaseCourseModel>();
        // The title may come from a bundle, but the id below comes from the webinar alone. A
        // bundle therefore shows its title with contentNotice, and no content is fetched.
        const auto &course = bought.webinar ? bought.webinar : bought.bundle;
        m_courseIdValue = bought.webinar ? bought.webinar->id : std::nullopt;
        if (course && course->title)
            m_courseTitle = QString::fromStdString(*course->title);
        if (bought.webinar) {
            m_courseImage = QString::fromStdString(bought.webinar->image.value_or(bought.webinar->thumbnail));
            // The same rule as the catalogue's: no price or 0 is free.
            if (bought.webinar->price)
                m_freeCourse = *bought.webinar->price == 0;
            else if (isInFreeCatalogue(bought.webinar->id))
                m_freeCourse = true;
        }
    }
    // Sent even when nothing was recognised, and before the fetch, so the title and notice are on
    // screen while the content loads.
    Q_EMIT courseChanged();
    // "courses//content" is no course; the service answers it with a 404.
    if (m_courseIdValue)
        fireAndForget(fetchCourseContent(courseId()));
}

QString DPurchasedCourseVideosController::courseTitle() const
{
    return m_courseTitle.isEmpty() ? translate(QStringLiteral("courseContentTitle")) : m_courseTitle;
}

QString DPurchasedCourseVideosController::contentNotice() const
{
    return m_courseIdValue ? QString() : QStringLiteral("purchaseHasNoLessonsHere");
}

void DPurchasedCourseVideosController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void DPurchasedCourseVideosController::setSelecting(bool selecting)
{
    if (m_isSelecting == selecting)
        return;
    m_isSelecting = selecting;
    Q_EMIT isSelectingChanged();
}

void DPurchasedCourseVideosController::setCurrentVideoUrl(const QString &url, const QString &paneNotice)
{
    // The link and the notice share one signal, so both are compared. Going from a lesson without
    // a video to a live session without a link leaves the link empty, yet the new notice must
    // still be announced.
    if (m_currentVideoUrl == url && m_paneNotice == paneNotice)
        return;
    m_currentVideoUrl = url;
    m_paneNotice = paneNotice;
    logInfo(QStringLiteral("videoUrl: ") + url);
    Q_EMIT currentVideoUrlChanged();
}

void DPurchasedCourseVideosController::setSelectedLessonId(std::optional<std::int64_t> id)
{
    if (m_selectedLessonId == id)
        return;
    m_selectedLessonId = id;
    // The tree is told before the signal goes out, so whoever reacts to it finds the tree and the
    // selection in agreement. The next and previous lesson properties are read again on this
    // signal too.
    m_tree.setSelectedId(id);
    Q_EMIT selectedLessonIdChanged();
}

QCoro::Task<> DPurchasedCourseVideosController::fetchCourseContent(QString courseId)
{
    // The controller can be destroyed while the reply is awaited; the QPointer is then null and no
    // member may be touched.
    const QPointer<DPurchasedCourseVideosController> self(this);
    setLoading(true);
    FailureOr<std::vector<ContentModel>> result = co_await m_datasource.fetchCourseContent(std::move(courseId));
    if (!self)
        co_return;
    // Set before setLoading(false) at the end, because loadFailed has no signal of its own and is
    // announced through isLoadingChanged.
    m_loadFailed = result.isFailure();
    if (result.isFailure()) {
        // Without a platform, a course kept for studying offline opens as it was last seen.
        if (OfflineStudy::unreachable(result.failure()) && openKeptContent())
            m_loadFailed = false;
        else
            ToastUtils::showError(result.failure().message);
    } else {
        std::vector<ContentModel> content = result.takeValue();
        // Comes before the move into replaceContent, which would leave nothing to keep.
        keepForOffline(content);
        // Back online, the offline state is dropped before the content is replaced: the tree takes
        // up a changed unavailable rule at its next reset, and selectLesson would otherwise still
        // demand a downloaded copy.
        if (m_studyingOffline) {
            m_studyingOffline = false;
            m_tree.setUnavailable({});
            Q_EMIT courseChanged();
        }
        replaceContent(std::move(content));
    }
    setLoading(false);
}

void DPurchasedCourseVideosController::retry()
{
    // Ignored while a fetch runs, so repeated presses do not start a second one.
    if (m_courseIdValue && !m_isLoading)
        fireAndForget(fetchCourseContent(courseId()));
}

// The one way to exchange the list. The order matters: the countdown belongs to the old lessons,
// the new generation tells waiting replies that their item pointers are stale, and the tree must
// be reset right after the assignment because its nodes point at the old items. Only then are
// there keys for playAt to reveal.
void DPurchasedCourseVideosController::replaceContent(std::vector<ContentModel> chapters)
{
    cancelNextLesson();
    ++m_contentGeneration;
    m_courseContent = std::move(chapters);
    m_tree.reset();
    recordProgress();
    if (const std::optional<VideoLocation> video = lastOrFirstVideo())
        playAt(*video);
}

// Prefers the lesson recorded for this student and course. Without a student, a course id or a
// record, or when the recorded lesson is no longer found, the course's first video is taken; empty
// when it has none.
std::optional<VideoLocation> DPurchasedCourseVideosController::lastOrFirstVideo() const
{
    const QString student = registry().find<CurrentUserController>().studentKey();
    if (!student.isEmpty() && m_courseIdValue) {
        if (const auto last = registry().find<HiveServices>().getLastLessonOf(student, *m_courseIdValue)) {
            // Its own place (no step from it), while the course still has it.
            if (auto found = neighbourVideo(m_courseContent, *last, 0))
                return found;
        }
    }
    return findFirstVideo(m_courseContent);
}

namespace {

// Adds to `progress` instead of starting anew, so the chapters sum up in one figure. Items at
// every depth count: two lessons with a badge, one of them read, inside a group add 2 to total and
// 1 to read, whatever the group itself is.
void countReadable(const std::vector<ContentItem> &items, HiveServices::CourseProgress &progress)
{
    for (const ContentItem &item : items) {
        if (hasReadBadge(item)) {
            ++progress.total;
            progress.read += item.auth_has_read ? 1 : 0;
        }
        countReadable(item.sub_items, progress);
    }
}

} // namespace

void DPurchasedCourseVideosController::recordProgress()
{
    HiveServices::CourseProgress progress;
    for (const ContentModel &chapter : m_courseContent) {
        if (chapter.items)
            countReadable(*chapter.items, progress);
    }
    // The signal is sent only for changed figures, while the store below is written on each call
    // with content, a student and a course id.
    if (progress != m_progress) {
        m_progress = progress;
        Q_EMIT progressChanged();
    }
    const QString student = registry().find<CurrentUserController>().studentKey();
    // An empty list also occurs on leaving the screen and must not replace the stored progress.
    if (!student.isEmpty() && m_courseIdValue && !m_courseContent.empty())
        registry().find<HiveServices>().setCourseProgress(student, *m_courseIdValue, progress);
}

// Only a video with an id and a link can be continued from; sessions, PDFs and linkless lessons
// leave the previous record in place.
void DPurchasedCourseVideosController::recordLastLesson(const ContentItem &item)
{
    const QString student = registry().find<CurrentUserController>().studentKey();
    if (student.isEmpty() || !m_courseIdValue || !item.id || item.file_type != "video" || item.video_link.empty())
        return;
    registry().find<HiveServices>().setLastLesson(student,
        { .courseId = *m_courseIdValue,
            .courseTitle = m_courseTitle,
            .lessonId = *item.id,
            .lessonTitle = QString::fromStdString(item.title.value_or(std::string())),
            .videoUrl = QString::fromStdString(item.video_link) });
}

namespace {

// A selected lesson with nothing to play says why instead of asking for a
// selection once more.
QString paneNoticeFor(const ContentItem &item)
{
    // Tested before the link, so a session without one is reported as a live session and not as a
    // lesson lacking its video.
    if (item.type == "session" || item.file_type == "session")
        return QStringLiteral("liveSessionNotPlayedHere");
    if (item.video_link.empty())
        return QStringLiteral("lessonHasNoVideo");
    return {};
}

} // namespace

void DPurchasedCourseVideosController::keepForOffline(const std::vector<ContentModel> &content)
{
    OfflineCourses *offline = offlineCourses();
    const QString student = registry().find<CurrentUserController>().studentKey();
    if (offline == nullptr || !m_courseIdValue)
        return;
    KeptCourse course;
    course.courseId = *m_courseIdValue;
    course.title = m_courseTitle;
    course.image = m_courseImage;
    course.content = content;
    offline->contentSeenOnline(student, course, m_freeCourse);
}

// Returns false when downloads are off, there is no course id or no copy is kept; nothing has been
// changed then and the caller shows the fetch error instead.
bool DPurchasedCourseVideosController::openKeptContent()
{
    OfflineCourses *offline = offlineCourses();
    const QString student = registry().find<CurrentUserController>().studentKey();
    if (offline == nullptr || !m_courseIdValue)
        return false;
    std::optional<KeptCourse> kept = offline->keptCourse(student, *m_courseIdValue);
    if (!kept)
        return false;
    // Set before replaceContent, which starts a selection that must already check for a downloaded
    // copy.
    m_studyingOffline = true;
    if (m_courseTitle.isEmpty())
        m_courseTitle = kept->title;
    // Lessons without a copy here are shown, marked as needing the network.
    // Asked at every row's drawing: each lesson's answer is worked out once
    // (it unseals the kept course) while the screen shows this course.
    m_tree.setUnavailable([offline, student, courseId = *m_courseIdValue,
                              answers = std::make_shared<std::map<std::string, bool>>()](const ContentItem &item) {
        if (item.file_type != "video" || item.video_link.empty())
            return false;
        // try_emplace reports `added` only for a link not seen before, so playable() is asked once
        // for each link and later calls read the stored answer.
        const auto [known, added] = answers->try_emplace(item.video_link, false);
        if (added)
            known->second = offline->playable(student, courseId, QString::fromStdString(item.video_link))
                != OfflinePlay::Playable;
        return known->second;
    });
    Q_EMIT courseChanged();
    replaceContent(std::move(kept->content));
    return true;
}

// Expects the new mark to be in m_courseContent already, since that list is saved as the kept
// copy; flipRead changes the item first. True means the queue has taken over and the caller must
// not send the request or undo the mark.
bool DPurchasedCourseVideosController::queueReadOffline(const nlohmann::ordered_json &body)
{
    OfflineCourses *offline = offlineCourses();
    const QString student = registry().find<CurrentUserController>().studentKey();
    if (offline == nullptr || !m_courseIdValue || !offline->keptCourse(student, *m_courseIdValue))
        return false;
    offline->queueToggle(student, { *m_courseIdValue, body });
    offline->updateKeptContent(student, *m_courseIdValue, m_courseContent);
    // Sent now if the platform is back, else when the network returns.
    if (registry().isRegistered<OfflineStudy>())
        fireAndForget(registry().find<OfflineStudy>().sendQueuedToggles());
    return true;
}

void DPurchasedCourseVideosController::undoRefusedRead(qint64 courseId, qint64 itemId, bool read)
{
    // The refusal may concern a course opened earlier; without a course id the comparison is
    // unequal as well.
    if (m_courseIdValue != courseId)
        return;
    for (ContentModel &chapter : m_courseContent) {
        ContentItem *item = chapter.items ? findItemById(*chapter.items, itemId) : nullptr;
        if (item == nullptr)
            continue;
        item->auth_has_read = read;
        // An item the tree does not hold has no key; its record is still corrected and counted.
        if (const std::optional<int> key = m_tree.keyOf(item))
            m_tree.itemChanged(*key);
        recordProgress();
        return;
    }
}

// Takes the item by value because the list may be replaced during the delay, which would leave a
// reference dangling.
QCoro::Task<> DPurchasedCourseVideosController::selectLesson(ContentItem item)
{
    devLog(QStringLiteral("Setting lesson: ") + QString::fromStdString(item.video_link));
    // The flag stays set until the link is in place, so a second click within the delay is
    // dropped, not queued.
    if (m_isSelecting)
        co_return;
    const QPointer<DPurchasedCourseVideosController> self(this);
    setSelecting(true);
    co_await QCoro::sleepFor(kSelectionDelay);
    if (!self)
        co_return;
    setSelectedLessonId(item.id);
    QString notice = paneNoticeFor(item);
    QString url = QString::fromStdString(item.video_link);
    // A lesson that already has a notice is not looked up, so its own reason is not replaced by
    // one about downloads.
    if (m_studyingOffline && notice.isEmpty() && m_courseIdValue) {
        // Without a network only a downloaded copy plays, and only for a while.
        switch (registry().find<OfflineCourses>().playable(
            registry().find<CurrentUserController>().studentKey(), *m_courseIdValue, url)) {
        case OfflinePlay::Playable:
            break;
        case OfflinePlay::NotDownloaded:
            notice = QStringLiteral("lessonNotDownloaded");
            break;
        case OfflinePlay::SeenTooLongAgo:
            notice = QStringLiteral("offlineSeenTooLongAgo");
            break;
        }
        // Without the link the pane shows the reason instead of trying to stream.
        if (!notice.isEmpty())
            url.clear();
    }
    setCurrentVideoUrl(url, notice);
    recordLastLesson(item);
    setSelecting(false);
}

void DPurchasedCourseVideosController::activateItem(int key)
{
    switch (m_tree.kind(key)) {
    case CourseTreeModel::Kind::Chapter:
    case CourseTreeModel::Kind::Group:
        m_tree.toggleExpanded(key);
        return;
    case CourseTreeModel::Kind::Lesson:
        // The item is copied into selectLesson at the call, so the tree's pointer is not needed
        // afterwards.
        if (m_tree.item(key)->file_type != "pdf")
            fireAndForget(selectLesson(*m_tree.item(key)));
        return;
    case CourseTreeModel::Kind::EmptyGroup:
        return;
    }
}

QCoro::Task<> DPurchasedCourseVideosController::toggleRead(int key)
{
    // Not a coroutine itself, so the check runs at the call. A key of another kind is a
    // programming error and ends the program; a chapter would give flipRead a null item.
    if (m_tree.kind(key) != CourseTreeModel::Kind::Lesson)
        qFatal("DPurchasedCourseVideosController: item %d has no read badge", key);
    return flipRead(key);
}

// Changes the record first and asks the platform afterwards, so the badge reacts at once. For an
// unread lesson `previous` is false, the request carries status true, and a refusal puts false
// back.
QCoro::Task<> DPurchasedCourseVideosController::flipRead(int key)
{
    ContentItem *item = m_tree.item(key);
    const bool previous = item->auth_has_read;
    item->auth_has_read = !previous;
    m_tree.itemChanged(key);
    recordProgress();
    // Without both ids there is no request to make, and the flip stays on the screen only.
    if (!m_courseIdValue || !item->id)
        co_return;

    const nlohmann::ordered_json body {
        { "item", toggleKindKey(*item) },
        { "item_id", std::to_string(*item->id) },
        { "status", !previous },
    };
    // Studying offline, the mark waits (sealed) for the network.
    if (m_studyingOffline && queueReadOffline(body))
        co_return;
    const QPointer<DPurchasedCourseVideosController> self(this);
    // Taken before the wait: `item` points into the current list, and an equal generation
    // afterwards shows that it still does.
    const quint64 generation = m_contentGeneration;
    const FailureOr<void> result = co_await m_datasource.toggleRead(courseId(), body);
    if (!self || result.hasValue())
        co_return;
    // A connection lost during the request is handled like studying offline: the mark is kept and
    // queued. After a replacement this is skipped, since the new list does not hold this flip.
    if (OfflineStudy::unreachable(result.failure()) && generation == m_contentGeneration && queueReadOffline(body))
        co_return;
    // The records (and keys) are the same ones only while the list has not been replaced.
    if (generation == m_contentGeneration) {
        item->auth_has_read = previous;
        m_tree.itemChanged(key);
        recordProgress();
    }
    // Shown even when the list was replaced, where there is nothing left to take back.
    ToastUtils::showError(result.failure().message);
}

std::optional<VideoLocation> DPurchasedCourseVideosController::neighbour(int step) const
{
    // With nothing selected there is no neighbour, so both the next and previous properties are
    // false.
    if (!m_selectedLessonId)
        return std::nullopt;
    return neighbourVideo(m_courseContent, *m_selectedLessonId, step);
}

QString DPurchasedCourseVideosController::nextLessonTitle() const
{
    const std::optional<VideoLocation> next = neighbour(1);
    return next ? QString::fromStdString(itemAt(m_courseContent, *next).title.value_or(std::string())) : QString();
}

void DPurchasedCourseVideosController::lessonFinished()
{
    // The selected video's own place (no step from it).
    const std::optional<VideoLocation> current = neighbour(0);
    // Empty when the selected item is not among the course's videos; then nothing is marked or
    // offered.
    if (!current)
        return;
    const ContentItem &item = itemAt(m_courseContent, *current);
    // As the badge would: only a lesson that shows one, and only towards read.
    const std::optional<int> key = m_tree.keyOf(&item);
    // flipRead toggles, so an already read lesson must be kept out or replaying it would mark it
    // unread.
    if (key && hasReadBadge(item) && !item.auth_has_read)
        fireAndForget(flipRead(*key));
    // The last video ends without an offer, though it has been marked read above.
    if (!neighbour(1))
        return;
    setNextLessonCountdown(kNextLessonSeconds);
    // The count starts at 5; four ticks bring it to 1 and the fifth plays the next lesson, five
    // seconds after the end.
    m_countdownTimer = m_startTimer(std::chrono::seconds(1), [this] {
        if (m_nextLessonCountdown > 1)
            setNextLessonCountdown(m_nextLessonCountdown - 1);
        else
            playNextLesson();
    });
}

// May be called with no offer running: the count is 0 already and no signal is sent.
void DPurchasedCourseVideosController::cancelNextLesson()
{
    m_countdownTimer.reset();
    setNextLessonCountdown(0);
}

void DPurchasedCourseVideosController::setNextLessonCountdown(int seconds)
{
    if (m_nextLessonCountdown == seconds)
        return;
    m_nextLessonCountdown = seconds;
    Q_EMIT nextLessonCountdownChanged();
}

void DPurchasedCourseVideosController::playNextLesson()
{
    cancelNextLesson();
    // Looked up when it is played, not when the offer began, so it follows the selection of that
    // moment.
    if (const std::optional<VideoLocation> next = neighbour(1))
        playAt(*next);
}

void DPurchasedCourseVideosController::playPreviousLesson()
{
    cancelNextLesson();
    if (const std::optional<VideoLocation> previous = neighbour(-1))
        playAt(*previous);
}

// Opens the way to the row before selecting it. `location` must belong to the current list, as
// itemAt reads from it.
void DPurchasedCourseVideosController::playAt(const VideoLocation &location)
{
    const ContentItem &video = itemAt(m_courseContent, location);
    // A video below something other than a group is not in the tree; it plays all the same.
    if (const std::optional<int> key = m_tree.keyOf(&video))
        m_tree.reveal(*key);
    fireAndForget(selectLesson(video));
}

void DPurchasedCourseVideosController::toggleReadOfItem(int key)
{
    fireAndForget(toggleRead(key));
}

bool DPurchasedCourseVideosController::isPdfLesson(int key) const
{
    // The kind is tested first, which also keeps chapters, whose item is null, from being
    // dereferenced.
    return m_tree.kind(key) == CourseTreeModel::Kind::Lesson && m_tree.item(key)->file_type == "pdf";
}

QString DPurchasedCourseVideosController::linkOf(int key) const
{
    const ContentItem *item = m_tree.item(key);
    return item != nullptr ? QString::fromStdString(item->video_link) : QString();
}

QVariant DPurchasedCourseVideosController::titleOf(int key) const
{
    const ContentItem *item = m_tree.item(key);
    // A missing title gives a null value, not an empty string, so the screen can tell the two
    // apart; a chapter key gives null as well.
    return item != nullptr && item->title ? QVariant(QString::fromStdString(*item->title)) : QVariant();
}

} // namespace merdiva
