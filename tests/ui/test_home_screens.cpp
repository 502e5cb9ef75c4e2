// The home as a user meets it, against the fake platform: the navigation bar
// and account menu, the course grids, the notification page and its sheet,
// and the contact sheet.

#include "core/network/rest_api_service.h"
#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "core/services/translations.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/toast_utils.h"
#include "di/service_registry.h"
#include "features/courses/shared_courses_controller.h"
#include "features/home/d_home_controller.h"
#include "features/home/d_nav_controller.h"
#include "features/session/current_user_controller.h"
#include "startup/desktop_router.h"
#include "support/backend_fixture.h"
#include "support/fake_platform.h"
#include "support/qml_fixture.h"
#include "support/run_task.h"
#include "support/screen_actions.h"

#include <QPointer>
#include <QtTest>

#include <ctime>
#include <map>

using namespace merdiva;
using namespace merdiva::test;

using Reply = FakePlatform::Reply;

namespace {

// (Single-line literals: moc loses its way in raw strings across lines.)
const char *const kPurchases
    = R"({"data":{"purchases":[)"
      R"({"id":51,"webinar":{"id":105,"title":"Physics","image":"http://127.0.0.1:1/none.jpg"}},)"
      R"({"id":52,"webinar":{"id":102,"title":"Web"}},)"
      R"({"id":53,"bundle":{"id":7,"title":"Bundle","image":"http://127.0.0.1:1/bundle.jpg"}}]}})";
// The tax is a JSON number here, while cardClickOpensTheCourseWithItsPurchase expects the string
// "15" in the model. The second course has no tax, and its title is the one that
// theGridFiltersByTitle looks for.
const char *const kFreeCourses = R"({"data":[{"id":301,"title":"Python","tax":15},{"id":302,"title":"Grammar"}]})";
// The read notification comes first in this reply, yet the tests find the unread one at row 0 of
// the page, so the page's order is not the reply's. Ids and rows therefore cross: id 1 is row 0
// and id 2 is row 1.
const char *const kNotifications
    = R"({"data":{"notifications":[)"
      R"({"id":2,"title":"Read one","message":"<p>Old</p>","status":"read","created_at":1700000000},)"
      R"({"id":1,"title":"Fresh one","message":"<p>A <b>new</b> lesson</p>","status":"unread","created_at":0}]}})";

// The route that course cards, the continue card and the notification test open. It exists in a
// test's route table only when showHome is called with true.
const QString kCourseRoute = QStringLiteral("/dektop-course-videos");

} // namespace

// Each test drives the real screens in a window while a scripted platform answers their requests.
// init() builds the platform and the backend; the test then scripts other answers or fills
// controllers, and calls showHome() to make the window. A test checks what the items show, what
// the navigator holds and which requests reached the platform. Lists fetched before showHome() are
// there when the screens are made; the rest arrives while they are shown.
class TestHomeScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Four hours ahead of UTC all year round, for the shown times.
        qputenv("TZ", "Asia/Dubai");
        // The C library may hold on to the zone it read earlier; this makes it read TZ again
        // before a time is converted.
        tzset();
    }

    // Qt Test runs this before each test function and again before each data row, so no row sees
    // requests, scripts or stored records of the one before it.
    void init()
    {
        // The platform comes first because the backend is built on its origin. Answers scripted
        // here stand until a test scripts the same method and path again, which has to happen
        // before the request it is meant for.
        m_platform = std::make_unique<FakePlatform>();
        m_platform->scriptApi("GET", "panel/webinars/purchases", Reply { .body = kPurchases });
        m_platform->scriptApi("GET", "panel/notifications", Reply { .body = kNotifications });
        m_platform->scriptApi("GET", "courses", Reply { .body = kFreeCourses });
        // Only notification 1 gets an answer for being seen. Notification 2 is already read, and
        // the tests expect no such request for it.
        m_platform->scriptApi("POST", "panel/notifications/1/seen", Reply { .body = R"({"success":true})" });
        m_platform->scriptApi("POST", "logout", Reply {});
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_platform->origin()));
        // A stored token makes the session a signed-in one; selectedPageSurvivesSignOutAndIn
        // checks that signing out removes it.
        m_backend->hive().setToken(QStringLiteral("4|student"));
    }

    void cleanup()
    {
        // Torn down from the user inwards: the view's screens use the backend's controllers, and
        // the backend sends its requests to the platform. Another order would leave a living
        // object pointing at a destroyed one.
        m_view.reset();
        m_backend.reset();
        m_platform.reset();
        // The toast object is reached through a static instance() and so outlives the fixtures.
        // Dropping it keeps a toast raised in one test from failing another that expects none to
        // be visible.
        delete &ToastUtils::instance();
    }

    // The chosen page belongs to DNavController, not to the home screen: sign-out replaces the
    // screen, and the new one made at the next sign-in must take up index 1 again.
    void selectedPageSurvivesSignOutAndIn()
    {
        showHome();
        registry().find<DNavController>().selectItem(1);
        QCOMPARE(find("homePages")->property("currentIndex").toInt(), 1);

        // Made when first opened, then opened again as it is.
        QVERIFY(m_view->find<QObject>("accountMenu") == nullptr);
        // The menu is looked up with the fixture's own find, as a QObject: a popup is not an item,
        // so the item search behind find() would not return it.
        click(find("accountButton"));
        QPointer<QObject> menu = m_view->find<QObject>("accountMenu");
        QVERIFY(menu != nullptr);
        QTRY_VERIFY(menu->property("opened").toBool());
        // The menu has to be fully gone before the next click, otherwise that click would meet a
        // menu that is still closing. The wait is for visible, which stays true while a closing
        // transition runs.
        QVERIFY(QMetaObject::invokeMethod(menu, "close"));
        QTRY_VERIFY(!menu->property("visible").toBool());
        click(find("accountButton"));
        // The same object must come back. Were the menu rebuilt at each opening, the pointer found
        // here would differ from the one kept, or the kept QPointer would have turned null.
        QCOMPARE(m_view->find<QObject>("accountMenu"), menu.data());
        QTRY_VERIFY(menu->property("opened").toBool());
        // The language, the downloads, then signing out.
        QCOMPARE(menu->property("count").toInt(), 3);
        QQuickItem *entry = nullptr;
        // itemAt is a QML-callable method, so the return type given here must match its own,
        // QQuickItem *, or the call fails and QVERIFY reports it.
        QVERIFY(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, 0)));
        QCOMPARE(entry->objectName(), QStringLiteral("menuEntry_language"));
        QVERIFY(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, 1)));
        QCOMPARE(entry->objectName(), QStringLiteral("menuEntry_downloads"));
        QVERIFY(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, 2)));
        QCOMPARE(entry->objectName(), QStringLiteral("menuEntry_logout"));
        click(entry);

        // Signed out at once, without a question (nothing downloaded).
        QCOMPARE(m_backend->navigator().currentRouteName(), QStringLiteral("/dektop-login"));
        QVERIFY(!m_backend->hive().getToken().has_value());
        // Leaving for the sign-in page does not wait for the server: route and token are checked
        // straight away, while the logout request is given time to arrive.
        QTRY_COMPARE(m_platform->apiRequests("POST", "logout").size(), size_t(1));

        // Stands in for a new sign-in by putting the home back as the only route. No page is
        // selected here, so index 1 can only come from what was kept.
        m_backend->navigator().replaceAllWith(QStringLiteral("/dektop-nav"));
        QTRY_VERIFY(find("homePages") != nullptr && find("notificationsPage")->isVisible());
        QCOMPARE(find("homePages")->property("currentIndex").toInt(), 1);
    }

    // A click on a desktop notification: from a course opened over the home
    // (a sheet over it too), back to the home on its notifications page;
    // signed out, nothing moves.
    void aNotificationClickOpensTheNotificationsPage()
    {
        // The course route must be in the table, since a course is pushed over the home below.
        showHome(true);
        auto &nav = registry().find<DNavController>();
        Navigator &navigator = m_backend->navigator();
        navigator.push(kCourseRoute, QVariant());
        nav.openContactSheet();
        // Home, course and contact sheet make three. Opening the notifications page must take off
        // both upper ones, which leaves a depth of 1 with the home itself still in place.
        QCOMPARE(navigator.depth(), 3);
        QVERIFY(nav.openNotificationsPage());
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.currentRouteName(), QStringLiteral("/dektop-nav"));
        QCOMPARE(nav.selectedIndex(), 1);
        QTRY_VERIFY(find("notificationsPage") != nullptr && find("notificationsPage")->isVisible());

        // Back to index 0 first, so that a selection made wrongly while signed out would show as a
        // 1 in the last check.
        nav.selectItem(0);
        navigator.replaceAllWith(QStringLiteral("/dektop-login"));
        // False tells the caller that nothing was opened. The route and the selected index are
        // both checked, as either could have moved without the other.
        QVERIFY(!nav.openNotificationsPage());
        QCOMPARE(navigator.currentRouteName(), QStringLiteral("/dektop-login"));
        QCOMPARE(nav.selectedIndex(), 0);
    }

    // The tab shows the unread count and follows a reading at once.
    void notificationsTabShowsTheUnreadCount()
    {
        // Of the two notifications one is unread, so the badge reads 1, written as an Arabic digit
        // in the default language. The home tab has a badge item too, which stays hidden.
        QVERIFY(showNotificationPage());
        QQuickItem *badge = findIn(find("navItem1"), "unreadBadge");
        QVERIFY(badge->isVisible());
        QCOMPARE(findIn(badge, "unreadBadgeText")->property("text").toString(), QStringLiteral("١"));
        QVERIFY(!findIn(find("navItem0"), "unreadBadge")->isVisible());
        // Opening the notification marks it read and takes the count from 1 to 0, and at 0 the
        // badge hides instead of showing a zero.
        click(find("notification0"));
        QTRY_VERIFY(!badge->isVisible());
    }

    void accountNameOrUsername_data()
    {
        // An empty user means that none is set at all. The shown column holds either a name or a
        // translation key: a text that is no key comes back from translate() unchanged, so "Sara
        // Ali" passes through it and "username" becomes the word in the interface language.
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QString>("shown");
        QTest::newRow("named") << QByteArray(R"({"id":5,"full_name":"Sara Ali"})") << "Sara Ali";
        QTest::newRow("no name") << QByteArray(R"({"id":5})") << "username";
        QTest::newRow("empty name") << QByteArray(R"({"id":5,"full_name":""})") << "username";
        QTest::newRow("no user") << QByteArray() << "username";
    }

    void accountNameOrUsername()
    {
        QFETCH(QByteArray, user);
        QFETCH(QString, shown);
        // Set before the home is made, so these rows check the name at first showing;
        // accountNameFollowsTheSignedInUser covers a change while it is shown.
        if (!user.isEmpty())
            registry().find<CurrentUserController>().setDesktopUser(
                UserModel::fromJson(Json::parse(user.toStdString())));
        showHome();
        QCOMPARE(find("accountName")->property("text").toString(), translate(shown));
    }

    void accountNameFollowsTheSignedInUser()
    {
        showHome();
        QCOMPARE(find("accountName")->property("text").toString(), translate(QStringLiteral("username")));
        registry().find<CurrentUserController>().setDesktopUser(
            UserModel::fromJson(Json::parse(R"({"id":5,"full_name":"Sara Ali"})")));
        // Compared without waiting: the label is bound to the controller and changes within the
        // call that sets the user.
        QCOMPARE(find("accountName")->property("text").toString(), QStringLiteral("Sara Ali"));
    }

    // The purchases are fetched once by hand and opening the grid must not ask again, so the
    // platform still counts a single request when the three cards are there.
    void purchasedGridAsksNothingWhenFilled()
    {
        runTask(registry().find<DHomeController>().fetchPurchasedCourses());
        showHome();
        click(find("continueButton"));
        QTRY_VERIFY(find("desktopCourseScreen") != nullptr);
        QTRY_COMPARE(find("courseGrid")->property("count").toInt(), 3);
        QCOMPARE(m_platform->apiRequests("GET", "panel/webinars/purchases").size(), size_t(1));

        // A bundle purchase, which has no course of its own, shows its bundle.
        const PurchaseListModel &cards = *registry().find<DHomeController>().purchasedCourses();
        // Row 2 is the purchase with a bundle and no webinar. The model has to fall back to the
        // bundle for both title and picture, or the card would be blank.
        QCOMPARE(cards.data(cards.index(2), PurchaseListModel::TitleRole).toString(), QStringLiteral("Bundle"));
        QCOMPARE(cards.data(cards.index(2), PurchaseListModel::ImageRole).toString(),
            QStringLiteral("http://127.0.0.1:1/bundle.jpg"));

        // A picture that cannot be loaded leaves its area empty; the title stays.
        QTRY_VERIFY(find("courseCard0") != nullptr);
        // The first course's picture address points at a local port where no server is expected,
        // so loading fails. The second course has no picture address at all and would not reach
        // the error state.
        QQuickItem *picture = findIn(find("courseCard0"), "coursePicture");
        QTRY_COMPARE(picture->property("status").toInt(), 3); // Image.Error
        QVERIFY(!picture->isVisible());
        QCOMPARE(findIn(find("courseCard0"), "courseTitle")->property("text").toString(), QStringLiteral("Physics"));
    }

    // The test itself fetches nothing, so both the request and the three cards come from the
    // screens it opens.
    void emptyPurchasedGridAsksOnce()
    {
        showHome();
        click(find("continueButton"));
        QTRY_COMPARE(m_platform->apiRequests("GET", "panel/webinars/purchases").size(), size_t(1));
        QTRY_COMPARE(find("courseGrid")->property("count").toInt(), 3);
    }

    // The free list is already loaded, yet the page shows its loading sign and hides the grid for
    // as long as a fetch of the purchases is under way.
    void freeGridWaitsForThePurchases()
    {
        runTask(registry().find<SharedCoursesController>().fetchFreeCoursesClasses());
        // The delay has to outlast the click and the opening of the page: the loading sign is
        // checked without a retry, and with a quick answer it could be gone by then.
        m_platform->scriptApi(
            "GET", "panel/webinars/purchases", Reply { .body = kPurchases, .delay = std::chrono::milliseconds(800) });
        showHome();
        // Started without waiting for it, as runTask() would return only after the answer. It also
        // starts after showHome(), so the time the window takes to appear does not use up the 800
        // ms.
        fireAndForget(registry().find<DHomeController>().fetchPurchasedCourses());
        click(find("freeCoursesCard"));
        QTRY_VERIFY(find("desktopFreeCoursesScreen") != nullptr);
        QVERIFY(find("coursesLoading")->isVisible());
        QVERIFY(!find("courseGrid")->isVisible());
        QTRY_VERIFY(find("courseGrid")->isVisible());
        QVERIFY(!find("coursesLoading")->isVisible());
        QCOMPARE(find("courseGrid")->property("count").toInt(), 2);
        QCOMPARE(m_platform->apiRequests("GET", "courses").size(), size_t(1)); // the list was there
    }

    // A list with nothing to show says why in the interface language, with a
    // way on: a failed fetch offers to try again, an empty list points on.
    void anEmptyOrFailedListSaysSo_data()
    {
        // The page column picks the entry of the table in the test. A status of 200 means a
        // successful but empty list, 503 a failed fetch; message and action are translation keys.
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("status"); // of the first fetch
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("action"); // empty: none
        QTest::newRow("no purchases") << "courses" << 200 << "noPurchasedCourses"
                                      << "browseFreeCourses";
        QTest::newRow("purchases failed") << "courses" << 503 << "listLoadFailed"
                                          << "retry";
        QTest::newRow("free courses failed") << "free" << 503 << "listLoadFailed"
                                             << "retry";
        QTest::newRow("no notifications") << "notifications" << 200 << "noNotifications"
                                          << "";
        QTest::newRow("notifications failed") << "notifications" << 503 << "listLoadFailed"
                                              << "retry";
    }

    void anEmptyOrFailedListSaysSo()
    {
        QFETCH(QString, page);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, action);
        // What one page needs: the API path, a body with entries, a body without, and the object
        // names of its list and its notice. The notice's text and button are found by adding
        // "Text" and "Action" to the notice's name.
        struct Page
        {
            std::string path;
            std::string good;
            std::string empty;
            const char *list;
            const char *notice;
        };
        const std::map<QString, Page> pages {
            { QStringLiteral("courses"),
                { "panel/webinars/purchases", kPurchases, R"({"data":{"purchases":[]}})", "courseGrid",
                    "coursesNotice" } },
            { QStringLiteral("free"), { "courses", kFreeCourses, R"({"data":[]})", "courseGrid", "coursesNotice" } },
            { QStringLiteral("notifications"),
                { "panel/notifications", kNotifications, R"({"data":{"notifications":[]}})", "notificationList",
                    "notificationsNotice" } },
        };
        const Page &shown = pages.at(page);
        // Every fetch gets the same answer until the notice shows (the free
        // courses are also fetched after the first frame).
        m_platform->scriptApi("GET", shown.path,
            Reply { .status = status, .body = status == 200 ? shown.empty : R"({"message":"Down"})" });
        showHome();
        if (page == QLatin1String("courses"))
            click(find("continueButton"));
        else if (page == QLatin1String("free"))
            click(find("freeCoursesCard"));
        else
            registry().find<DNavController>().selectItem(1);
        // The test runs this fetch itself and waits for it, so the outcome is known before the
        // notice is looked for.
        if (page == QLatin1String("notifications"))
            runTask(registry().find<DHomeController>().fetchNotifications());

        QTRY_VERIFY(find(shown.notice) != nullptr && find(shown.notice)->isVisible());
        const QString noticeName = QString::fromLatin1(shown.notice);
        QQuickItem *text = find(qPrintable(noticeName + QStringLiteral("Text")));
        QCOMPARE(text->property("text").toString(), translate(message));
        // An unknown key comes back from translate() as it is, and then the comparison above would
        // pass with the bare key on the screen. This makes sure that a translation exists.
        QVERIFY(translate(message) != message);
        QQuickItem *button = find(qPrintable(noticeName + QStringLiteral("Action")));
        // The button item is there in each case and only its visibility tells whether there is a
        // way on. An empty notification list offers none, so that row ends here.
        QCOMPARE(button->isVisible(), !action.isEmpty());
        if (action.isEmpty())
            return;
        // The button's text property holds the key itself, not the translated words, which is why
        // this is compared without translate() while the notice's text is compared with it.
        QCOMPARE(button->property("text").toString(), action);
        // No fetch still under way may take the answer meant for the button's.
        QTRY_COMPARE(RestApiService::pendingRequests(), 0);
        QVERIFY(find(shown.notice)->isVisible());
        // Scripted anew only after the pending fetches are done: from here on the path answers
        // with entries, so a list that fills shows that the button asked again.
        m_platform->scriptApi("GET", shown.path, Reply { .body = shown.good });
        settle(); // the page may still be sliding in
        click(button);
        if (action == QLatin1String("retry")) {
            // Asked again: the list comes, the notice goes.
            QTRY_VERIFY_WITH_TIMEOUT(find(shown.list)->property("count").toInt() > 0, 15000);
            QTRY_VERIFY(!find(shown.notice)->isVisible());
        } else {
            // The only action other than "retry" is "browseFreeCourses", which leads to another
            // page instead of filling this one.
            QTRY_VERIFY(find("desktopFreeCoursesScreen") != nullptr);
        }
    }

    // A free course was never bought, but the course route takes a PurchaseCourseModel. The card
    // wraps its course in one: the webinar carries id 301, and the tax of 15 arrives as the string
    // "15".
    void cardClickOpensTheCourseWithItsPurchase()
    {
        runTask(registry().find<SharedCoursesController>().fetchFreeCoursesClasses());
        showHome(true);
        click(find("freeCoursesCard"));
        // An item can exist before it is laid out. A width above 0 shows that the card has its
        // size, without which its centre would be no place to click.
        QTRY_VERIFY(find("courseCard0") != nullptr && find("courseCard0")->width() > 0);
        settle();
        click(find("courseCard0"));
        Navigator &navigator = m_backend->navigator();
        QCOMPARE(navigator.currentRouteName(), kCourseRoute);
        const auto purchase = navigator.currentArgument().value<PurchaseCourseModel>();
        QCOMPARE(purchase.webinar->id, std::optional<std::int64_t>(301));
        QCOMPARE(purchase.tax, std::optional<std::string>("15"));
    }

    // The lesson studied last is offered above the shortcut cards with how
    // far in it is; Return opens its course with the course's own purchase
    // (a free course as its card would). Nothing is offered before a lesson.
    void theLastLessonIsContinuedFromTheHome_data()
    {
        // Course 105 is in purchase 51 of the scripted purchases. Course 301 is in none of them,
        // so it must open with no purchase id, not with a 0.
        QTest::addColumn<int>("course");
        QTest::addColumn<int>("purchase"); // 0: none
        QTest::newRow("a purchased course") << 105 << 51;
        QTest::newRow("a free course") << 301 << 0;
    }

    void theLastLessonIsContinuedFromTheHome()
    {
        QFETCH(int, course);
        QFETCH(int, purchase);
        runTask(registry().find<DHomeController>().fetchPurchasedCourses());
        // The study records below are kept per user under the id as text, so they have to be
        // stored for "41" to be found for this user.
        registry().find<CurrentUserController>().setDesktopUser(UserModel::fromJson(Json { { "id", 41 } }));
        showHome(true);
        QVERIFY(!find("continueLessonCard")->isVisible());

        const QString url = QStringLiteral("https://cdn.example.test/22/master.m3u8");
        HiveServices &hive = m_backend->hive();
        // Three records make up the card: the last lesson, its length and the place reached in it.
        // Length and place are stored under the video's address, so the same url has to be used in
        // all three.
        hive.setLastLesson(QStringLiteral("41"),
            { .courseId = course,
                .courseTitle = QStringLiteral("Physics"),
                .lessonId = 22,
                .lessonTitle = QStringLiteral("Straight line"),
                .videoUrl = url });
        // 1380 seconds are 23 minutes, shown as 23:00. The place of 760.4 seconds is 12 minutes
        // and 40 seconds with the fraction dropped, so the card reads 12:40 / 23:00.
        hive.setLastLessonDuration(QStringLiteral("41"), url, 1380);
        hive.setLessonPosition(QStringLiteral("41"), url, 760.4);
        // As when the home shows again after a lesson.
        registry().find<DHomeController>().refreshStudyRecords();
        QTRY_VERIFY(find("continueLessonCard")->isVisible());
        QCOMPARE(find("continueLessonTitle")->property("text").toString(), QStringLiteral("Straight line"));
        QCOMPARE(find("continueCourseTitle")->property("text").toString(), QStringLiteral("Physics"));
        QVERIFY(find("continueLessonPlace")->property("text").toString().contains(QStringLiteral("12:40 / 23:00")));

        tabTo("continueLessonCard");
        QTest::keyClick(m_view->window.get(), Qt::Key_Return);
        Navigator &navigator = m_backend->navigator();
        QCOMPARE(navigator.currentRouteName(), kCourseRoute);
        const auto opened = navigator.currentArgument().value<PurchaseCourseModel>();
        QCOMPARE(opened.webinar->id, std::optional<std::int64_t>(course));
        // With 51 the opened purchase must carry that id; with 0 it must carry none, since a free
        // course opens without one.
        QCOMPARE(opened.id, purchase > 0 ? std::optional<std::int64_t>(purchase) : std::nullopt);
    }

    // A purchased card shows how much of its course is read once the course
    // was opened; one never opened shows nothing.
    void purchasedCardsShowHowMuchIsRead()
    {
        runTask(registry().find<DHomeController>().fetchPurchasedCourses());
        registry().find<CurrentUserController>().setDesktopUser(UserModel::fromJson(Json { { "id", 41 } }));
        // Progress is stored per user and course. Only course 105, the first card, gets a record;
        // the second card, course 102, has none and must hide its progress line instead of showing
        // a zero.
        m_backend->hive().setCourseProgress(QStringLiteral("41"), 105, { .read = 7, .total = 20 });
        showHome(true);
        registry().find<DNavController>().openPurchasedCourses();
        QTRY_VERIFY(find("courseCard1") != nullptr && find("courseCard1")->width() > 0);
        QVERIFY(findIn(find("courseCard0"), "courseProgress")->isVisible());
        // The expected text is built from the same translated pattern as the card's, with 7 and
        // then 20 filled in, so the test does not depend on the wording.
        QCOMPARE(findIn(find("courseCard0"), "readProgressText")->property("text").toString(),
            translate(QStringLiteral("lessonsReadOf")).arg(7).arg(20));
        QVERIFY(!findIn(find("courseCard1"), "courseProgress")->isVisible());

        // A lesson read meanwhile: shown again, the card reads the new figure.
        m_backend->hive().setCourseProgress(QStringLiteral("41"), 105, { .read = 8, .total = 20 });
        registry().find<DHomeController>().refreshStudyRecords();
        // The same card changes from 7 to 8 while it is shown, so the refresh has to reach
        // existing cards and not just new ones.
        QTRY_COMPARE(findIn(find("courseCard0"), "readProgressText")->property("text").toString(),
            translate(QStringLiteral("lessonsReadOf")).arg(8).arg(20));
    }

    // The search above a grid keeps the cards whose title holds what is
    // typed, and a card opens its own course under it; Escape brings every
    // card back; a search that finds nothing says so.
    void theGridFiltersByTitle()
    {
        runTask(registry().find<SharedCoursesController>().fetchFreeCoursesClasses());
        showHome(true);
        click(find("freeCoursesCard"));
        QTRY_VERIFY(find("courseCard1") != nullptr && find("courseCard1")->width() > 0);
        QWindow *window = m_view->window.get();
        tabTo("courseSearchInput");
        // Capitals against the title "Grammar" show that letter case does not count. One of the
        // two free courses is left.
        typeText(window, QStringLiteral("GRAM"));
        QTRY_COMPARE(find("courseGrid")->property("count").toInt(), 1);
        settle();
        // Once filtered, card 0 is the second course of the full list. Looking the click up by row
        // in the unfiltered list would open 301, so 302 shows that the row is mapped back.
        click(find("courseCard0"));
        QCOMPARE(m_backend->navigator().currentRouteName(), kCourseRoute);
        QCOMPARE(m_backend->navigator().currentArgument().value<PurchaseCourseModel>().webinar->id,
            std::optional<std::int64_t>(302));
        QVERIFY(m_backend->navigator().back());
        QTRY_VERIFY(find("desktopFreeCoursesScreen") != nullptr && find("desktopFreeCoursesScreen")->isVisible());

        tabTo("courseSearchInput");
        // Escape clears the search and stays on the page. The count of 2 confirms that the field
        // is empty again, so the text typed next is searched for alone.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(find("courseGrid")->property("count").toInt(), 2);
        typeText(window, QStringLiteral("xyz"));
        QTRY_VERIFY(find("coursesNotice")->isVisible());
        QCOMPARE(find("coursesNotice")->property("message").toString(), QStringLiteral("noCourseMatches"));
    }

    // The purchased grid at the window's smallest size, at the client area of
    // a 1280 x 720 window under a title bar, and larger; opened at that size,
    // resized while shown, and resized while the course screen covered it:
    // two cards a row, every card inside the window, the margins alike.
    void theGridFitsEveryWindowSize_data()
    {
        // Two languages, five sizes and three ways of getting to the size make thirty rows. The
        // language matters because Arabic mirrors the grid, which swaps the side that any leftover
        // space would fall on.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("when");
        for (const char *locale : { "ar", "en" }) {
            for (const QSize size :
                { QSize(850, 750), QSize(1100, 800), QSize(1272, 693), QSize(1366, 768), QSize(1920, 1080) }) {
                for (const char *when : { "opened at that size", "resized while shown", "resized while covered" })
                    QTest::addRow("%s, %dx%d, %s", locale, size.width(), size.height(), when)
                        << QString::fromLatin1(locale) << size << QString::fromLatin1(when);
            }
        }
    }

    void theGridFitsEveryWindowSize()
    {
        QFETCH(QString, locale);
        QFETCH(QSize, size);
        QFETCH(QString, when);
        m_backend->localization().setLocale(locale);
        runTask(registry().find<DHomeController>().fetchPurchasedCourses());
        showHome(true);
        // Of the three ways this is the one where the grid is made at its final size; in the other
        // two it is first laid out at the fixture's own size and has to adapt.
        if (when == QLatin1String("opened at that size"))
            resizeWindow(*m_view, size);
        click(find("continueButton"));
        QTRY_VERIFY(find("courseCard2") != nullptr && find("courseCard2")->width() > 0);
        settle();
        if (when == QLatin1String("resized while covered")) {
            // The page is fully covered before the resize and fully back before the measuring.
            // Without the first wait it would still be sliding out, and the resize would reach it
            // as in the "resized while shown" case.
            m_backend->navigator().push(kCourseRoute, QVariant());
            settle();
            resizeWindow(*m_view, size);
            QVERIFY(m_backend->navigator().back());
            settle();
        } else if (when == QLatin1String("resized while shown")) {
            resizeWindow(*m_view, size);
        }

        // Maps the whole card into window coordinates, so that cards can be compared with each
        // other and with the window's edges, whatever the grid's own offset is.
        const auto sceneRect = [this](const char *name) {
            QQuickItem *card = find(name);
            return card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        };
        // What is wrong with the placing, once the resize has gone through the
        // grid and its cards have grown or shrunk to their size.
        const auto misplaced = [&]() -> QString {
            const QRectF first = sceneRect("courseCard0");
            const QRectF second = sceneRect("courseCard1");
            const QRectF third = sceneRect("courseCard2");
            // The first two cards share a row if their tops differ by at most half a pixel, and
            // the third must start below the first. One card a row fails the first check, three a
            // row the second.
            if (qAbs(first.top() - second.top()) > 0.5 || third.top() <= first.bottom())
                return QStringLiteral("not two cards a row");
            // In reading order: the first card on the right in Arabic.
            if ((first.left() > second.left()) != (locale == QLatin1String("ar")) || third.left() != first.left())
                return QStringLiteral("not in reading order");
            // Sorted by position, since the first card is the right-hand one in Arabic, so the
            // margins below are measured at the true outer edges.
            const QRectF left = first.left() < second.left() ? first : second;
            const QRectF right = first.left() < second.left() ? second : first;
            const qreal leftMargin = left.left();
            // Measured against the size asked for: a grid still laid out for the old width gives
            // uneven margins. Margins of 40 and 41 pass, 40 and 42 do not, and a card touching or
            // crossing the window's edge fails on the zero or negative margin.
            const qreal rightMargin = size.width() - right.right();
            // Alike up to the pixel that a centred card is snapped to.
            if (leftMargin <= 0 || rightMargin <= 0 || qAbs(leftMargin - rightMargin) > 1.5)
                return QStringLiteral("margins %1 and %2").arg(leftMargin).arg(rightMargin);
            return {};
        };
        // Tried again until the layout has come to rest. On failure the message gives the placing
        // as it was last measured.
        QTRY_VERIFY2(misplaced().isEmpty(), qPrintable(misplaced()));
    }

    // The arrow keys move the keyboard from card to card in reading order,
    // the mark with it; Return opens the card it is on.
    void arrowKeysMoveTheMarkAcrossTheGrid_data()
    {
        // With two cards a row the three purchases lie as 0 and 1 above 2. Left and Right follow
        // the reading direction, so Left goes on in Arabic and back in English, while Down and Up
        // move by a whole row, from 0 to 2 and back.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::newRow("Arabic, Left: the next card") << "ar"
                                                     << "courseCard0" << int(Qt::Key_Left) << "courseCard1";
        QTest::newRow("Arabic, Right: back") << "ar"
                                             << "courseCard1" << int(Qt::Key_Right) << "courseCard0";
        QTest::newRow("English, Right: the next card") << "en"
                                                       << "courseCard0" << int(Qt::Key_Right) << "courseCard1";
        QTest::newRow("English, Left: back") << "en"
                                             << "courseCard1" << int(Qt::Key_Left) << "courseCard0";
        QTest::newRow("Down: the row below") << "ar"
                                             << "courseCard0" << int(Qt::Key_Down) << "courseCard2";
        QTest::newRow("Up: the row above") << "en"
                                           << "courseCard2" << int(Qt::Key_Up) << "courseCard0";
    }

    void arrowKeysMoveTheMarkAcrossTheGrid()
    {
        QFETCH(QString, locale);
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        m_backend->localization().setLocale(locale);
        runTask(registry().find<DHomeController>().fetchPurchasedCourses());
        showHome(true);
        click(find("continueButton"));
        QTRY_VERIFY(find("courseCard2") != nullptr && find("courseCard2")->width() > 0);
        settle();
        // The starting card is reached with the keyboard, as a click would open it. Its mark is
        // checked first, so that its going away later means something.
        tabTo(from.toLatin1().constData());
        QVERIFY(findIn(find(from.toLatin1().constData()), "focusMark")->isVisible());

        QTest::keyClick(m_view->window.get(), Qt::Key(key));
        QQuickItem *card = find(to.toLatin1().constData());
        QTRY_VERIFY(card->hasActiveFocus());
        QVERIFY(findIn(card, "focusMark")->isVisible());
        QVERIFY(!findIn(find(from.toLatin1().constData()), "focusMark")->isVisible());
        QTest::keyClick(m_view->window.get(), Qt::Key_Return);
        QCOMPARE(m_backend->navigator().currentRouteName(), kCourseRoute);
        // The card's number is the last character of its name, which works for single digits:
        // "courseCard2" gives 2, the purchase with id 53. The opened purchase must be the one at
        // that row of the model.
        const int index = to.back().digitValue();
        QCOMPARE(m_backend->navigator().currentArgument().value<PurchaseCourseModel>().id,
            registry().find<DHomeController>().purchasedCourses()->purchases().at(index).id);
    }

    // The shade and play icon follow the pointer: hidden at first, shown once it is over the card,
    // hidden again when it leaves.
    void hoverShowsThePlayLayer()
    {
        runTask(registry().find<DHomeController>().fetchPurchasedCourses());
        showHome();
        click(find("continueButton"));
        QTRY_VERIFY(find("courseCard1") != nullptr && find("courseCard1")->width() > 0);
        settle();
        QQuickItem *card = find("courseCard1");
        QQuickItem *shade = findIn(card, "hoverShade");
        QVERIFY(!shade->isVisible());
        QTest::mouseMove(m_view->window.get(), centreOf(card));
        QTRY_VERIFY(shade->isVisible());
        QVERIFY(findIn(card, "playIcon")->isVisible());
        // A point at the window's left edge, clear of the card, so the pointer leaves it.
        QTest::mouseMove(m_view->window.get(), QPoint(2, 700));
        QTRY_VERIFY(!shade->isVisible());
    }

    void notificationDotsMarkTheUnread()
    {
        QVERIFY(showNotificationPage());
        // Row 1 is the read notification and row 0 the unread one. The dot item exists in both,
        // and only its visibility differs.
        QVERIFY(!findIn(find("notification1"), "unreadDot")->isVisible());
        QVERIFY(findIn(find("notification0"), "unreadDot")->isVisible());
    }

    void notificationTimesInTheList()
    {
        QVERIFY(showNotificationPage());
        // 1700000000 s: 14 Nov 2023 22:13 UTC, 02:13 the next day in Dubai.
        QCOMPARE(findIn(find("notification1"), "notificationTime")->property("text").toString(),
            QStringLiteral("١٥ نوفمبر ٢٠٢٣  ٠٢:١٣ ص"));
        // A created_at of 0 is taken as a real time, not as a missing one: midnight UTC on 1
        // January 1970, shown as 04:00 in Dubai.
        QCOMPARE(findIn(find("notification0"), "notificationTime")->property("text").toString(),
            QStringLiteral("١ يناير ١٩٧٠  ٠٤:٠٠ ص"));
    }

    void readNotificationOpensItsDetails()
    {
        QVERIFY(showNotificationPage());
        click(find("notification1"));
        QTRY_VERIFY(find("notificationDetailsSheet") != nullptr);
        QCOMPARE(find("detailsTitle")->property("text").toString(), QStringLiteral("Read one"));
        // The sheet must show the same time as the list does for this row, in the same form.
        QCOMPARE(find("detailsTime")->property("text").toString(), QStringLiteral("١٥ نوفمبر ٢٠٢٣  ٠٢:١٣ ص"));
    }

    void readNotificationSendsNoSeen()
    {
        QVERIFY(showNotificationPage());
        click(find("notification1"));
        QTRY_VERIFY(find("notificationDetailsSheet") != nullptr);
        // Right after opening, this can only show that nothing has arrived yet, so the test goes
        // on to the unread one below and counts again.
        QCOMPARE(m_platform->requests("POST", "/api/development/panel/notifications/2/seen").size(), size_t(0));
        click(find("detailsCloseButton"));
        // The sheet has to be off the stack before the next click, or it would still lie over the
        // list.
        QTRY_COMPARE(m_backend->navigator().depth(), 1);
        // The unread one's request arrives later than any of the read one could.
        click(find("notification0"));
        QTRY_COMPARE(m_platform->apiRequests("POST", "panel/notifications/1/seen").size(), size_t(1));
        QCOMPARE(m_platform->apiRequests("POST", "panel/notifications/2/seen").size(), size_t(0));
    }

    void detailsCloseButtonGoesBackToTheList()
    {
        QVERIFY(showNotificationPage());
        click(find("notification1"));
        QTRY_VERIFY(find("notificationDetailsSheet") != nullptr);
        click(find("detailsCloseButton"));
        QTRY_COMPARE(m_backend->navigator().depth(), 1);
    }

    // The reading is recorded locally first and sent afterwards, so a slow server does not leave
    // the dot standing.
    void unreadDotGoesBeforeTheServerAnswers()
    {
        QVERIFY(showNotificationPage());
        QQuickItem *unread = find("notification0");
        click(unread);
        // Both checks come straight after the click and without a retry. Waiting here would let
        // the request go out, and the test could no longer tell whether the dot went before it.
        QVERIFY(!findIn(unread, "unreadDot")->isVisible());
        QCOMPARE(m_platform->apiRequests("POST", "panel/notifications/1/seen").size(), size_t(0));
    }

    void unreadNotificationShowsItsMessage()
    {
        QVERIFY(showNotificationPage());
        click(find("notification0"));
        QTRY_VERIFY(find("notificationDetailsSheet") != nullptr);
        // The text keeps the message's own tags for the styled view, while plainText gives the
        // words alone.
        QCOMPARE(find("detailsMessage")->property("text").toString(), QStringLiteral("<p>A <b>new</b> lesson</p>"));
        QCOMPARE(find("detailsMessage")->property("plainText").toString(), QStringLiteral("A new lesson"));
    }

    void unreadNotificationIsMarkedSeenOnce()
    {
        QVERIFY(showNotificationPage());
        click(find("notification0"));
        QTRY_COMPARE(m_platform->apiRequests("POST", "panel/notifications/1/seen").size(), size_t(1));
        // Opening one notification must mark that one and leave the others. Marking works in the
        // background, so no toast appears for it.
        QCOMPARE(m_platform->apiRequests("POST", "panel/notifications/2/seen").size(), size_t(0));
        QVERIFY(!ToastUtils::instance().isVisible());
    }

    void serverTextCarriesNoImagesOrMarkup()
    {
        // A name, a title and a message as someone hostile would write them,
        // pointing at the platform so a fetch would be seen there.
        const std::string image = m_platform->origin() + "/pixel.png";
        const std::string hostile = "<img src='" + image + "'>";
        const std::string message = "<p><b>Bold</b> <i>it</i> <font color='#ff0000'>red</font> "
                                    "<a href='https://merdiva.example/x'>link</a></p><ul><li>one</li></ul>"
            + hostile + "<table background='" + image + "'><tr><td>cell</td></tr></table>"
            + "<img src='file:///etc/hosts'><p style='background-image: url(" + image + ")'>styled</p>";
        // Marked as read, so that opening it sends no seen request, and the only thing of interest
        // at the platform is a fetch of the picture.
        Json notification { { "id", 1 }, { "title", hostile + "Title" }, { "message", message }, { "status", "read" },
            { "created_at", 0 } };
        Json reply { { "data", { { "notifications", Json::array({ notification }) } } } };
        m_platform->scriptApi("GET", "panel/notifications", Reply { .body = reply.dump() });
        runTask(registry().find<DHomeController>().fetchNotifications());
        showHome();
        const QString name = QStringLiteral("<img src=\"%1\">Sara").arg(QString::fromStdString(image));
        registry().find<CurrentUserController>().setDesktopUser(
            UserModel::fromJson(Json { { "id", 5 }, { "full_name", name.toStdString() } }));

        // The name is kept exactly as the server sent it, tags included. What matters is the plain
        // text format, under which the label draws the tags as characters and loads nothing.
        QCOMPARE(find("accountName")->property("text").toString(), name);
        QCOMPARE(find("accountName")->property("textFormat").toInt(), int(Qt::PlainText));
        registry().find<DNavController>().selectItem(1);
        QQuickItem *title = findIn(find("notification0"), "notificationTitle");
        QCOMPARE(title->property("textFormat").toInt(), int(Qt::PlainText));

        registry().find<DHomeController>().openNotification(0);
        QTRY_VERIFY(find("detailsMessage") != nullptr);
        // Unlike name and title, the message is shown with its formatting, so its text is reduced
        // to permitted markup before it gets here.
        const QString shown = find("detailsMessage")->property("text").toString();
        // The server wrote its attributes in single quotes and the expected text has double ones:
        // the message is written out afresh, not passed on. The words "cell" and "styled" must
        // outlive the table background and the style they were wrapped in.
        for (const char *kept : { "<b>Bold</b>", "<i>it</i>", "<font color=\"#ff0000\">red</font>",
                 "<a href=\"https://merdiva.example/x\">link</a>", "<li>one</li>", "cell", "styled" })
            QVERIFY2(shown.contains(QLatin1String(kept)), qPrintable(shown));
        // Covers each way the message refers to a picture: the image tags, the table's background
        // attribute, the background in a style, and the local file.
        for (const char *gone : { "<img", "background", "file:", "pixel.png" })
            QVERIFY2(!shown.contains(QLatin1String(gone)), qPrintable(shown));
    }

    void detailsSheetFollowsTheLanguage_data()
    {
        // The same moment in both languages: Arabic digits, month and day half against Latin ones.
        // The alignment is the one in effect after mirroring, right for Arabic and left for
        // English.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("time"); // of 1700000000 s
        QTest::newRow("ar") << "ar" << int(Qt::AlignRight) << "١٥ نوفمبر ٢٠٢٣  ٠٢:١٣ ص";
        QTest::newRow("en") << "en" << int(Qt::AlignLeft) << "15 Nov 2023  02:13 AM";
    }

    void detailsSheetFollowsTheLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(int, alignment);
        QFETCH(QString, time);
        m_backend->localization().setLocale(locale);
        runTask(registry().find<DHomeController>().fetchNotifications());
        showHome();
        // Row 1 is the notification of 1700000000 seconds, the one that the expected times are
        // written for.
        registry().find<DHomeController>().openNotification(1);
        QTRY_VERIFY(find("detailsTitle") != nullptr);
        QCOMPARE(find("detailsTitle")->property("effectiveHorizontalAlignment").toInt(), alignment);
        // Right alignment and mirroring go together here, so the expected value is taken from the
        // alignment column instead of a column of its own.
        QCOMPARE(find("detailsMessage")->property("mirrored").toBool(), alignment == int(Qt::AlignRight));
        QCOMPARE(find("detailsTime")->property("text").toString(), time);
    }

    void contactSheetClosesBackToTheHome()
    {
        showHome();
        click(find("contactCard"));
        QTRY_VERIFY(find("contactUsSheet") != nullptr);
        QCOMPARE(m_backend->navigator().depth(), 2);
        click(find("contactCloseButton"));
        // The navigator drops the sheet at once, but its item may stay in the window while it
        // slides out; depth and route are therefore compared directly and the item's absence is
        // waited for.
        QCOMPARE(m_backend->navigator().depth(), 1);
        QCOMPARE(m_backend->navigator().currentRouteName(), QStringLiteral("/dektop-nav"));
        QTRY_VERIFY(find("contactUsSheet") == nullptr);
        QVERIFY(!ToastUtils::instance().isVisible());
    }

    void escapeClosesTheSheet_data()
    {
        // Byte arrays, because find() takes a plain C string and constData() gives one without
        // converting.
        QTest::addColumn<QByteArray>("sheet");
        QTest::newRow("contact") << QByteArray("contactUsSheet");
        QTest::newRow("notification details") << QByteArray("notificationDetailsSheet");
    }

    void escapeClosesTheSheet()
    {
        QFETCH(QByteArray, sheet);
        // Needed for the details row only: openNotification(1) takes its notification from the
        // fetched list. For the contact row it changes nothing.
        runTask(registry().find<DHomeController>().fetchNotifications());
        showHome();
        if (sheet == "contactUsSheet")
            click(find("contactCard"));
        else
            registry().find<DHomeController>().openNotification(1);
        QTRY_VERIFY(find(sheet.constData()) != nullptr);
        QCOMPARE(m_backend->navigator().depth(), 2);

        // Sent to the window and not to an item, as a real key press would be, so the sheet itself
        // has to hold the focus or otherwise receive the key.
        QTest::keyClick(m_view->window.get(), Qt::Key_Escape);
        QCOMPARE(m_backend->navigator().depth(), 1);
        QCOMPARE(m_backend->navigator().currentRouteName(), QStringLiteral("/dektop-nav"));
        QTRY_VERIFY(find(sheet.constData()) == nullptr);
    }

    // Walks from the navigation bar to a course with no mouse at all. Return and Space are both
    // used along the way, since either has to activate an item.
    void keyboardReachesEveryClickableItem()
    {
        // Both lists are filled first, so that the rows and cards are there to be reached with
        // Tab.
        runTask(registry().find<DHomeController>().fetchNotifications());
        runTask(registry().find<SharedCoursesController>().fetchFreeCoursesClasses());
        showHome(true);
        QWindow *window = m_view->window.get();

        tabTo("navItem1");
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(registry().find<DNavController>().selectedIndex(), 1);
        tabTo("notification0");
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(find("notificationDetailsSheet") != nullptr);
        QTest::keyClick(window, Qt::Key_Escape);
        // The sheet has to be gone before tabbing on, or the focus would still be moving within
        // it.
        QTRY_VERIFY(find("notificationDetailsSheet") == nullptr);

        tabTo("navItem0");
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(registry().find<DNavController>().selectedIndex(), 0);
        tabTo("freeCoursesCard");
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(find("desktopFreeCoursesScreen") != nullptr);
        settle();
        tabTo("courseCard0");
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(m_backend->navigator().currentRouteName(), kCourseRoute);
        QCOMPARE(m_backend->navigator().currentArgument().value<PurchaseCourseModel>().webinar->id,
            std::optional<std::int64_t>(301));
    }

private:
    // The notification page over the two notifications of kNotifications
    // (row 0 unread, row 1 read), with a server slow to confirm a reading.
    [[nodiscard]] bool showNotificationPage()
    {
        // The delay keeps the server's confirmation back, so that a dot or badge that goes at once
        // went by the local change.
        m_platform->scriptApi("POST", "panel/notifications/1/seen",
            Reply { .body = R"({"success":true})", .delay = std::chrono::milliseconds(800) });
        runTask(registry().find<DHomeController>().fetchNotifications());
        registry().find<DNavController>().selectItem(1);
        showHome();
        // A failed check inside showHome() returns from showHome() alone, and this function would
        // carry on. Asking for the failure first also avoids searching a window that may not have
        // been made.
        return !QTest::currentTestFailed()
            && QTest::qWaitFor([this] { return find("notification1") != nullptr && find("notification0") != nullptr; });
    }

    // The real screens on the program's route table, the sign-in and course
    // routes standing in for screens that come with other parts.
    void showHome(bool withCourseRoute = false)
    {
        const QString probe = QUrl::fromLocalFile(QStringLiteral(MERDIVA_UI_DATA "/ProbeScreen.qml")).toString();
        QList<RouteDefinition> routes {
            { QStringLiteral("/"), QStringLiteral("Probe"), {} },
            { QStringLiteral("/dektop-login"), QStringLiteral("Probe"), {} },
            { QStringLiteral("/dektop-nav"), QStringLiteral("DHomeScreen"), {} },
        };
        // Added on request, for the tests that open a course or push one over the home.
        if (withCourseRoute)
            routes.append({ kCourseRoute, QStringLiteral("Probe"), {} });
        QHash<QString, ScreenDefinition> sources = DesktopRouter::screenSources();
        sources.insert(QStringLiteral("Probe"), probe);
        // The navigator goes into the registry before the view is made, because the screens and
        // controllers look it up there. Permanent, so that replacing all routes does not remove it
        // with them.
        registry().put(std::make_unique<Navigator>(registry(), routes, sources), { .permanent = true });
        m_view = std::make_unique<QmlFixture>(QmlFixture::OnRegistry {});
        App::attach(*m_view->engine, *m_view->window);
        m_view->window->show();
        m_view->window->requestActivate();
        // Keys and focus marks need an active window: without it an item can hold the focus but
        // not have active focus.
        QVERIFY(QTest::qWaitForWindowActive(m_view->window.get()));
        m_backend->navigator().replaceAllWith(QStringLiteral("/dektop-nav"));
        // The route changes at once, but the screen's items appear later, and then still have to
        // slide into place before they can be clicked.
        QTRY_VERIFY(find("dHomeScreen") != nullptr);
        settle();
    }

    // Searches the window's whole item tree and gives null when the name is absent, so a test
    // waits for a new screen's item before using it.
    [[nodiscard]] QQuickItem *find(const char *name) const { return findIn(m_view->window->contentItem(), name); }
    static QQuickItem *findIn(QQuickItem *item, const char *name) { return findInTree(item, name); }
    // The full name is required: within the class, tabTo alone means this member, which hides the
    // helper of the same name.
    void tabTo(const char *name) { merdiva::test::tabTo(*m_view, name); }
    void settle() { settleScreens(*m_view); }
    // Presses where the item's centre is at that moment, so the item must have its size and have
    // stopped moving; tests call settle() first when a page may still be sliding.
    void click(QQuickItem *item) { clickCentre(*m_view, item); }

    // Declared in the order they are built. Members are destroyed in reverse, so even without
    // cleanup() the view would go first and the platform last.
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<BackendFixture> m_backend;
    std::unique_ptr<QmlFixture> m_view;
};

// The class is declared in a source file, not a header, so the generated moc code has to be
// included below for its slots to be found and run.
QTEST_MAIN(TestHomeScreens)
#include "test_home_screens.moc"
