/*
 * Keeps the selected page of the home and turns menu choices and clicks into pushes on the
 * navigator or a sign-out. Pages outside the bar are opened over the home and leave the selection
 * alone. Whether downloads take part is decided at each call by whether their service is
 * registered.
 */
#include "d_nav_controller.h"

#include "core/routes/navigator.h"
#include "di/service_registry.h"
#include "features/offline/offline_downloads.h"
#include "features/session/current_user_controller.h"

#include <algorithm>

namespace merdiva {

DNavController::DNavController(int selectedIndex, QObject *parent)
    : Controller(parent)
    , m_selectedIndex(selectedIndex)
{
}

void DNavController::onInit()
{
    // accountName is computed at each read and not stored, so passing the signal on is enough to
    // refresh it.
    connect(&registry().find<CurrentUserController>(), &CurrentUserController::desktopUserChanged, this,
        &DNavController::accountNameChanged);
}

void DNavController::selectItem(int index)
{
    if (m_selectedIndex == index)
        return;
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged();
}

QString DNavController::accountName() const
{
    const auto &user = registry().find<CurrentUserController>().desktopUser();
    if (!user || !user->full_name || user->full_name->empty())
        return QStringLiteral("username");
    return QString::fromStdString(*user->full_name);
}

QStringList DNavController::menuEntries() const
{
    if (registry().isRegistered<OfflineDownloads>())
        return { kDownloads, kLogout };
    return { kLogout };
}

void DNavController::chooseMenuEntry(const QString &value)
{
    // A value that is neither of the two entries does nothing.
    if (value == kDownloads) {
        registry().find<Navigator>().push(QStringLiteral("/downloads"));
    } else if (value == kLogout) {
        // With downloads present nothing is signed out here; the dialog's answer arrives through
        // signOut.
        if (registry().isRegistered<OfflineDownloads>() && registry().find<OfflineDownloads>().hasDownloads())
            registry().find<Navigator>().pushScreen(QStringLiteral("SignOutDownloadsDialog"), RouteKind::Dialog);
        else
            registry().find<CurrentUserController>().logUserOut();
    }
}

void DNavController::signOut(bool keepDownloads)
{
    // The downloads are forgotten before the sign-out, while the student they belong to is still
    // the current one.
    if (!keepDownloads && registry().isRegistered<OfflineDownloads>())
        (void)registry().find<OfflineDownloads>().forgetStudent();
    registry().find<CurrentUserController>().logUserOut();
}

bool DNavController::openNotificationsPage()
{
    Navigator &navigator = registry().find<Navigator>();
    // The home must be known to be in the stack before the loop below, which stops only on
    // reaching it. With home, downloads and a dialog open, back is called twice.
    const auto &stack = navigator.stack();
    if (std::none_of(stack.begin(), stack.end(), [](const Route &route) { return route.name == kHomeRoute; }))
        return false;
    while (navigator.currentRouteName() != kHomeRoute)
        navigator.back();
    // Selected only once the home is on top; when that page was already selected, no signal
    // follows.
    selectItem(kNotificationsPage);
    return true;
}

void DNavController::openPurchasedCourses()
{
    registry().find<Navigator>().pushScreen(QStringLiteral("DesktopCourseScreen"));
}

void DNavController::openFreeCourses()
{
    registry().find<Navigator>().pushScreen(QStringLiteral("DesktopFreeCoursesScreen"));
}

void DNavController::openContactSheet()
{
    registry().find<Navigator>().pushScreen(QStringLiteral("ContactUsSheet"), RouteKind::BottomSheet);
}

} // namespace merdiva
