// Replacing every route with an unnamed screen (the force-update page).

#include "core/routes/navigator.h"
#include "core/utils/toast_utils.h"
#include "di/service_registry.h"

#include <QSignalSpy>
#include <QtTest>

using namespace merdiva;

namespace {

// Empty marker type. Registrations are looked up by type, so whether this one is registered tells
// if the route's binding has run and if what it registered is still there.
struct RouteOwned
{
};

} // namespace

class TestNavigator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replaceAllWithScreenLeavesOnlyThatScreen()
    {
        // Declared before the navigator, so the registry outlives both the navigator and the
        // binding that captures it by reference.
        ServiceRegistry services;
        Navigator navigator(services,
            { RouteDefinition { .name = QStringLiteral("/dektop-login"),
                .screen = QStringLiteral("AuthScreenD"),
                .binding
                = [&services] { services.lazyPut<RouteOwned>([] { return std::make_unique<RouteOwned>(); }); } } });
        navigator.replaceAllWith(QStringLiteral("/dektop-login"));
        // A sheet over the page makes two routes, so a depth of 1 later proves that the whole
        // stack went and not just its top.
        navigator.pushScreen(QStringLiteral("ContactSheet"), RouteKind::BottomSheet);
        // Without this check the negative one further down would also pass if the binding had
        // never run.
        QVERIFY(services.isRegistered<RouteOwned>());

        // The spy starts after the set-up, so a signal from replaceAllWith cannot enter the count
        // of 1.
        QSignalSpy replaced(&navigator, &Navigator::routesReplaced);
        navigator.replaceAllWithScreen(
            QStringLiteral("ForceUpdatePage"), RouteKind::Page, QStringLiteral("App update required"));

        // Checked first because a failed QCOMPARE leaves the test, so the route pointer is read
        // only when there is a route.
        QCOMPARE(navigator.depth(), 1);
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
        // back() takes even the last route and leaves the stack empty, unlike smartBack(), which
        // keeps the first page.
        QCOMPARE(navigator.depth(), 0);
    }

    void smartBackClosesAToastFirstThenTheTopRoute()
    {
        ServiceRegistry services;
        Navigator navigator(services, { { QStringLiteral("/"), QStringLiteral("UserState"), {} } });
        navigator.replaceAllWith(QStringLiteral("/"));
        navigator.pushScreen(QStringLiteral("ForceUpdateDialog"), RouteKind::Dialog);
        ToastUtils::showError(QStringLiteral("unexpectedError"));
        QVERIFY(ToastUtils::instance().isVisible());

        navigator.smartBack();
        QVERIFY(!ToastUtils::instance().isVisible());
        // Still 2: the first call was used up by the toast. The next takes the dialog, 2 to 1, and
        // the third changes nothing.
        QCOMPARE(navigator.depth(), 2);
        navigator.smartBack();
        QCOMPARE(navigator.depth(), 1);
        navigator.smartBack(); // the first page stays
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.currentRouteName(), QStringLiteral("/"));
    }

    // The third constructor argument maps screen names to documents. A named route and a pushed
    // screen both get their source from it.
    void screensResolveToTheirDocuments()
    {
        ServiceRegistry services;
        Navigator navigator(services, { { QStringLiteral("/"), QStringLiteral("UserState"), {} } },
            { { QStringLiteral("UserState"), QStringLiteral("qrc:/Merdiva/UserState.qml") },
                { QStringLiteral("Sheet"), QStringLiteral("qrc:/Merdiva/Sheet.qml") } });
        navigator.replaceAllWith(QStringLiteral("/"));
        QCOMPARE(navigator.currentRoute()->source, QStringLiteral("qrc:/Merdiva/UserState.qml"));
        navigator.pushScreen(QStringLiteral("Sheet"), RouteKind::BottomSheet);
        QCOMPARE(navigator.currentRoute()->source, QStringLiteral("qrc:/Merdiva/Sheet.qml"));
    }
};

QTEST_MAIN(TestNavigator)
#include "test_navigator.moc"
