/*
 * Runs the screen of a purchased course: it fetches the chapters, picks a first video, and keeps
 * the selection, the URL to play and the read marks. A fetched course goes through
 * replaceContent(), which rebuilds the tree and selects the first video; activating a row and
 * moving to a neighbouring lesson also end in selectLesson(). The tree model works on the same
 * records as this class, so they are changed in place and the tree is told afterwards. The
 * coroutines here can outlive the controller, so each checks a QPointer to it after waiting and
 * before touching a member.
 */
#include "d_purchased_course_videos_controller.h"

#include "core/services/translations.h"

#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "core/utils/toast_utils.h"
#include "d_course_remote_datasource.h"
#include "platform/mpv_player.h"
#include "records/purchase_course_model.h"

#include <QPointer>

#include <qcoro/qcorotimer.h>

namespace merdiva {

DPurchasedCourseVideosController::DPurchasedCourseVideosController(DCourseRemoteDatasource &datasource, QObject *parent)
    : Controller(parent)
    , m_datasource(datasource)
    , m_tree(m_courseContent, this)
{
}

void DPurchasedCourseVideosController::onClose()
{
    cancelNextLesson();
    // Besides emptying the tree, this raises m_contentGeneration, so a read toggle still waiting
    // for its reply will not write to records that are gone.
    replaceContent({});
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
        // The title comes from the webinar or else the bundle, but the id only from a webinar. A
        // bundle therefore shows its title, fetches nothing and gets the text of contentNotice().
        const auto &course = bought.webinar ? bought.webinar : bought.bundle;
        m_courseIdValue = bought.webinar ? bought.webinar->id : std::nullopt;
        if (course && course->title)
            m_courseTitle = QString::fromStdString(*course->title);
    }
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
    m_tree.setSelectedId(id);
    Q_EMIT selectedLessonIdChanged();
}

// `courseId` is taken by value because the coroutine goes on after its caller has returned, when a
// reference could dangle.
QCoro::Task<> DPurchasedCourseVideosController::fetchCourseContent(QString courseId)
{
    const QPointer<DPurchasedCourseVideosController> self(this);
    setLoading(true);
    FailureOr<std::vector<ContentModel>> result = co_await m_datasource.fetchCourseContent(std::move(courseId));
    if (!self)
        co_return;
    // A failed fetch leaves the chapters already shown in place and only sets this flag and shows
    // the message.
    m_loadFailed = result.isFailure();
    if (result.isFailure())
        ToastUtils::showError(result.failure().message);
    else
        replaceContent(result.takeValue());
    setLoading(false);
}

void DPurchasedCourseVideosController::retry()
{
    // The loading check keeps a second fetch from starting beside a running one.
    if (m_courseIdValue && !m_isLoading)
        fireAndForget(fetchCourseContent(courseId()));
}

void DPurchasedCourseVideosController::replaceContent(std::vector<ContentModel> chapters)
{
    // A running countdown leads to a lesson of the old content, so it ends before that content
    // goes.
    cancelNextLesson();
    // Marks item pointers taken before this point as outdated; toggleReadOf() compares the number
    // after its wait.
    ++m_contentGeneration;
    const std::optional<VideoLocation> video = findFirstVideo(chapters);
    std::optional<ContentItem> selected;
    if (video) {
        // The chapter is expanded and every group above the video opened; the
        // video itself is left as it is.
        ContentModel &chapter = chapters[video->chapter];
        chapter.isExpanded = true;
        // The first index of the path picks an entry of the chapter, each further one an entry of
        // the group before it. With the path {2, 0}, items[2] is opened and its sub_items[0] is
        // selected.
        ContentItem *current = &(*chapter.items)[video->path.front()];
        for (std::size_t step = 1; step < video->path.size(); ++step) {
            if (current->sub_items.empty())
                break;
            current->isOpen = true;
            current = &current->sub_items[video->path[step]];
        }
        // A copy, so the selection does not depend on records that may be replaced during the
        // delay in selectLesson().
        selected = *current;
    }
    m_courseContent = std::move(chapters);
    // Must follow the assignment directly: until then the tree's rows still point into the
    // previous records.
    m_tree.rebuild();
    if (selected)
        fireAndForget(selectLesson(std::move(*selected)));
}

namespace {

// A selected lesson with nothing to play says why instead of asking for a
// selection once more.
QString paneNoticeFor(const ContentItem &item)
{
    // Tested before the link, so a session without a link is reported as a session and not as a
    // lesson lacking a video.
    if (item.type == "session" || item.file_type == "session")
        return QStringLiteral("liveSessionNotPlayedHere");
    if (item.video_link.empty())
        return QStringLiteral("lessonHasNoVideo");
    return {};
}

} // namespace

// Takes the item by value, since the records can be replaced while it waits. A call made while
// another selection is waiting is dropped, not queued, so the first one wins.
QCoro::Task<> DPurchasedCourseVideosController::selectLesson(ContentItem item)
{
    devLog(QStringLiteral("Setting lesson: ") + QString::fromStdString(item.video_link));
    if (m_isSelecting)
        co_return;
    const QPointer<DPurchasedCourseVideosController> self(this);
    setSelecting(true);
    co_await QCoro::sleepFor(kSelectionDelay);
    if (!self)
        co_return;
    setSelectedLessonId(item.id);
    setCurrentVideoUrl(QString::fromStdString(item.video_link), paneNoticeFor(item));
    setSelecting(false);
}

void DPurchasedCourseVideosController::activateRow(int row)
{
    switch (m_tree.kindAt(row)) {
    case CourseTreeModel::Kind::Chapter:
    case CourseTreeModel::Kind::Group:
        m_tree.toggleExpanded(row);
        return;
    case CourseTreeModel::Kind::Lesson:
        // A PDF is not selected here; isPdfLessonAt() and linkAt() let a caller recognise it and
        // get its link.
        if (m_tree.itemAt(row)->file_type != "pdf")
            fireAndForget(selectLesson(*m_tree.itemAt(row)));
        return;
    case CourseTreeModel::Kind::EmptyGroup:
        return;
    }
}

// Not a coroutine itself: the row is turned into its item at once, before any wait during which
// rows could shift, and the task of toggleReadOf() is handed on. A row that is not a lesson ends
// the program.
QCoro::Task<> DPurchasedCourseVideosController::toggleRead(int row)
{
    if (m_tree.kindAt(row) != CourseTreeModel::Kind::Lesson)
        qFatal("DPurchasedCourseVideosController: row %d has no read badge", row);
    return toggleReadOf(m_tree.itemAt(row));
}

// Shows the new state at once and takes it back if the service refuses. `item` must point into
// m_courseContent. Without a course id or an item id nothing is sent, and the change stays in the
// record only.
QCoro::Task<> DPurchasedCourseVideosController::toggleReadOf(ContentItem *item)
{
    const bool previous = item->auth_has_read;
    item->auth_has_read = !previous;
    // The item may sit in a closed group and have no row; its record is changed all the same.
    if (const std::optional<int> row = m_tree.rowOf(item))
        m_tree.itemChanged(*row);
    if (!m_courseIdValue || !item->id)
        co_return;

    const nlohmann::ordered_json body {
        { "item", toggleKindKey(*item) },
        { "item_id", std::to_string(*item->id) },
        { "status", !previous },
    };
    const QPointer<DPurchasedCourseVideosController> self(this);
    const quint64 generation = m_contentGeneration;
    const FailureOr<void> result = co_await m_datasource.toggleRead(courseId(), body);
    if (!self || result.hasValue())
        co_return;
    // The records are the same ones only while the list has not been replaced.
    if (generation == m_contentGeneration) {
        item->auth_has_read = previous;
        // The row is looked up again, because groups may have been opened or closed during the
        // wait.
        if (const std::optional<int> now = m_tree.rowOf(item))
            m_tree.itemChanged(*now);
    }
    ToastUtils::showError(result.failure().message);
}

// The video `step` places from the selected one: 0 is the selected one itself, 1 the next, -1 the
// previous. Empty when nothing is selected.
std::optional<VideoLocation> DPurchasedCourseVideosController::neighbour(int step) const
{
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
    if (!current)
        return;
    ContentItem &item = itemAt(m_courseContent, *current);
    // As the badge would: only a lesson that shows one, and only towards read.
    if (hasReadBadge(item) && !item.auth_has_read)
        fireAndForget(toggleReadOf(&item));
    // After the last video there is nothing to count down to, though the lesson has still been
    // marked as read above.
    if (!neighbour(1))
        return;
    setNextLessonCountdown(kNextLessonSeconds);
    // A tick at 1 plays the next lesson instead of showing 0. A countdown from 3 would show 3, 2,
    // 1 and start the lesson on the third tick.
    m_countdownTimer = m_startTimer(std::chrono::seconds(1), [this] {
        if (m_nextLessonCountdown > 1)
            setNextLessonCountdown(m_nextLessonCountdown - 1);
        else
            playNextLesson();
    });
}

void DPurchasedCourseVideosController::cancelNextLesson()
{
    m_countdownTimer.reset();
    // 0 stands for no countdown running.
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
    if (const std::optional<VideoLocation> next = neighbour(1))
        playAt(*next);
}

void DPurchasedCourseVideosController::playPreviousLesson()
{
    cancelNextLesson();
    if (const std::optional<VideoLocation> previous = neighbour(-1))
        playAt(*previous);
}

// Opens everything above the video so that its row is visible, then selects it. `location` must
// come from the current m_courseContent, as its indexes are used unchecked.
void DPurchasedCourseVideosController::playAt(const VideoLocation &location)
{
    ContentModel &chapter = m_courseContent[location.chapter];
    bool opened = !chapter.isExpanded;
    chapter.isExpanded = true;
    ContentItem *current = &(*chapter.items)[location.path.front()];
    for (std::size_t step = 1; step < location.path.size(); ++step) {
        // Read before the flag is set, so `opened` records whether anything was closed. Several
        // levels may open at once, hence one rebuild() below, skipped when all were open already.
        opened = opened || !current->isOpen;
        current->isOpen = true;
        current = &current->sub_items[location.path[step]];
    }
    if (opened)
        m_tree.rebuild();
    fireAndForget(selectLesson(*current));
}

void DPurchasedCourseVideosController::toggleReadAt(int row)
{
    fireAndForget(toggleRead(row));
}

bool DPurchasedCourseVideosController::isPdfLessonAt(int row) const
{
    // The kind is tested first because itemAt() gives null for a chapter.
    return m_tree.kindAt(row) == CourseTreeModel::Kind::Lesson && m_tree.itemAt(row)->file_type == "pdf";
}

QString DPurchasedCourseVideosController::linkAt(int row) const
{
    const ContentItem *item = m_tree.itemAt(row);
    return item != nullptr ? QString::fromStdString(item->video_link) : QString();
}

// An invalid QVariant, not an empty string, tells the caller that there is no title.
QVariant DPurchasedCourseVideosController::titleAt(int row) const
{
    const ContentItem *item = m_tree.itemAt(row);
    return item != nullptr && item->title ? QVariant(QString::fromStdString(*item->title)) : QVariant();
}

} // namespace merdiva
