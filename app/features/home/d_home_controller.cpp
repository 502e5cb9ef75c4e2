/*
 * Joins the purchases and notifications from the server with the study records of the local store,
 * and turns clicks on them into navigation. At start the purchases are fetched first and the
 * notifications after them; each fetch can also be repeated on its own. Fetches need a stored
 * token, and each coroutine checks that the controller still exists after it resumes. Study
 * records are looked up under the current student's key, and an empty key gives none.
 */
#include "d_home_controller.h"

#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "core/services/translations.h"
#include "core/utils/date_format.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/free_memory_release.h"
#include "core/utils/logger.h"
#include "core/utils/safe_rich_text.h"
#include "core/utils/toast_utils.h"
#include "d_home_datasource.h"
#include "di/service_registry.h"
#include "features/offline/offline_courses.h"
#include "features/session/current_user_controller.h"
#include "features/session/notifications_controller.h"

#include <QPointer>
#include <QVariantMap>

namespace merdiva {

DHomeController::DHomeController(HiveServices &hive, DHomeDatasource &datasource, QObject *parent)
    : Controller(parent)
    , m_hive(hive)
    , m_datasource(datasource)
    , m_purchasedCourses(this)
    , m_notifications(this)
{
    // The student is looked up at each call, not once here, so figures read after a change of user
    // belong to the new one. The model keeps what it read until refreshProgress.
    m_purchasedCourses.setProgressSource([this](std::int64_t courseId) {
        const QString student = registry().find<CurrentUserController>().studentKey();
        return student.isEmpty() ? std::nullopt : m_hive.getCourseProgress(student, courseId);
    });
}

void DHomeController::refreshStudyRecords()
{
    const QString student = registry().find<CurrentUserController>().studentKey();
    // m_last is kept whole because continueLastLesson needs the course id, which the map for the
    // screen leaves out.
    m_last = student.isEmpty() ? std::nullopt : m_hive.getLastLesson(student);
    QVariantMap shown;
    if (m_last) {
        // A lesson without a stored position counts as standing at its start.
        const double position = m_hive.getLessonPosition(student, m_last->videoUrl).value_or(0);
        shown = { { QStringLiteral("courseTitle"), m_last->courseTitle },
            { QStringLiteral("lessonTitle"), m_last->lessonTitle },
            { QStringLiteral("place"),
                m_last->duration > 0 ? videoClock(position) + QStringLiteral(" / ") + videoClock(m_last->duration)
                                     : videoClock(position) } };
    }
    // The cards are refreshed even when the last lesson is the same, since progress can change
    // without it. Only the lesson's own signal depends on a difference.
    m_purchasedCourses.refreshProgress();
    if (shown != m_lastLesson) {
        m_lastLesson = shown;
        Q_EMIT studyRecordsChanged();
    }
}

void DHomeController::continueLastLesson()
{
    if (!m_last)
        return;
    // All purchases are searched, not just the cards shown, so a filter typed on the course screen
    // cannot hide the course. A purchase without its course is passed over.
    const auto &purchases = m_purchasedCourses.purchases();
    const auto bought = std::find_if(purchases.begin(), purchases.end(), [&](const PurchaseCourseModel &purchase) {
        return purchase.webinar && purchase.webinar->id == m_last->courseId;
    });
    // A free course has no purchase: its card opens it as this does.
    const PurchaseCourseModel purchase = bought != purchases.end()
        ? *bought
        : PurchaseCourseModel::fromJson(
            Json { { "webinar", { { "id", m_last->courseId }, { "title", m_last->courseTitle.toStdString() } } } });
    registry().find<Navigator>().push(PurchaseListModel::kCourseRoute, QVariant::fromValue(purchase));
}

void DHomeController::onInit()
{
    // The translation service is optional. The connection hangs on the notification model, so it
    // ends with it.
    if (registry().isRegistered<TranslationService>())
        connect(&registry().find<TranslationService>(), &TranslationService::localeChanged, &m_notifications,
            &NotificationListModel::refreshLanguage);
    fireAndForget(initialLoad());
}

QCoro::Task<> DHomeController::initialLoad()
{
    // Each of the two fetches guards only itself, so this coroutine needs its own check before it
    // calls the second. The notifications are fetched even when the purchases failed.
    const QPointer<DHomeController> self(this);
    co_await fetchPurchasedCourses();
    if (!self)
        co_return;
    co_await fetchNotifications();
}

bool DHomeController::hasToken() const
{
    return m_hive.getToken().has_value();
}

void DHomeController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    // The new value is stored before the signal, since listeners read it back through isLoading.
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

QCoro::Task<> DHomeController::fetchPurchasedCourses()
{
    // Without a token the fetch ends before the busy flag is raised, so that flag and the failure
    // flag stay as they were.
    if (!hasToken())
        co_return;
    const QPointer<DHomeController> self(this);
    setLoading(true);
    FailureOr<std::vector<PurchaseCourseModel>> result = co_await m_datasource.fetchPurchasedCourses();
    if (!self)
        co_return;
    setFailed(m_purchasesFailed, result.isFailure());
    // Noted before takeValue moves the list out. A failed fetch says nothing about which courses
    // are still bought, so it must not reach purchasesSeen below, which would judge the downloads
    // by an old list.
    const bool listed = result.hasValue();
    if (result.isFailure())
        ToastUtils::showError(result.failure().message);
    else
        m_purchasedCourses.replace(result.takeValue());
    // The reply and its reading are done with, and the home has replaced the
    // screen that led to it.
    if (registry().isRegistered<FreeMemoryRelease>())
        registry().find<FreeMemoryRelease>().schedule();
    // A course no longer bought takes its downloads with it.
    if (listed && registry().isRegistered<OfflineCourses>())
        registry().find<OfflineCourses>().purchasesSeen(
            registry().find<CurrentUserController>().studentKey(), m_purchasedCourses.purchases());
    // The flag falls last, when the cards have already been replaced, so the screen does not leave
    // its busy state with the old list.
    setLoading(false);
}

// Takes the flag by reference so that both lists share one signal; it is emitted only when the
// flag really changes.
void DHomeController::setFailed(bool &flag, bool failed)
{
    if (flag == failed)
        return;
    flag = failed;
    Q_EMIT loadFailuresChanged();
}

void DHomeController::retryPurchasedCourses()
{
    fireAndForget(fetchPurchasedCourses());
}

void DHomeController::retryNotifications()
{
    fireAndForget(fetchNotifications());
}

QCoro::Task<> DHomeController::fetchNotifications()
{
    if (!hasToken())
        co_return;
    const QPointer<DHomeController> self(this);
    FailureOr<std::vector<NotificationModel>> result = co_await m_datasource.fetchNotifications();
    if (!self)
        co_return;
    // A success also passes here and clears the failure of an earlier try.
    setFailed(m_notificationsFailed, result.isFailure());
    if (result.isFailure()) {
        ToastUtils::showError(result.failure().message);
        co_return;
    }
    // The order is settled before the model receives the list, because the model keeps the order
    // it is given.
    std::vector<NotificationModel> received = result.takeValue();
    sortUnreadFirst(received);
    devLog(notificationIds(received));
    m_notifications.replace(std::move(received));
}

QCoro::Task<> DHomeController::readNotification(std::int64_t id)
{
    // An id that is not in the list ends with a toast, and no request is sent.
    const std::optional<int> row = m_notifications.rowOf(id);
    if (!row) {
        ToastUtils::showError(QStringLiteral("Notification not found"));
        co_return;
    }
    // A copy, as replaceAt overwrites the entry on the next line and the list may be replaced
    // during the request. It also supplies the contents for going back to unread.
    const NotificationModel found = m_notifications.notifications()[std::size_t(*row)];
    m_notifications.replaceAt(*row, found.copyWith("read"));

    const QPointer<DHomeController> self(this);
    const bool confirmed = co_await m_datasource.readNotification(id);
    if (!self || confirmed)
        co_return;
    // The list may have been replaced meanwhile: the notification is found
    // again by its id, wherever it now stands.
    if (const std::optional<int> now = m_notifications.rowOf(id))
        m_notifications.replaceAt(*now, found.copyWith("unread"));
    ToastUtils::showError(QStringLiteral("Failed to mark notification as read"));
}

void DHomeController::loadPurchasedCoursesIfEmpty()
{
    if (m_purchasedCourses.count() == 0)
        fireAndForget(fetchPurchasedCourses());
}

void DHomeController::openNotification(int row)
{
    // A row outside the list is a programming error and ends the application: with three
    // notifications, only 0 to 2 are accepted.
    if (row < 0 || row >= m_notifications.count())
        qFatal("DHomeController: no notification at row %d", row);
    // Copied because readNotification replaces the row before it first waits, and the sheet shows
    // the notification as it was. The test below is for "not read", so an entry with some other
    // status is also sent to the server, although the unread count leaves it out.
    const NotificationModel notification = m_notifications.notifications()[std::size_t(row)];
    // Without an id there is nothing to mark on the server; the sheet still opens.
    if (notification.status != "read" && notification.id)
        fireAndForget(readNotification(*notification.id));
    // A missing title or message becomes empty text, so the sheet finds all three keys.
    const QVariantMap shown {
        { QStringLiteral("title"), QString::fromStdString(notification.title.value_or(std::string())) },
        // Rich text by design, but from the server: only formatting survives.
        { QStringLiteral("message"),
            safeRichText(QString::fromStdString(notification.message.value_or(std::string()))) },
        { QStringLiteral("time"), timeStampToDateHour(notification.createdAt.value_or(0) * 1000) },
    };
    registry().find<Navigator>().pushScreen(kDetailsSheet, RouteKind::BottomSheet, shown);
}

} // namespace merdiva
