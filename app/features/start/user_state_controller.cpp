/*
 * Drives the start screen from the version check to sign-in or home. run() stops if an update is
 * forced; otherwise it waits briefly, then looks for a token and fetches the profile within a time
 * limit. Each coroutine holds a QPointer to the controller, because the screen can close during a
 * wait, and tests it before using members again. Failures in the version check let the start
 * continue, while failures in the profile fetch lead to sign-in.
 */
#include "user_state_controller.h"

#include "config/settings.h"
#include "core/network/headers_provider.h"
#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "core/utils/toast_utils.h"
#include "di/service_registry.h"
#include "features/session/current_user_controller.h"
#include "features/session/shared_remote_datasources.h"
#include "features/start/app_version_controller.h"
#include "platform/connectivity_service.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

namespace merdiva {

namespace {

// Tells a waiting start screen that the profile fetch has finished.
class FetchCompletion : public QObject
{
    Q_OBJECT
public:
    // Remembers a completion that happened before anyone waited for the signal.
    bool done = false;
Q_SIGNALS:
    void finished();
};

} // namespace

UserStateController::UserStateController(QObject *parent)
    : QObject(parent)
{
    // The hooks are optional; without them the initializer stays empty and fetchData skips it.
    if (registry().isRegistered<SessionStartHooks>())
        m_pushInitializer = registry().find<SessionStartHooks>().pushInitializer;
}

void UserStateController::setTimings(std::chrono::milliseconds wait, std::chrono::milliseconds fetchLimit)
{
    m_wait = wait;
    m_fetchLimit = fetchLimit;
}

void UserStateController::setPushInitializer(std::function<void()> initializer)
{
    m_pushInitializer = std::move(initializer);
}

void UserStateController::start()
{
    fireAndForget(run());
}

QCoro::Task<> UserStateController::run()
{
    QPointer<UserStateController> self(this);
    const bool forceUpdate = co_await _checkForceUpdate();
    if (!self || forceUpdate)
        co_return; // the dialog stays: the user cannot go on
    co_await checkUserState();
}

QCoro::Task<bool> UserStateController::_checkForceUpdate()
{
    QPointer<UserStateController> self(this);
    try {
        ServiceRegistry &services = registry();
        // Registered once, so a later start screen reuses the same controller, including an
        // isForceUpdate that is already true.
        if (!services.isRegistered<AppVersionController>()) {
            services.put(std::make_unique<AppVersionController>(
                             std::make_unique<SharedRemoteDatasources>(services.find<ConnectivityService>()),
                             HeadersProvider::appVersion(), services.find<Settings>().storeUrl),
                { .permanent = true });
        }
        auto &versions = services.find<AppVersionController>();
        co_await versions.checkForceUpdate();
        // The flag is read from the controller because checkForceUpdate returns nothing. If the
        // screen has closed, no dialog is pushed and false is returned; run() then stops on its
        // own lifetime test.
        if (versions.isForceUpdate() && self) {
            self->_showForceUpdateDialog(versions.storeUrl().value_or(QString()));
            co_return true;
        }
    } catch (const std::exception &error) {
        // A failed check is only logged and falls through to false, so it does not block the
        // session check.
        devLog(QStringLiteral("Error checking force update: ") + QString::fromUtf8(error.what()));
    }
    co_return false;
}

void UserStateController::_showForceUpdateDialog(const QString &storeUrl)
{
    registry().find<Navigator>().pushScreen(QStringLiteral("ForceUpdateDialog"), RouteKind::Dialog, storeUrl);
}

QCoro::Task<> UserStateController::checkUserState()
{
    QPointer<UserStateController> self(this);
    co_await QCoro::sleepFor(m_wait);
    if (self)
        co_await fetchData();
}

QCoro::Task<> UserStateController::fetchData()
{
    QPointer<UserStateController> self(this);
    // Obtained outside the try block because the catch block navigates with it too.
    auto &navigator = registry().find<Navigator>();
    try {
        // Without a token there is no profile to fetch, so the user goes straight to sign-in
        // without an error toast.
        if (!registry().find<HiveServices>().getToken()) {
            navigator.replaceAllWith(QStringLiteral("/dektop-login"));
            co_return;
        }

        // The fetch goes on after the limit; its result still applies then.
        auto *completion = new FetchCompletion;
        QPointer<FetchCompletion> completionGuard(completion);
        auto &currentUser = registry().find<CurrentUserController>();
        // The completion object deletes itself from this callback rather than belonging to the
        // coroutine, so it outlives a timeout and is still there when a late fetch ends.
        QCoro::connect(currentUser.getDesktopUser(), completion, [completion] {
            completion->done = true;
            Q_EMIT completion->finished();
            completion->deleteLater();
        });
        // A fetch that ended at once has already emitted finished, and waiting for it now would
        // last the whole limit. The object is still readable, as deleteLater takes effect only
        // once control returns to the event loop.
        bool finished = completion->done;
        if (!finished) {
            const auto signalled = co_await qCoro(completion, &FetchCompletion::finished, m_fetchLimit);
            // The awaited optional is empty when the limit passes before the signal.
            finished = signalled.has_value();
        }
        if (!finished) {
            devLog(QStringLiteral("User data fetch timed out after 15 seconds"));
            // Thrown so that a timeout takes the same path as other failures: sign-in and the
            // error toast.
            throw std::runtime_error("User data fetch timeout");
        }
        // Members are used again only after this test, since the screen may have closed during the
        // fetch.
        if (self && registry().find<CurrentUserController>().desktopUser()) {
            if (m_pushInitializer)
                m_pushInitializer();
            navigator.replaceAllWith(QStringLiteral("/dektop-nav"));
        }
    } catch (const std::exception &error) {
        devLog(QStringLiteral("Error during user data fetch: ") + QString::fromUtf8(error.what()));
        // With the screen gone, the error is logged but neither navigation nor a toast disturbs
        // what is shown now.
        if (self) {
            navigator.replaceAllWith(QStringLiteral("/dektop-login"));
            ToastUtils::showError(QStringLiteral("errorOccuredPleaseCloseTheAppAndTryAgain"));
        }
    }
}

} // namespace merdiva

#include "user_state_controller.moc"
