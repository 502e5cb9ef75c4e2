/*
 * Holds the two tables that lead from a route path to a screen. routes() gives a path its screen
 * name and, where needed, the binding that registers the screen's controllers; screenSources()
 * gives that name its QML document and a function that collects the controllers. For example,
 * "/dektop-login" leads to "AuthScreenD" and AuthBindingD::dependencies, and "AuthScreenD" leads
 * to AuthScreenD.qml with its "auth" property. The binding has to run before the function does.
 */
#include "desktop_router.h"

#include "di/screen_controller.h"
#include "features/auth/auth_binding_d.h"
#include "features/auth/d_auth_controller.h"
#include "features/auth/d_reset_password_controller.h"
#include "features/course_content/d_course_bindings.h"
#include "features/course_content/d_purchased_course_videos_controller.h"
#include "features/offline/downloads_page_controller.h"

namespace merdiva {

const QList<RouteDefinition> &DesktopRouter::routes()
{
    // Each screen name used here needs an entry in screenSources(). Empty braces mean that the
    // route brings no binding of its own. The paths are plain string keys, so changing one means
    // changing the code that pushes it.
    static const QList<RouteDefinition> table {
        { QStringLiteral("/"), QStringLiteral("UserState"), {} },
        { QStringLiteral("/dektop-login"), QStringLiteral("AuthScreenD"), &AuthBindingD::dependencies },
        { QStringLiteral("/dektop-nav"), QStringLiteral("DHomeScreen"), {} },
        { QStringLiteral("/dektop-course-videos"), QStringLiteral("DCourseVideosListScreen"),
            &DCourseBindings::dependencies },
        { QStringLiteral("/offline-study"), QStringLiteral("OfflineStudyScreen"), {} },
        { QStringLiteral("/downloads"), QStringLiteral("DownloadsPage"), &DownloadsBindings::dependencies },
    };
    return table;
}

const QHash<QString, ScreenDefinition> &DesktopRouter::screenSources()
{
    // Each screen's controllers, under the names of the typed properties that
    // take them; the sign-in route's binding registers the first two.
    const auto signIn = [] { return QVariantMap { { QStringLiteral("auth"), screenController<DAuthController>() } }; };
    // "DResetPasswordScreen" has no row in routes() and so no binding of its own; it relies on the
    // sign-in route's binding having run.
    const auto recovery = [] {
        return QVariantMap { { QStringLiteral("recovery"), screenController<DResetPasswordController>() } };
    };
    // Both controllers must be registered by the time this is called, not when the table is built,
    // because the lookups sit inside the lambda.
    const auto recoverySheet = [] {
        return QVariantMap { { QStringLiteral("auth"), screenController<DAuthController>() },
            { QStringLiteral("recovery"), screenController<DResetPasswordController>() } };
    };
    const auto courseVideos = [] {
        return QVariantMap { { QStringLiteral("controller"), screenController<DPurchasedCourseVideosController>() } };
    };
    // The key has to equal the property's name in the QML document: "page" here, but "controller"
    // for the course videos.
    const auto downloads = [] {
        return QVariantMap { { QStringLiteral("page"), screenController<DownloadsPageController>() } };
    };
    // Built on the first call only. The lambdas capture nothing, so they do not depend on this
    // function's locals after it returns. A bare string stands for a screen without controllers;
    // an inner pair adds the function that supplies them. "ForceUpdatePage" and
    // "ForceUpdateDialog" are also compared by name in app_state.cpp, and dependency_injection.cpp
    // opens the first by name, so a rename must reach those places too.
    static const QHash<QString, ScreenDefinition> sources {
        { QStringLiteral("UserState"), QStringLiteral("qrc:/Merdiva/features/start/UserState.qml") },
        { QStringLiteral("ForceUpdatePage"), QStringLiteral("qrc:/Merdiva/features/start/ForceUpdatePage.qml") },
        { QStringLiteral("ForceUpdateDialog"), QStringLiteral("qrc:/Merdiva/features/start/ForceUpdateDialog.qml") },
        { QStringLiteral("AuthScreenD"), { QStringLiteral("qrc:/Merdiva/features/auth/AuthScreenD.qml"), signIn } },
        { QStringLiteral("DForgotPasswordWidget"),
            { QStringLiteral("qrc:/Merdiva/features/auth/DForgotPasswordWidget.qml"), recoverySheet } },
        { QStringLiteral("DCountryScreen"), QStringLiteral("qrc:/Merdiva/features/auth/DCountryScreen.qml") },
        { QStringLiteral("DResetPasswordScreen"),
            { QStringLiteral("qrc:/Merdiva/features/auth/DResetPasswordScreen.qml"), recovery } },
        { QStringLiteral("DHomeScreen"), QStringLiteral("qrc:/Merdiva/features/home/DHomeScreen.qml") },
        { QStringLiteral("NotificationDetailsSheet"),
            QStringLiteral("qrc:/Merdiva/features/home/NotificationDetailsSheet.qml") },
        { QStringLiteral("ContactUsSheet"), QStringLiteral("qrc:/Merdiva/features/home/ContactUsSheet.qml") },
        { QStringLiteral("DesktopCourseScreen"),
            QStringLiteral("qrc:/Merdiva/features/courses/DesktopCourseScreen.qml") },
        { QStringLiteral("DesktopFreeCoursesScreen"),
            QStringLiteral("qrc:/Merdiva/features/courses/DesktopFreeCoursesScreen.qml") },
        { QStringLiteral("OfflineStudyScreen"),
            QStringLiteral("qrc:/Merdiva/features/offline/OfflineStudyScreen.qml") },
        { QStringLiteral("DCourseVideosListScreen"),
            { QStringLiteral("qrc:/Merdiva/features/course_content/DCourseVideosListScreen.qml"), courseVideos } },
        { QStringLiteral("DownloadsPage"),
            { QStringLiteral("qrc:/Merdiva/features/offline/DownloadsPage.qml"), downloads } },
        { QStringLiteral("SignOutDownloadsDialog"),
            QStringLiteral("qrc:/Merdiva/features/offline/SignOutDownloadsDialog.qml") },
    };
    return sources;
}

} // namespace merdiva
