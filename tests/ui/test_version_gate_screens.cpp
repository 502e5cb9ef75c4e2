// The force-update page and dialog as the root shows them.

#include "core/services/launch_url_service.h"
#include "startup/desktop_router.h"
#include "support/qml_fixture.h"

#include <QtTest>

using namespace merdiva;

// Each test builds a QmlFixture from the desktop router's own routes and screen sources, attaches
// App to the fixture's engine and window, and only then asks the navigator for a screen. Items are
// looked up by object name and waited for, so a screen may finish building after the navigation
// call returns.
class TestVersionGateScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageShowsTheServerMessageOrTheDefault_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server message") << QVariant(QStringLiteral("App update required"))
                                        << QStringLiteral("App update required");
        // An invalid QVariant is a page opened with no argument, so the text has to come from the
        // page's own default.
        QTest::newRow("no argument")
            << QVariant()
            << QStringLiteral("A new version of this app is available. Please update to continue using the app.");
    }

    void pageShowsTheServerMessageOrTheDefault()
    {
        QFETCH(QVariant, argument);
        QFETCH(QString, shown);
        test::QmlFixture fixture(DesktopRouter::routes(), QStringLiteral("en"), DesktopRouter::screenSources());
        App::attach(*fixture.engine, *fixture.window);
        // The argument column is passed on as it is, which lets one test body cover both the text
        // and the missing argument.
        fixture.navigator->replaceAllWithScreen(QStringLiteral("ForceUpdatePage"), RouteKind::Page, argument);
        QTRY_VERIFY(fixture.find("forceUpdateMessage") != nullptr);
        QCOMPARE(fixture.find("forceUpdateMessage")->property("text").toString(), shown);
    }

    void dialogButtonOpensTheStoreLinkAndStays()
    {
        QList<QUrl> opened;
        // The opener records the link in place of a browser and answers true, as for a link that
        // did open.
        LaunchUrlService::setOpener([&opened](const QUrl &url) {
            opened.append(url);
            return true;
        });
        test::QmlFixture fixture(DesktopRouter::routes(), QStringLiteral("ar"), DesktopRouter::screenSources());
        App::attach(*fixture.engine, *fixture.window);
        fixture.navigator->pushScreen(QStringLiteral("ForceUpdateDialog"), RouteKind::Dialog,
            QStringLiteral("https://store.example.test/merdiva"));
        QTRY_VERIFY(fixture.find("storeButton") != nullptr);
        // The signal is raised by name on the same thread, so its handler has run when the next
        // line compares the list.
        QMetaObject::invokeMethod(fixture.find("storeButton"), "clicked");
        QCOMPARE(opened, QList<QUrl> { QUrl(QStringLiteral("https://store.example.test/merdiva")) });
        // Opening the store does not dismiss the dialog: it is still the current route.
        QCOMPARE(fixture.navigator->currentRoute()->screen, QStringLiteral("ForceUpdateDialog"));
        LaunchUrlService::setOpener({});
    }
};

QTEST_MAIN(TestVersionGateScreens)
#include "test_version_gate_screens.moc"
