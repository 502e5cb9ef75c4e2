#pragma once

#include "core/services/hive_services.h"
#include "core/utils/periodic_timer.h"
#include "course_tree_model.h"
#include "di/controller.h"
#include "lesson_order.h"
#include "records/content_model.h"

#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <vector>

namespace merdiva {

class DCourseRemoteDatasource;

// What the course content screen shows of one course: its chapters as a tree,
// whether they are loading, the selected lesson and the video to play. Lives
// as long as the content route; every visit starts empty.
class DPurchasedCourseVideosController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the course route's binding and handed to its screen")
    Q_PROPERTY(merdiva::CourseTreeModel *tree READ tree CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // The last fetch failed: the screen says so and offers to try again.
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isSelecting READ isSelecting NOTIFY isSelectingChanged)
    Q_PROPERTY(QString currentVideoUrl READ currentVideoUrl NOTIFY currentVideoUrlChanged)
    // Null while nothing is selected.
    Q_PROPERTY(QVariant selectedLessonId READ selectedLessonIdValue NOTIFY selectedLessonIdChanged)
    Q_PROPERTY(QString courseTitle READ courseTitle NOTIFY courseChanged)
    // The videos around the selected lesson, in the tree's order.
    Q_PROPERTY(bool hasNextLesson READ hasNextLesson NOTIFY selectedLessonIdChanged)
    Q_PROPERTY(bool hasPreviousLesson READ hasPreviousLesson NOTIFY selectedLessonIdChanged)
    Q_PROPERTY(QString nextLessonTitle READ nextLessonTitle NOTIFY selectedLessonIdChanged)
    // Seconds left before the next lesson plays by itself; 0 while none is offered.
    Q_PROPERTY(int nextLessonCountdown READ nextLessonCountdown NOTIFY nextLessonCountdownChanged)
    // Why the list is empty when it is not for want of content (a translation key), or empty.
    Q_PROPERTY(QString contentNotice READ contentNotice NOTIFY courseChanged)
    // Why the selected lesson shows no video (a translation key), or empty.
    Q_PROPERTY(QString paneNotice READ paneNotice NOTIFY currentVideoUrlChanged)
    // Of the lessons that can be marked read, how many are; both 0 before the content is in.
    Q_PROPERTY(int readCount READ readCount NOTIFY progressChanged)
    Q_PROPERTY(int readableCount READ readableCount NOTIFY progressChanged)
    // The content is the one kept for studying without a network: only the
    // downloaded lessons play.
    Q_PROPERTY(bool studyingOffline READ studyingOffline NOTIFY courseChanged)

public:
    static constexpr std::chrono::milliseconds kSelectionDelay { 200 };
    // The offer of the next lesson at the end of one.
    static constexpr int kNextLessonSeconds = 5;

    explicit DPurchasedCourseVideosController(DCourseRemoteDatasource &datasource, QObject *parent = nullptr);

    void onClose() override;

    [[nodiscard]] CourseTreeModel *tree() { return &m_tree; }
    [[nodiscard]] const std::vector<ContentModel> &courseContent() const { return m_courseContent; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] bool loadFailed() const { return m_loadFailed; }
    [[nodiscard]] bool isSelecting() const { return m_isSelecting; }
    [[nodiscard]] QString currentVideoUrl() const { return m_currentVideoUrl; }
    [[nodiscard]] std::optional<std::int64_t> selectedLessonId() const { return m_selectedLessonId; }
    [[nodiscard]] QVariant selectedLessonIdValue() const;
    // The course's title, or "Course Content" in the interface language.
    [[nodiscard]] QString courseTitle() const;
    [[nodiscard]] QString contentNotice() const;
    [[nodiscard]] QString paneNotice() const { return m_paneNotice; }
    [[nodiscard]] int readCount() const { return m_progress.read; }
    [[nodiscard]] int readableCount() const { return m_progress.total; }
    [[nodiscard]] bool studyingOffline() const { return m_studyingOffline; }
    [[nodiscard]] bool hasNextLesson() const { return neighbour(1).has_value(); }
    [[nodiscard]] bool hasPreviousLesson() const { return neighbour(-1).has_value(); }
    [[nodiscard]] QString nextLessonTitle() const;
    [[nodiscard]] int nextLessonCountdown() const { return m_nextLessonCountdown; }
    // Seam for tests: the countdown's one-second timer.
    void setCountdownTimer(PeriodicTimerFactory startTimer) { m_startTimer = std::move(startTimer); }
    // The text form of the course's id; empty without one.
    [[nodiscard]] QString courseId() const;

    // The screen's start: the route's purchase (or nothing) names the course,
    // whose content is then fetched without waiting. A purchase without a
    // course (a bundle) has no content here, and nothing is asked.
    Q_INVOKABLE void openCourse(const QVariant &purchase);

    // A failure keeps the list and is shown as an error toast; a success
    // replaces the list in one change and selects the video the student
    // watched last in this course, else its first video.
    QCoro::Task<> fetchCourseContent(QString courseId);
    // After 200 ms the item is selected and its link becomes the video to
    // play; a selection arriving meanwhile is dropped.
    QCoro::Task<> selectLesson(ContentItem item);
    // The badge of the lesson with tree key `key` flips at once; when the
    // platform does not record it, the previous state comes back with an
    // error toast.
    QCoro::Task<> toggleRead(int key);

    // A click (or Return) on an item of the tree: a chapter or group opens or
    // closes, a lesson that is no PDF is selected. PDFs are the screen's to
    // download. Items are named by their tree key (CourseTreeModel).
    Q_INVOKABLE void activateItem(int key);
    // The selected lesson played to its end: it is marked read as a click on
    // its badge would mark it, and the next video is offered with a countdown.
    Q_INVOKABLE void lessonFinished();
    // Selects the video after or before the selected one, opening the
    // chapter and groups that hold it; ends an offer that runs.
    Q_INVOKABLE void playNextLesson();
    Q_INVOKABLE void playPreviousLesson();
    // The student stays on this lesson: the countdown ends.
    Q_INVOKABLE void cancelNextLesson();
    // The screen's "Retry" after a failed fetch.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void toggleReadOfItem(int key);
    Q_INVOKABLE [[nodiscard]] bool isPdfLesson(int key) const;
    // A PDF lesson's web path ("video_link") and title (null without one).
    Q_INVOKABLE [[nodiscard]] QString linkOf(int key) const;
    Q_INVOKABLE [[nodiscard]] QVariant titleOf(int key) const;

Q_SIGNALS:
    void isLoadingChanged();
    void isSelectingChanged();
    void currentVideoUrlChanged();
    void selectedLessonIdChanged();
    void courseChanged();
    void nextLessonCountdownChanged();
    void progressChanged();

private:
    void setLoading(bool loading);
    void setSelecting(bool selecting);
    void setCurrentVideoUrl(const QString &url, const QString &paneNotice = {});
    void setSelectedLessonId(std::optional<std::int64_t> id);
    // The new chapters, with the first video's chapter and groups opened.
    void replaceContent(std::vector<ContentModel> chapters);
    [[nodiscard]] std::optional<VideoLocation> neighbour(int step) const;
    [[nodiscard]] std::optional<VideoLocation> lastOrFirstVideo() const;
    // The read figures counted anew, and kept for the course's card.
    void recordProgress();
    // A video selected is where the student continues from on the home.
    void recordLastLesson(const ContentItem &item);
    // Opens the chapter and every group above `location`, then selects it.
    void playAt(const VideoLocation &location);
    QCoro::Task<> flipRead(int key);
    // The downloads' side of a reply or a failed fetch (when downloads are on).
    void keepForOffline(const std::vector<ContentModel> &content);
    [[nodiscard]] bool openKeptContent();
    [[nodiscard]] bool queueReadOffline(const nlohmann::ordered_json &body);
    void undoRefusedRead(qint64 courseId, qint64 itemId, bool read);
    void setNextLessonCountdown(int seconds);

    DCourseRemoteDatasource &m_datasource;
    std::vector<ContentModel> m_courseContent;
    CourseTreeModel m_tree;
    // Counts replacements of the list, so a late reply does not touch records that have gone.
    quint64 m_contentGeneration = 0;
    bool m_isLoading = false;
    bool m_loadFailed = false;
    bool m_isSelecting = false;
    QString m_currentVideoUrl;
    QString m_paneNotice;
    std::optional<std::int64_t> m_selectedLessonId;
    std::optional<std::int64_t> m_courseIdValue;
    QString m_courseTitle;
    QString m_courseImage;
    // What the purchase tells of the course's price: free or not, or nothing.
    std::optional<bool> m_freeCourse;
    bool m_studyingOffline = false;
    int m_nextLessonCountdown = 0;
    HiveServices::CourseProgress m_progress;
    PeriodicTimerFactory m_startTimer = &startPeriodicTimer;
    std::unique_ptr<PeriodicTimer> m_countdownTimer;
};

} // namespace merdiva
