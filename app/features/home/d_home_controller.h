#pragma once

#include "core/services/hive_services.h"
#include "di/controller.h"
#include "di/qml_singleton.h"
#include "features/courses/purchase_list_model.h"
#include "notification_list_model.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

class QQmlEngine;

namespace merdiva {

class DHomeDatasource;

// What the desktop home shows of the signed-in user: the purchased courses,
// the notifications (unread first) and the busy flag of the purchases fetch.
class DHomeController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    MERDIVA_REGISTRY_SINGLETON(DHomeController)
    Q_PROPERTY(merdiva::PurchaseListModel *purchasedCourses READ purchasedCourses CONSTANT)
    Q_PROPERTY(merdiva::NotificationListModel *notifications READ notifications CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // The last fetch of each list failed: its screen says so and offers to try again.
    Q_PROPERTY(bool purchasesFailed READ purchasesFailed NOTIFY loadFailuresChanged)
    Q_PROPERTY(bool notificationsFailed READ notificationsFailed NOTIFY loadFailuresChanged)
    // The lesson the student studied last: {courseTitle, lessonTitle, place
    // ("12:40 / 23:00", or "12:40" while its length is unknown)}; empty when none.
    Q_PROPERTY(QVariantMap lastLesson READ lastLesson NOTIFY studyRecordsChanged)

public:
    static inline const QString kDetailsSheet = QStringLiteral("NotificationDetailsSheet");

    DHomeController(HiveServices &hive, DHomeDatasource &datasource, QObject *parent = nullptr);

    // With a stored token, the purchases and then the notifications.
    void onInit() override;

    [[nodiscard]] PurchaseListModel *purchasedCourses() { return &m_purchasedCourses; }
    [[nodiscard]] NotificationListModel *notifications() { return &m_notifications; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] bool purchasesFailed() const { return m_purchasesFailed; }
    [[nodiscard]] bool notificationsFailed() const { return m_notificationsFailed; }

    // Both do nothing without a stored token; a failure keeps the list.
    QCoro::Task<> fetchPurchasedCourses();
    QCoro::Task<> fetchNotifications();
    // Read on screen at once, then on the server; back to unread when the
    // server does not confirm.
    QCoro::Task<> readNotification(std::int64_t id);

    // The purchased course screen fetches only when it finds nothing.
    Q_INVOKABLE void loadPurchasedCoursesIfEmpty();
    // The screens' "Retry" after a failed fetch.
    Q_INVOKABLE void retryPurchasedCourses();
    Q_INVOKABLE void retryNotifications();
    // A click on a row: an unread notification is marked read (not waited
    // for), then the details sheet shows the notification as it was.
    Q_INVOKABLE void openNotification(int row);

    [[nodiscard]] QVariantMap lastLesson() const { return m_lastLesson; }
    // The last lesson and the purchased cards' progress read again from the
    // settings store (when the home shows, after a lesson).
    Q_INVOKABLE void refreshStudyRecords();
    // Opens the last lesson's course, which selects that lesson at its place.
    Q_INVOKABLE void continueLastLesson();

Q_SIGNALS:
    void isLoadingChanged();
    void loadFailuresChanged();
    void studyRecordsChanged();

private:
    QCoro::Task<> initialLoad();
    [[nodiscard]] bool hasToken() const;
    void setLoading(bool loading);
    void setFailed(bool &flag, bool failed);

    HiveServices &m_hive;
    DHomeDatasource &m_datasource;
    PurchaseListModel m_purchasedCourses;
    NotificationListModel m_notifications;
    bool m_isLoading = false;
    bool m_purchasesFailed = false;
    bool m_notificationsFailed = false;
    QVariantMap m_lastLesson;
    std::optional<HiveServices::LastLesson> m_last;
};

} // namespace merdiva
