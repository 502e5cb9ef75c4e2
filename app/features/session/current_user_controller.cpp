/*
 * Keeps the signed-in user in memory and sends the app to sign-in when there is none. A fetched
 * profile goes through setDesktopUser(), which signals the change to QML; a failed fetch or a
 * sign-out replaces the open routes with the sign-in route.
 */
#include "current_user_controller.h"

#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "di/service_registry.h"
#include "features/session/shared_remote_datasources.h"

#include <QJsonDocument>
#include <QPointer>

namespace merdiva {

namespace {

const QString kSignInRoute = QStringLiteral("/dektop-login");

} // namespace

CurrentUserController::CurrentUserController(SharedRemoteDatasources &shared, QObject *parent)
    : Controller(parent)
    , m_shared(shared)
{
}

void CurrentUserController::setDesktopUser(UserModel user)
{
    m_desktopUser = std::move(user);
    logInfo(QString::fromStdString(m_desktopUser->toJson().dump()));
    Q_EMIT desktopUserChanged();
}

QCoro::Task<> CurrentUserController::getDesktopUser()
{
    // The controller may be destroyed while the request is pending, so the guard is checked before
    // any member is touched.
    const QPointer<CurrentUserController> self(this);
    FailureOr<UserModel> result = co_await m_shared.getUserDataDesktop();
    if (!self)
        co_return;
    if (result.isFailure()) {
        showSignIn();
        co_return;
    }
    setDesktopUser(result.takeValue());
}

QString CurrentUserController::studentKey() const
{
    // A user without an id gives the same empty key as no user; id 42 gives "42".
    return m_desktopUser && m_desktopUser->id ? QString::number(*m_desktopUser->id) : QString();
}

void CurrentUserController::logUserOut()
{
    // The request takes its headers, with the token, before it first waits,
    // so it still carries the session that ends below.
    fireAndForget(m_shared.logout());
    auto &hive = registry().find<HiveServices>();
    hive.removeToken();
    // Where this student left each lesson, and what they studied, is theirs alone.
    hive.removeLessonPositions();
    hive.removeStudyRecords();
    // Cleared before the signal, so that bindings which read desktopUser again get null.
    m_desktopUser.reset();
    Q_EMIT desktopUserChanged();
    showSignIn();
}

void CurrentUserController::showSignIn()
{
    registry().find<Navigator>().replaceAllWith(kSignInRoute);
}

QVariant CurrentUserController::desktopUserValue() const
{
    if (!m_desktopUser)
        return {};
    // The model's JSON goes through text because Qt's own parser is what yields a QVariant map.
    return QJsonDocument::fromJson(QByteArray::fromStdString(m_desktopUser->toJson().dump())).toVariant();
}

} // namespace merdiva
