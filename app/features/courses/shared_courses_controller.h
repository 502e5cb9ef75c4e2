#pragma once

#include "di/controller.h"
#include "di/qml_singleton.h"
#include "features/courses/purchase_list_model.h"
#include "records/course_model.h"

#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <vector>

class QQmlEngine;

namespace merdiva {

class SharedRemoteDatasources;

// The purchase record that lets a free course share the purchased courses'
// card and content screen: the course under "webinar", a few of its values
// copied into the purchase's own fields.
[[nodiscard]] PurchaseCourseModel purchaseForFreeCourse(const CourseModel &course);

// The public catalogue for the whole run: the free (trial) courses and the
// courses with a price, each fetched once after the first frame.
class SharedCoursesController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    MERDIVA_REGISTRY_SINGLETON(SharedCoursesController)
    // The free courses as cards, each wrapped in a purchase.
    Q_PROPERTY(merdiva::PurchaseListModel *freeCourses READ freeCourseCards CONSTANT)
    // The last fetch of the free courses failed: the screen says so and offers to try again.
    Q_PROPERTY(bool freeCoursesFailed READ freeCoursesFailed NOTIFY freeCoursesChanged)

public:
    explicit SharedCoursesController(SharedRemoteDatasources &shared, QObject *parent = nullptr);

    void onReady() override;

    [[nodiscard]] const std::vector<CourseModel> &freeCourses() const { return m_freeCourses; }
    [[nodiscard]] const std::vector<CourseModel> &paidCourses() const { return m_paidCourses; }
    [[nodiscard]] PurchaseListModel *freeCourseCards() { return &m_freeCourseCards; }
    [[nodiscard]] bool freeCoursesFailed() const { return m_freeCoursesFailed; }

    QCoro::Task<> fetchFreeCoursesClasses();
    QCoro::Task<> fetchAllPaidCourses();

    // The free course screen asks again when it finds the list empty.
    Q_INVOKABLE void loadFreeCoursesIfEmpty();
    // The screen's "Retry" after a failed fetch.
    Q_INVOKABLE void retryFreeCourses();

Q_SIGNALS:
    void freeCoursesChanged();
    void paidCoursesChanged();

private:
    SharedRemoteDatasources &m_shared;
    std::vector<CourseModel> m_freeCourses;
    std::vector<CourseModel> m_paidCourses;
    PurchaseListModel m_freeCourseCards;
    bool m_freeCoursesFailed = false;
};

} // namespace merdiva
