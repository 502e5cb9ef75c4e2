/*
 * Loads the public catalogue in two independent requests and keeps the results for the screens.
 * The free courses are kept twice, as plain courses and as purchase-shaped cards, so that the
 * purchased courses' card model can show them. The paid ones are picked here out of an unfiltered
 * request. A failed request shows a toast and leaves the list it would have replaced as it was.
 */
#include "shared_courses_controller.h"

#include "core/utils/fire_and_forget.h"
#include "core/utils/toast_utils.h"
#include "features/session/shared_remote_datasources.h"

#include <QPointer>

#include <algorithm>

namespace merdiva {

namespace {

// An absent value stays absent, while 0 becomes "0" and 1500 becomes "1500".
std::optional<std::string> decimalText(const std::optional<std::int64_t> &value)
{
    return value ? std::optional<std::string>(std::to_string(*value)) : std::nullopt;
}

} // namespace

PurchaseCourseModel purchaseForFreeCourse(const CourseModel &course)
{
    PurchaseCourseModel purchase;
    // There is no real purchase behind a free course, so the course's own id serves both as the
    // purchase id and as the course id.
    purchase.id = course.id;
    purchase.webinar_id = course.id;
    purchase.type = course.type;
    purchase.amount = course.price_string;
    purchase.tax = decimalText(course.tax);
    purchase.discount = decimalText(course.discount_amount);
    purchase.total_amount = decimalText(course.price_with_discount);
    purchase.created_at = course.created_at;
    purchase.expired = course.expired;
    purchase.webinar = course;
    return purchase;
}

SharedCoursesController::SharedCoursesController(SharedRemoteDatasources &shared, QObject *parent)
    : Controller(parent)
    , m_shared(shared)
    , m_freeCourseCards(this)
{
}

void SharedCoursesController::onReady()
{
    // Both requests are in flight together; either may finish first.
    fireAndForget(fetchFreeCoursesClasses());
    fireAndForget(fetchAllPaidCourses());
}

QCoro::Task<> SharedCoursesController::fetchFreeCoursesClasses()
{
    // The controller may be destroyed while the request is pending, so no member may be touched
    // after the co_await until this pointer has been checked.
    const QPointer<SharedCoursesController> self(this);
    ClassesQuery freeCourses;
    freeCourses.free = true;
    FailureOr<std::vector<CourseModel>> result = co_await m_shared.fetchClasses(freeCourses);
    if (!self)
        co_return;
    if (result.isFailure()) {
        ToastUtils::showError(result.failure().message);
        // One signal covers the list and this flag, so the flag is set before it is emitted.
        m_freeCoursesFailed = true;
        Q_EMIT freeCoursesChanged();
        co_return;
    }
    m_freeCoursesFailed = false;
    m_freeCourses = result.takeValue();
    std::vector<PurchaseCourseModel> cards;
    cards.reserve(m_freeCourses.size());
    std::transform(m_freeCourses.begin(), m_freeCourses.end(), std::back_inserter(cards), purchaseForFreeCourse);
    m_freeCourseCards.replace(std::move(cards));
    Q_EMIT freeCoursesChanged();
}

QCoro::Task<> SharedCoursesController::fetchAllPaidCourses()
{
    const QPointer<SharedCoursesController> self(this);
    FailureOr<std::vector<CourseModel>> result = co_await m_shared.fetchClasses();
    if (!self)
        co_return;
    if (result.isFailure()) {
        ToastUtils::showError(result.failure().message);
        co_return;
    }
    // The query carries no price condition, so courses with an absent or zero price are dropped
    // here: prices of none, 0 and 200 leave only the last.
    std::vector<CourseModel> courses = result.takeValue();
    std::erase_if(courses, [](const CourseModel &course) { return !course.price || *course.price == 0; });
    m_paidCourses = std::move(courses);
    Q_EMIT paidCoursesChanged();
}

void SharedCoursesController::loadFreeCoursesIfEmpty()
{
    if (m_freeCourses.empty())
        fireAndForget(fetchFreeCoursesClasses());
}

void SharedCoursesController::retryFreeCourses()
{
    fireAndForget(fetchFreeCoursesClasses());
}

} // namespace merdiva
