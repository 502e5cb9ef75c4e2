/*
 * Lets a student go on with kept courses while the platform cannot be reached, and returns to the
 * normal session when the network does. networkChanged() keeps m_networkLost, and a change from
 * lost to present starts backOnline(). That first confirms a student who came in from the sign-in
 * page on a kept profile (m_fromSignIn), then sends the queued read marks one by one. The move to
 * the home page may have to wait (m_homeWaiting) until the offline list is the current page. The
 * controller can be destroyed while a coroutine waits, so each checks a QPointer to it before
 * touching members again.
 */
#include "offline_study.h"

#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "core/utils/toast_utils.h"
#include "di/service_registry.h"
#include "di/session_start_hooks.h"
#include "features/courses/purchase_list_model.h"
#include "features/offline/offline_courses.h"
#include "features/offline/offline_lessons.h"
#include "features/session/current_user_controller.h"
#include "features/session/shared_remote_datasources.h"

#include <QPointer>

namespace merdiva {

namespace {

const QString kHomeRoute = QStringLiteral("/dektop-nav");
const QString kSignInRoute = QStringLiteral("/dektop-login");

QString studentKey()
{
    return registry().find<CurrentUserController>().studentKey();
}

// The item with `id` anywhere below `items`.
ContentItem *findItem(std::vector<ContentItem> &items, std::int64_t id)
{
    // Searches depth first: an item, then everything below it, then its next sibling. The pointer
    // leads into the caller's own vectors, so a write through it changes that tree, and it holds
    // only while those vectors are not resized.
    for (ContentItem &item : items) {
        if (item.id == id)
            return &item;
        if (ContentItem *found = findItem(item.sub_items, id))
            return found;
    }
    return nullptr;
}

} // namespace

OfflineStudy::OfflineStudy(OfflineCourses *courses, ConnectivityService &connectivity, QObject *parent)
    : Controller(parent)
    , m_courses(courses)
    , m_connectivity(connectivity)
    , m_datasource(connectivity)
{
}

void OfflineStudy::onInit()
{
    if (m_courses == nullptr)
        return;
    connect(&m_connectivity, &ConnectivityService::connectivityChanged, this, &OfflineStudy::networkChanged);
    connect(m_courses, &OfflineCourses::coursesChanged, this, &OfflineStudy::refresh);
    auto &currentUser = registry().find<CurrentUserController>();
    connect(&currentUser, &CurrentUserController::desktopUserChanged, this, [this, &currentUser] {
        // The profile is stored before refresh() runs, because refresh() reads lastStudent() to
        // decide on the offer.
        if (currentUser.desktopUser())
            m_courses->rememberStudent(*currentUser.desktopUser());
        refresh();
    });
    // A student's first download on this machine makes them one to remember.
    if (registry().isRegistered<OfflineLessons>()) {
        connect(&registry().find<OfflineLessons>(), &OfflineLessons::downloadMade, this, [this, &currentUser] {
            if (currentUser.desktopUser())
                m_courses->rememberStudent(*currentUser.desktopUser());
        });
    }
    // This connection is what ends a postponed move home: each stack change asks again whether the
    // offline list is now the current page.
    if (registry().isRegistered<Navigator>())
        connect(&registry().find<Navigator>(), &Navigator::stackChanged, this, &OfflineStudy::leaveOfflineHomeIfOnline);
    refresh();
    // The signal reports later changes only, so the state at the start has to be asked for.
    fireAndForget(checkNetwork());
}

QCoro::Task<> OfflineStudy::checkNetwork()
{
    const QPointer<OfflineStudy> self(this);
    try {
        const QList<ConnectivityResult> links = co_await m_connectivity.checkConnectivity();
        // The flag flips, and changed() goes out, only when the answer differs from what is held.
        // The self test comes first because m_networkLost is a member.
        if (self && links.contains(ConnectivityResult::None) != m_networkLost) {
            m_networkLost = !m_networkLost;
            Q_EMIT changed();
        }
    } catch (const ConnectivityError &error) {
        devLog(QStringLiteral("Offline study: ") + QString::fromUtf8(error.what()));
    }
}

bool OfflineStudy::unreachable(const Failure &failure)
{
    // An unknown failure is treated like a missing answer: the callers then keep their state and
    // wait. Failures of other kinds count as the platform's refusal and are acted on.
    return failure.kind == FailureKind::NetworkFailure || failure.kind == FailureKind::UnknownFailure;
}

void OfflineStudy::refresh()
{
    bool offer = false;
    // The offer needs both a stored token and a remembered student; with either missing it is
    // withdrawn.
    if (m_courses != nullptr && registry().find<HiveServices>().getToken())
        offer = m_courses->lastStudent().has_value();
    m_signInOffer = offer;
    Q_EMIT changed();
}

bool OfflineStudy::homeOffer() const
{
    const QString student = m_courses != nullptr ? studentKey() : QString();
    // Without a course store the student is empty, so the last test, which uses m_courses, is not
    // reached.
    return m_networkLost && !student.isEmpty() && !m_courses->keptCourses(student).empty();
}

QVariantList OfflineStudy::courses() const
{
    QVariantList shown;
    const QString student = m_courses != nullptr ? studentKey() : QString();
    if (student.isEmpty())
        return shown;
    for (const KeptCourse &course : m_courses->keptCourses(student)) {
        shown.append(QVariantMap { { QStringLiteral("courseId"), qint64(course.courseId) },
            { QStringLiteral("title"), course.title },
            { QStringLiteral("lessons"), m_courses->downloadedCount(student, course) } });
    }
    return shown;
}

void OfflineStudy::studyFromSignIn()
{
    if (m_courses == nullptr)
        return;
    std::optional<UserModel> student = m_courses->lastStudent();
    // The offer was worked out earlier and the remembered student may be gone by now; refresh()
    // then brings it up to date.
    if (!student) {
        refresh();
        return;
    }
    // The kept profile stands in until the platform can be asked for the real one.
    m_fromSignIn = true;
    // The user is set before the page opens, since courses() lists by the current user's key.
    registry().find<CurrentUserController>().setDesktopUser(std::move(*student));
    registry().find<Navigator>().replaceAllWith(kRoute);
}

void OfflineStudy::openList()
{
    registry().find<Navigator>().push(kRoute);
}

void OfflineStudy::back()
{
    auto &navigator = registry().find<Navigator>();
    // A list pushed by openList() has a page beneath it to return to. After studyFromSignIn() the
    // list is the whole stack, so back means the sign-in page, and m_fromSignIn is cleared so that
    // a returning network does not carry the student on to the home page from there.
    if (navigator.depth() > 1) {
        navigator.smartBack();
        return;
    }
    m_fromSignIn = false;
    navigator.replaceAllWith(kSignInRoute);
}

void OfflineStudy::openCourse(qint64 courseId)
{
    if (m_courses == nullptr)
        return;
    const std::optional<KeptCourse> kept = m_courses->keptCourse(studentKey(), courseId);
    if (!kept)
        return;
    // The same purchase a card without one opens: the course's id and title.
    const PurchaseCourseModel purchase = PurchaseCourseModel::fromJson(
        Json { { "webinar", { { "id", courseId }, { "title", kept->title.toStdString() } } } });
    registry().find<Navigator>().push(PurchaseListModel::kCourseRoute, QVariant::fromValue(purchase));
}

void OfflineStudy::networkChanged(const QList<ConnectivityResult> &links)
{
    const bool lost = links.contains(ConnectivityResult::None);
    // Worked out before m_networkLost is overwritten, or the change could not be seen. Lost
    // followed by online gives true; a second online report gives false, so backOnline() is not
    // started again.
    const bool returned = m_networkLost && !lost;
    m_networkLost = lost;
    Q_EMIT changed();
    if (returned)
        fireAndForget(backOnline());
}

QCoro::Task<> OfflineStudy::backOnline()
{
    const QPointer<OfflineStudy> self(this);
    if (m_fromSignIn) {
        // As the start does it with a stored token: the profile, then the home.
        FailureOr<UserModel> profile = co_await registry().find<SharedRemoteDatasources>().getUserDataDesktop();
        if (!self)
            co_return;
        // Either failure ends here without sending marks. When the platform was not reached,
        // m_fromSignIn stays set, so the next return of the network asks for the profile again.
        if (profile.isFailure()) {
            // Still no platform: studying goes on. Refused: sign-in, the token kept.
            if (!unreachable(profile.failure())) {
                m_fromSignIn = false;
                registry().find<Navigator>().replaceAllWith(kSignInRoute);
            }
            co_return;
        }
        m_fromSignIn = false;
        registry().find<CurrentUserController>().setDesktopUser(profile.takeValue());
        if (registry().isRegistered<SessionStartHooks>() && registry().find<SessionStartHooks>().pushInitializer)
            registry().find<SessionStartHooks>().pushInitializer();
        // A lesson on screen is not taken away; the home follows the list.
        m_homeWaiting = true;
        // Called directly too, because the list may already be on screen and no stack change would
        // then follow.
        leaveOfflineHomeIfOnline();
    }
    co_await sendQueuedToggles();
}

void OfflineStudy::leaveOfflineHomeIfOnline()
{
    if (!m_homeWaiting)
        return;
    auto &navigator = registry().find<Navigator>();
    if (navigator.currentRouteName() != kRoute)
        return;
    // Cleared before navigating: replacing the stack can bring stackChanged back into this method,
    // which then returns at once.
    m_homeWaiting = false;
    navigator.replaceAllWith(kHomeRoute);
}

QCoro::Task<> OfflineStudy::sendQueuedToggles()
{
    const QString student = m_courses != nullptr ? studentKey() : QString();
    // While one send is waiting for its answer, the network may go and return; m_sending keeps a
    // second loop from sending the same front mark again.
    if (student.isEmpty() || m_sending)
        co_return;
    const QPointer<OfflineStudy> self(this);
    m_sending = true;
    for (;;) {
        // Read afresh in each round, since the front mark was dropped and others may have been
        // queued during the wait.
        const std::vector<QueuedToggle> queued = m_courses->queuedToggles(student);
        if (queued.empty())
            break;
        const QueuedToggle first = queued.front();
        const FailureOr<void> result = co_await m_datasource.toggleRead(QString::number(first.courseId), first.body);
        if (!self)
            co_return;
        // No answer: the mark waits for the next time the network comes back.
        if (result.isFailure() && unreachable(result.failure()))
            break;
        // Dropped only after an answer, accepted or refused. Without one the loop has already
        // ended, so the mark keeps its place at the front and the order holds.
        m_courses->dropFirstToggle(student);
        if (result.hasValue())
            continue;
        const qint64 itemId = std::stoll(first.body.at("item_id").get<std::string>());
        // The mark carries the state the student wanted, so its opposite is what a refusal
        // restores: a refused "read" (true) sets the item back to false.
        const bool previous = !first.body.at("status").get<bool>();
        if (std::optional<KeptCourse> kept = m_courses->keptCourse(student, first.courseId)) {
            for (ContentModel &chapter : kept->content) {
                if (ContentItem *item = chapter.items ? findItem(*chapter.items, itemId) : nullptr)
                    item->auth_has_read = previous;
            }
            // The edits above touch only the local course; this call hands them to the store.
            m_courses->updateKeptContent(student, first.courseId, kept->content);
        }
        // Emitted even when the course is no longer kept, so a listener showing the item can still
        // undo the mark.
        Q_EMIT toggleRefused(first.courseId, itemId, previous);
        ToastUtils::showError(result.failure().message);
    }
    if (self)
        m_sending = false;
}

} // namespace merdiva
