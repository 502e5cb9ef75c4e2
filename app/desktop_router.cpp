/*
 * Holds the two lookup tables of the desktop navigation: route paths to screen names with an
 * optional binding, and screen names to their QML files. The screen name links them, so
 * "/dektop-nav" gives DHomeScreen, whose source is DHomeScreen.qml under features/home. Both
 * tables are built on first call and returned by reference, valid until the program's statics are
 * destroyed.
 */
#include "desktop_router.h"

#include "features/auth/auth_binding_d.h"

namespace merdiva {

const QList<RouteDefinition> &DesktopRouter::routes()
{
    // Paths are compared as text, so callers must spell them exactly as here. The last member is
    // the function that registers a route's services; only the sign-in route has one, the others
    // give an empty one.
    static const QList<RouteDefinition> table {
        { QStringLiteral("/"), QStringLiteral("UserState"), {} },
        { QStringLiteral("/dektop-login"), QStringLiteral("AuthScreenD"), &AuthBindingD::dependencies },
        { QStringLiteral("/dektop-nav"), QStringLiteral("DHomeScreen"), {} },
    };
    return table;
}

const QHash<QString, QString> &DesktopRouter::screenSources()
{
    // Every screen name in routes() needs an entry here. The rest have no path of their own, such
    // as ForceUpdatePage, which is opened by name when an update is required.
    static const QHash<QString, QString> sources {
        { QStringLiteral("UserState"), QStringLiteral("qrc:/Merdiva/features/start/UserState.qml") },
        { QStringLiteral("ForceUpdatePage"), QStringLiteral("qrc:/Merdiva/features/start/ForceUpdatePage.qml") },
        { QStringLiteral("ForceUpdateDialog"), QStringLiteral("qrc:/Merdiva/features/start/ForceUpdateDialog.qml") },
        { QStringLiteral("AuthScreenD"), QStringLiteral("qrc:/Merdiva/features/auth/AuthScreenD.qml") },
        { QStringLiteral("DForgotPasswordWidget"),
            QStringLiteral("qrc:/Merdiva/features/auth/DForgotPasswordWidget.qml") },
        { QStringLiteral("DCountryScreen"), QStringLiteral("qrc:/Merdiva/features/auth/DCountryScreen.qml") },
        { QStringLiteral("DResetPasswordScreen"),
            QStringLiteral("qrc:/Merdiva/features/auth/DResetPasswordScreen.qml") },
        { QStringLiteral("DHomeScreen"), QStringLiteral("qrc:/Merdiva/features/home/DHomeScreen.qml") },
        { QStringLiteral("NotificationDetailsSheet"),
            QStringLiteral("qrc:/Merdiva/features/home/NotificationDetailsSheet.qml") },
        { QStringLiteral("ContactUsSheet"), QStringLiteral("qrc:/Merdiva/features/home/ContactUsSheet.qml") },
        { QStringLiteral("DesktopCourseScreen"),
            QStringLiteral("qrc:/Merdiva/features/courses/DesktopCourseScreen.qml") },
        { QStringLiteral("DesktopFreeCoursesScreen"),
            QStringLiteral("qrc:/Merdiva/features/courses/DesktopFreeCoursesScreen.qml") },
    };
    return sources;
}

} // namespace merdiva
