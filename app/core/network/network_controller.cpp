/*
 * Turns the connectivity service's results into log lines and, when they report no link, an error
 * toast. One check at start-up and each later change signal end in the same handler, so both are
 * judged alike. The start-up check is a coroutine that can outlast the controller, while the
 * signal is tied to it by a stored connection.
 */
#include "network_controller.h"

#include "core/routes/navigator.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "core/utils/toast_utils.h"
#include "di/service_registry.h"

#include <QPointer>
#include <QStringList>

namespace merdiva {

NetworkController::NetworkController(ConnectivityService &connectivity, QObject *parent)
    : Controller(parent)
    , m_connectivity(connectivity)
{
}

void NetworkController::onInit()
{
    fireAndForget(initConnectivity());
    _connectivitySubscription = connect(
        &m_connectivity, &ConnectivityService::connectivityChanged, this, &NetworkController::_updateConnectionStatus);
}

void NetworkController::onClose()
{
    disconnect(_connectivitySubscription);
}

QCoro::Task<> NetworkController::initConnectivity()
{
    // The controller can be destroyed during the await below; the pointer then reads null, and the
    // coroutine ends without touching a member.
    const QPointer<NetworkController> self(this);
    QList<ConnectivityResult> results;
    try {
        results = co_await m_connectivity.checkConnectivity();
    } catch (const ConnectivityError &error) {
        // A failed check is only logged and shows no toast, since it says nothing about the link.
        devLog(QStringLiteral("Couldn't check connectivity status: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    if (!self)
        co_return;
    _updateConnectionStatus(results);
}

void NetworkController::_updateConnectionStatus(const QList<ConnectivityResult> &results)
{
    QStringList names;
    QStringList qualified;
    for (const ConnectivityResult result : results) {
        names.append(connectivityName(result));
        qualified.append(QStringLiteral("ConnectivityResult.") + connectivityName(result));
    }
    devLog(QStringLiteral("Connectivity Status: [") + qualified.join(QStringLiteral(", ")) + QLatin1Char(']'));
    devLog(QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']'));
    // An empty list also returns here: it logs "[]" and counts as connected.
    if (!results.contains(ConnectivityResult::None))
        return;
    devLog(QStringLiteral("No internet connection"));
    // Before the first route there is no screen to show a toast on.
    ServiceRegistry &services = registry();
    if (services.isRegistered<Navigator>() && services.find<Navigator>().depth() > 0)
        ToastUtils::showError(QStringLiteral("noInternet"));
}

} // namespace merdiva
