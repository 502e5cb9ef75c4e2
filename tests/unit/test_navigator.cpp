// The navigator: replacing every route with an unnamed screen (the force-update
// page), the back step, and what each screen is handed.

#include "core/routes/navigator.h"
#include "core/utils/toast_utils.h"
#include "di/service_registry.h"

#include <QSignalSpy>
#include <QtTest>

using namespace merdiva;

namespace {

// Empty, because it serves only as a key: whether the registry knows it shows if the route's
// binding is still in effect.
struct RouteOwned
{
};

// Derives from QObject because the controllers map carries its entries as QObject pointers.
class SignInController : public QObject
{
};

// A route's property as QML reads it.
QVariant routeProperty(const Route &route, const char *name)
{
    // Route is read as a gadget, through its static meta-object, since it is no QObject. A name
    // that is not a property gives an invalid QVariant, whose toMap() is empty, so an emptiness
    // check means something only with the right name.
    const QMetaObject &meta = Route::staticMetaObject;
    return meta.property(meta.indexOfProperty(name)).readOnGadget(&route);
}

} // namespace

class TestNavigator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replaceAllWithScreenLeavesOnlyThatScreen()
    {
        // Declared before the navigator and so destroyed after it: the binding below holds a
        // reference to the registry.
        ServiceRegistry services;
        Navigator navigator(services,
            { RouteDefinition { .name = QStringLiteral("/dektop-login"),
                .screen = QStringLiteral("AuthScreenD"),
                .binding
                = [&services] { services.lazyPut<RouteOwned>([] { return std::make_unique<RouteOwned>(); }); } } });
        navigator.replaceAllWith(QStringLiteral("/dektop-login"));
        // Puts an unnamed sheet over the named page, so the replacement has two routes to remove,
        // not one.
        navigator.pushScreen(QStringLiteral("ContactSheet"), RouteKind::BottomSheet);
        QVERIFY(services.isRegistered<RouteOwned>());

        // Attached after the first replaceAllWith, so the single signal counted below belongs to
        // replaceAllWithScreen.
        QSignalSpy replaced(&navigator, &Navigator::routesReplaced);
        navigator.replaceAllWithScreen(
            QStringLiteral("ForceUpdatePage"), RouteKind::Page, QStringLiteral("App update required"));

        QCOMPARE(navigator.depth(), 1);
        // Points into the navigator's own routes; it is not used again once back() has removed the
        // route.
        const Route *top = navigator.currentRoute();
        QCOMPARE(top->screen, QStringLiteral("ForceUpdatePage"));
        QCOMPARE(top->name, QString());
        QCOMPARE(top->kind, RouteKind::Page);
        QCOMPARE(navigator.currentArgument().toString(), QStringLiteral("App update required"));
        QCOMPARE(replaced.size(), 1);
        // The replaced route took its registrations with it.
        QVERIFY(!services.isRegistered<RouteOwned>());
        // There is no way back.
        QVERIFY(navigator.back());
        // back() takes even the last route away, from depth 1 to 0. smartBack(), in the next test,
        // stops at the first page.
        QCOMPARE(navigator.depth(), 0);
    }

    // One smartBack() does one thing. With a toast over two routes, the first call hides the toast
    // and leaves the depth at 2, the second closes the dialog for a depth of 1, and the third
    // changes nothing.
    void smartBackClosesAToastFirstThenTheTopRoute()
    {
        ServiceRegistry services;
        Navigator navigator(services, { { QStringLiteral("/"), QStringLiteral("UserState"), {} } });
        navigator.replaceAllWith(QStringLiteral("/"));
        navigator.pushScreen(QStringLiteral("ForceUpdateDialog"), RouteKind::Dialog);
        // The toast is one shared instance for the whole process, not part of this navigator; the
        // first smartBack() below also clears it away.
        ToastUtils::showError(QStringLiteral("unexpectedError"));
        QVERIFY(ToastUtils::instance().isVisible());

        navigator.smartBack();
        QVERIFY(!ToastUtils::instance().isVisible());
        QCOMPARE(navigator.depth(), 2);
        navigator.smartBack();
        QCOMPARE(navigator.depth(), 1);
        navigator.smartBack(); // the first page stays
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.currentRouteName(), QStringLiteral("/"));
    }

    void screensResolveToTheirDocuments()
    {
        ServiceRegistry services;
        // The second argument maps a screen's name to its document. The same table serves a screen
        // reached through a named route and one pushed directly by name.
        Navigator navigator(services, { { QStringLiteral("/"), QStringLiteral("UserState"), {} } },
            { { QStringLiteral("UserState"), QStringLiteral("qrc:/Merdiva/UserState.qml") },
                { QStringLiteral("Sheet"), QStringLiteral("qrc:/Merdiva/Sheet.qml") } });
        navigator.replaceAllWith(QStringLiteral("/"));
        QCOMPARE(navigator.currentRoute()->source, QStringLiteral("qrc:/Merdiva/UserState.qml"));
        navigator.pushScreen(QStringLiteral("Sheet"), RouteKind::BottomSheet);
        QCOMPARE(navigator.currentRoute()->source, QStringLiteral("qrc:/Merdiva/Sheet.qml"));
    }

    // The sign-in route's binding registers the controller; its page and a
    // sheet pushed over it are both handed it, made only once a screen is.
    void screensAreHandedTheControllersOfTheirRoute()
    {
        ServiceRegistry services;
        int made = 0;
        // Runs when a route's controllers are read, not when the table is built. Its find() is
        // what makes the controller, on first use.
        const ScreenControllers signIn = [&services] {
            return QVariantMap { { QStringLiteral("auth"),
                QVariant::fromValue<QObject *>(&services.find<SignInController>()) } };
        };
        Navigator navigator(services,
            { RouteDefinition { .name = QStringLiteral("/dektop-login"),
                .screen = QStringLiteral("AuthScreenD"),
                .binding =
                    [&services, &made] {
                        services.lazyPut<SignInController>([&made] {
                            ++made;
                            return std::make_unique<SignInController>();
                        });
                    } } },
            { { QStringLiteral("AuthScreenD"), { QStringLiteral("qrc:/Merdiva/AuthScreenD.qml"), signIn } },
                { QStringLiteral("Sheet"), { QStringLiteral("qrc:/Merdiva/Sheet.qml"), signIn } },
                { QStringLiteral("Plain"), QStringLiteral("qrc:/Merdiva/Plain.qml") } });

        navigator.replaceAllWith(QStringLiteral("/dektop-login"));
        // Entering the route has run the binding, but lazyPut only stores the factory. Reading the
        // property calls signIn, and made goes from 0 to 1.
        QCOMPARE(made, 0);
        const QVariantMap page = routeProperty(*navigator.currentRoute(), "controllers").toMap();
        QCOMPARE(made, 1);
        QCOMPARE(page.keys(), QStringList { QStringLiteral("auth") });
        auto *controller = page.value(QStringLiteral("auth")).value<QObject *>();
        QCOMPARE(controller, &services.find<SignInController>());

        navigator.pushScreen(QStringLiteral("Sheet"), RouteKind::BottomSheet);
        const QVariantMap sheet = routeProperty(*navigator.currentRoute(), "controllers").toMap();
        // The sheet gets the same pointer and made stays at 1: the registry keeps the controller
        // it made, and the maps only refer to it.
        QCOMPARE(sheet.value(QStringLiteral("auth")).value<QObject *>(), controller);
        QCOMPARE(made, 1);

        // Plain is listed with a document and no controllers function, so its map is empty
        // although the sign-in route beneath still has its controller registered.
        navigator.pushScreen(QStringLiteral("Plain"));
        QVERIFY(routeProperty(*navigator.currentRoute(), "controllers").toMap().isEmpty());
    }
};

QTEST_MAIN(TestNavigator)
#include "test_navigator.moc"
