// Every screen in English shows English: no Arabic letter or digit in any
// text on screen, the server's texts and names (Latin here) and the language
// switch's own "العربية" aside. The same screens in Arabic keep the Arabic
// texts they are given. And the language switch applies at once.

#include "config/settings.h"
#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "core/services/localization.h"
#include "core/utils/toast_utils.h"
#include "di/service_registry.h"
#include "features/auth/d_auth_controller.h"
#include "features/courses/shared_courses_controller.h"
#include "features/home/d_home_controller.h"
#include "features/home/d_nav_controller.h"
#include "features/session/current_user_controller.h"
#include "startup/desktop_router.h"
#include "support/backend_fixture.h"
#include "support/fake_platform.h"
#include "support/own_home.h"
#include "support/qml_fixture.h"
#include "support/run_task.h"
#include "support/screen_actions.h"

#include <QtTest>

#include <functional>
#include <map>

using namespace merdiva;
using namespace merdiva::test;

using Reply = FakePlatform::Reply;

namespace {

// (Single-line literals: moc loses its way in raw strings across lines.)
const char *const kPurchases = R"({"data":{"purchases":[{"id":51,"webinar":{"id":105,"title":"Physics"}}]}})";
// Here data is a bare array, while the purchases sit one level deeper under their own key. The
// titles are Latin, so Arabic found beside them comes from the program itself.
const char *const kFreeCourses = R"({"data":[{"id":301,"title":"Python"}]})";
const char *const kNotifications
    = R"({"data":{"notifications":[{"id":1,"title":"New lesson","message":"<p>Watch it</p>","status":"unread",)"
      R"("created_at":1700000000}]}})";
// An untitled group (its fallback title is ours), a read and an unread badge,
// a PDF and a video.
const char *const kContent
    = R"({"data":[{"id":1,"title":"Intro","items":[)"
      R"({"id":11,"type":"file","title":"Formula sheet","file_type":"pdf","video_link":"/files/sheet.pdf","can":{"view":true}},)"
      R"({"id":12,"type":"session","title":"Live","can":{"view":true},"auth_has_read":true},)"
      R"({"id":20,"type":"text_lesson","sub_items":[{"id":22,"type":"file","title":"Straight line","file_type":"video",)"
      R"("video_link":"http://v/22.m3u8","can":{"view":true}}]}]}]})";

// Arabic letters and digits alike (both are of the Arabic script).
bool hasArabic(const QString &text)
{
    // The test goes by script, so punctuation that Unicode counts as Common, such as the Arabic
    // comma, does not make a text Arabic. An empty text gives false.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Arabic; });
}

// The texts on screen, each with the item that shows it: text items, text
// fields and their placeholders, under every visible item.
void collectTexts(QQuickItem *item, QStringList &texts)
{
    // Returning here skips the children too. That is needed for opacity: a child of a transparent
    // item still reports its own opacity of 1, so only stopping at the parent keeps its texts out.
    if (item == nullptr || !item->isVisible() || item->opacity() == 0)
        return;
    // The language switch names each language in itself.
    if (item->objectName() == QLatin1String("languageName"))
        return;
    const QMetaObject *meta = item->metaObject();
    if (meta->inherits(&QQuickItem::staticMetaObject)) {
        // Reading by property name covers any item type that shows text, without a list of types
        // to keep up to date.
        for (const char *property : { "text", "placeholderText" }) {
            const int index = meta->indexOfProperty(property);
            // The index is -1 when the type has no such property. A property of that name that
            // holds something other than a string is passed over.
            if (index < 0 || meta->property(index).userType() != QMetaType::QString)
                continue;
            const QString text = meta->property(index).read(item).toString();
            // Type and object name go along so that a failure tells which item to look at; they
            // are scanned by hasArabic with the text. The three-argument arg() fills all places in
            // one pass, so a text that itself contains "%2" stays as it is.
            if (!text.isEmpty())
                texts.append(
                    QStringLiteral("%1 (%2 %3)").arg(text, QLatin1String(meta->className()), item->objectName()));
        }
    }
    // These are the visual children, so an item is reached through the parent it is drawn in, not
    // through its QObject owner.
    for (QQuickItem *child : item->childItems())
        collectTexts(child, texts);
}

} // namespace

// Each data row gets its own platform, backend and view: init() makes the first two, open() the
// view, cleanup() drops all three. A locale or screen left by one row therefore does not carry
// over in them to the next.
class TestEnglishScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before init() builds the first backend, so the home is already the temporary one
    // by then. If a check fails here, QtTest runs none of the cases.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        moveHomeInto(m_home);
    }

    // QtTest calls this before every data row. The replies are scripted before the backend learns
    // the platform's origin, so no request can come too early for its answer.
    void init()
    {
        m_platform = std::make_unique<FakePlatform>();
        m_platform->scriptApi("GET", "panel/webinars/purchases", Reply { .body = kPurchases });
        m_platform->scriptApi("GET", "panel/notifications", Reply { .body = kNotifications });
        m_platform->scriptApi("GET", "courses", Reply { .body = kFreeCourses });
        // 105 is the webinar id in kPurchases and in the course that open() pushes; the three have
        // to stay the same.
        m_platform->scriptApi("GET", "courses/105/content", Reply { .body = kContent });
        m_platform->scriptApi("POST", "panel/notifications/1/seen", Reply { .body = R"({"success":true})" });
        // The path is the video_link of item 11 in kContent. It is relative there, and open()
        // points webOrigin at this platform.
        m_platform->script(
            "GET", "/files/sheet.pdf", Reply { .body = "%PDF-1.4 sheet", .contentType = "application/pdf" });
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_platform->origin()));
    }

    // Runs after failed rows too. The order is the reverse of construction: the view shows the
    // backend's objects, and the backend talks to the platform.
    void cleanup()
    {
        m_view.reset();
        m_backend.reset();
        m_platform.reset();
        delete &ToastUtils::instance();
    }

    // Sixteen screens in English and fourteen of them in Arabic make 30 rows. Each name must be a
    // key of the openers map in open().
    void everyScreenSpeaksTheLanguage_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("locale");
        for (const char *screen :
            { "start", "sign-in", "country picker", "password recovery", "reset password", "force update dialog",
                "force update page", "home", "account menu", "notifications", "notification details", "contact sheet",
                "purchased courses", "free courses", "course content", "PDF dialog" }) {
            QTest::addRow("%s, en", screen) << QString::fromLatin1(screen) << QStringLiteral("en");
            // The start screen and the force-update page carry no Arabic text of their own.
            if (QByteArray(screen) != "start" && QByteArray(screen) != "force update page")
                QTest::addRow("%s, ar", screen) << QString::fromLatin1(screen) << QStringLiteral("ar");
        }
    }

    // In English nothing Arabic; in Arabic the screen's own texts are Arabic
    // (a screen that showed English there would have lost its texts).
    void everyScreenSpeaksTheLanguage()
    {
        QFETCH(QString, screen);
        QFETCH(QString, locale);
        open(screen, locale);
        QStringList texts;
        collectTexts(m_view->window->contentItem(), texts);
        // Without this check a blank window would pass the English half, since an empty list holds
        // no Arabic.
        QVERIFY2(!texts.isEmpty(), "nothing on screen");
        if (locale == QLatin1String("en")) {
            QStringList arabic;
            // Only the offending texts are gathered, one to a line, so the failure message is the
            // list of what to translate.
            std::copy_if(texts.begin(), texts.end(), std::back_inserter(arabic), hasArabic);
            QVERIFY2(arabic.isEmpty(), qPrintable(arabic.join(QLatin1Char('\n'))));
        } else {
            // One Arabic text is enough: the server's titles and names stay Latin in this locale
            // as well.
            QVERIFY2(std::any_of(texts.begin(), texts.end(), hasArabic), qPrintable(texts.join(QLatin1Char('\n'))));
        }
    }

    // The switch on the sign-in screen: texts and direction change at once
    // (the form moves to the left of its card), and the choice is stored.
    void theSwitchAppliesAtOnce()
    {
        open(QStringLiteral("sign-in"), QStringLiteral("ar"));
        // The field is looked up afresh on each call, so the check also holds if the switch
        // rebuilds the form.
        const auto formOnTheLeft = [this] { return centreOf(find("phoneField")).x() < m_view->window->width() / 2; };
        QVERIFY(!formOnTheLeft());
        clickCentre(*m_view, find("language_en"));
        // Compared without waiting: the locale has to change within the click itself. The position
        // below gets a waiting check, because layout follows in later turns of the event loop.
        QCOMPARE(m_backend->localization().locale(), QStringLiteral("en"));
        QTRY_VERIFY(formOnTheLeft());
        QVERIFY(shownTexts().contains(QLatin1String("Forgot password?")));
        QVERIFY(find("language_en")->property("current").toBool());

        // Going back in the same view shows that the switch works in both directions without
        // reopening the screen.
        clickCentre(*m_view, find("language_ar"));
        QCOMPARE(m_backend->localization().locale(), QStringLiteral("ar"));
        QTRY_VERIFY(!formOnTheLeft());
    }

    // The account menu's entry: Return on it switches to the other language.
    void theMenuEntrySwitchesToTheOtherLanguage()
    {
        open(QStringLiteral("account menu"), QStringLiteral("ar"));
        // Looked up only once; the wait below watches this one item. That works because open()
        // returns after the menu has opened.
        QQuickItem *entry = find("menuEntry_language");
        QTRY_VERIFY(entry != nullptr && entry->isVisible());
        // Key events go to the item with active focus, so the entry must have it before Return is
        // sent.
        entry->forceActiveFocus();
        QTest::keyClick(m_view->window.get(), Qt::Key_Return);
        QCOMPARE(m_backend->localization().locale(), QStringLiteral("en"));
        QTRY_VERIFY(shownTexts().contains(QLatin1String("My courses")));
        QVERIFY(shownTexts().contains(QLatin1String("Notifications")));
    }

private:
    // Signs a student in, loads the lists, builds the view and then goes to the named screen.
    // Backend state comes first, so the view is created with the locale, user and lists already in
    // place. Call it once per case, after init().
    void open(const QString &screen, const QString &locale)
    {
        m_backend->localization().setLocale(locale);
        // The token, the origin and the user are set before the fetches below.
        m_backend->hive().setToken(QStringLiteral("4|student"));
        registry().find<Settings>().webOrigin = QString::fromStdString(m_platform->origin());
        registry().find<CurrentUserController>().setDesktopUser(
            UserModel::fromJson(Json::parse(R"({"id":5,"full_name":"Sara Ali"})")));
        runTask(registry().find<DHomeController>().fetchPurchasedCourses());
        runTask(registry().find<DHomeController>().fetchNotifications());
        runTask(registry().find<SharedCoursesController>().fetchFreeCoursesClasses());
        // The navigator has to be in the registry before the view, which is built on that
        // registry.
        registry().put(std::make_unique<Navigator>(registry(), DesktopRouter::routes(), DesktopRouter::screenSources()),
            { .permanent = true });
        m_view = std::make_unique<QmlFixture>(QmlFixture::OnRegistry {});
        App::attach(*m_view->engine, *m_view->window);
        m_view->window->show();
        // Keyboard cases need an active window, not just a visible one.
        m_view->window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view->window.get()));
        Navigator &navigator = m_backend->navigator();

        // The QTRY macros leave the enclosing function with a plain return, so these lambdas must
        // return void.
        const auto signIn = [&] {
            // The path has to match the route table letter for letter, "dektop" included.
            navigator.replaceAllWith(QStringLiteral("/dektop-login"));
            QTRY_VERIFY(find("phoneField") != nullptr);
        };
        const auto home = [&] {
            navigator.replaceAllWith(QStringLiteral("/dektop-nav"));
            QTRY_VERIFY(find("dHomeScreen") != nullptr);
        };
        // Home is opened first, so the content screen is pushed on top of it. The model is parsed
        // from the same entry that kPurchases holds.
        const auto course = [&] {
            home();
            navigator.push(QStringLiteral("/dektop-course-videos"),
                QVariant::fromValue(
                    PurchaseCourseModel::fromJson(Json::parse(R"({"id":51,"webinar":{"id":105,"title":"Physics"}})"))));
            QTRY_VERIFY(find("courseTree") != nullptr && find("courseTree")->isVisible());
        };
        // The lambdas capture locals of open() by reference, which is fine only because the map is
        // used and dropped inside this call. Building it opens nothing; just the chosen entry
        // runs.
        const std::map<QString, std::function<void()>> openers {
            { QStringLiteral("start"),
                [&] {
                    navigator.replaceAllWith(QStringLiteral("/"));
                    QTRY_VERIFY(find("userState") != nullptr);
                } },
            { QStringLiteral("sign-in"), signIn },
            { QStringLiteral("country picker"),
                [&] {
                    signIn();
                    registry().find<DAuthController>().openCountryPicker();
                    QTRY_VERIFY(find("countryList") != nullptr);
                } },
            { QStringLiteral("password recovery"),
                [&] {
                    signIn();
                    registry().find<DAuthController>().openForgotPassword();
                    QTRY_VERIFY(find("forgotPasswordSheet") != nullptr);
                } },
            { QStringLiteral("reset password"),
                [&] {
                    signIn();
                    navigator.pushScreen(QStringLiteral("DResetPasswordScreen"));
                    QTRY_VERIFY(find("resetPasswordScreen") != nullptr);
                } },
            { QStringLiteral("force update dialog"),
                [&] {
                    navigator.replaceAllWith(QStringLiteral("/"));
                    navigator.pushScreen(QStringLiteral("ForceUpdateDialog"), RouteKind::Dialog, QString());
                    QTRY_VERIFY(find("forceUpdateDialog") != nullptr);
                } },
            { QStringLiteral("force update page"),
                [&] {
                    // The message is passed in, as a server's text would be, so it must be Latin
                    // for the English row.
                    navigator.replaceAllWithScreen(
                        QStringLiteral("ForceUpdatePage"), RouteKind::Page, QStringLiteral("Please update the app"));
                    QTRY_VERIFY(find("forceUpdatePage") != nullptr);
                } },
            { QStringLiteral("home"), home },
            { QStringLiteral("account menu"),
                [&] {
                    home();
                    clickCentre(*m_view, find("accountButton"));
                    // The menu is looked up as a plain QObject because find() sees visual items
                    // only. Its "opened" is awaited so that the entries are on screen when texts
                    // are read.
                    auto *menu = m_view->find<QObject>("accountMenu");
                    QTRY_VERIFY(menu != nullptr && menu->property("opened").toBool());
                } },
            { QStringLiteral("notifications"),
                [&] {
                    home();
                    registry().find<DNavController>().selectItem(1);
                    // The null test stands first in the condition, so isVisible() is not called
                    // before the entry exists.
                    QTRY_VERIFY(find("notification0") != nullptr && find("notification0")->isVisible());
                } },
            { QStringLiteral("notification details"),
                [&] {
                    home();
                    // 0 is the place in the fetched list, not the notification's id, which is 1.
                    registry().find<DHomeController>().openNotification(0);
                    QTRY_VERIFY(find("notificationDetailsSheet") != nullptr);
                } },
            { QStringLiteral("contact sheet"),
                [&] {
                    home();
                    registry().find<DNavController>().openContactSheet();
                    QTRY_VERIFY(find("contactUsSheet") != nullptr);
                } },
            { QStringLiteral("purchased courses"),
                [&] {
                    home();
                    registry().find<DNavController>().openPurchasedCourses();
                    QTRY_VERIFY(find("courseCard0") != nullptr);
                } },
            { QStringLiteral("free courses"),
                [&] {
                    home();
                    registry().find<DNavController>().openFreeCourses();
                    QTRY_VERIFY(find("courseCard0") != nullptr);
                } },
            { QStringLiteral("course content"), course },
            { QStringLiteral("PDF dialog"),
                [&] {
                    course();
                    // A real download from the platform ends in the dialog.
                    QQuickItem *screenItem = find("dCourseVideosListScreen");
                    // An untyped QML function takes its arguments as QVariant, hence the double
                    // wrapping. The number must lead to the PDF in kContent, the one file scripted
                    // on the platform.
                    QVERIFY(QMetaObject::invokeMethod(screenItem, "activate", Q_ARG(QVariant, QVariant(1))));
                    QQuickItem *dialog = nullptr;
                    // The assignment is repeated on every try, so the pointer is set once the
                    // dialog appears and serves the next check.
                    QTRY_VERIFY((dialog = find("pdfDialog")) != nullptr);
                    QTRY_VERIFY(dialog->isVisible());
                } },
        };
        // at() throws std::out_of_range for a name without an opener, so a misspelt row cannot
        // pass unnoticed.
        openers.at(screen)();
        settleScreens(*m_view);
    }

    // Needs the view, so it may be called only after open() has made it.
    [[nodiscard]] QQuickItem *find(const char *name) const { return findInTree(m_view->window->contentItem(), name); }

    // Each line also carries the item's type and object name, so callers look for a part of the
    // string, not for equality.
    [[nodiscard]] QString shownTexts() const
    {
        QStringList texts;
        collectTexts(m_view->window->contentItem(), texts);
        return texts.join(QLatin1Char('\n'));
    }

    // Declared first and so destroyed last: the directory is removed only after the members below
    // are gone.
    QTemporaryDir m_home;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<BackendFixture> m_backend;
    std::unique_ptr<QmlFixture> m_view;
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it, as
// the next line does.
QTEST_MAIN(TestEnglishScreens)
#include "test_english_screens.moc"
