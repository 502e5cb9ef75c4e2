// The sign-in screen and the home by keyboard and screen reader alone: Tab
// walks the controls in order, each one named as a screen reader reads it,
// and Return, Enter and Space run the one Tab has reached alike.

#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "core/services/translations.h"
#include "core/utils/toast_utils.h"
#include "core/widgets/screen_adapter.h"
#include "core/widgets/theme.h"
#include "di/service_registry.h"
#include "features/home/d_nav_controller.h"
#include "startup/app.h"
#include "startup/desktop_router.h"
#include "support/backend_fixture.h"
#include "support/fake_platform.h"
#include "support/screen_actions.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;

using Reply = FakePlatform::Reply;

namespace {

// Gives an empty string when the accessibility layer has no interface for the item, so a control a
// screen reader cannot see shows up in walkTabOrder as an empty entry and breaks the comparison
// there.
QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
    return face != nullptr ? face->text(QAccessible::Name) : QString();
}

// NoRole stands for a missing interface. It differs from both roles the tests compare with, so
// such a control fails the check.
QAccessible::Role accessibleRole(QQuickItem *item)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
    return face != nullptr ? face->role() : QAccessible::NoRole;
}

} // namespace

class TestKeyboardAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The fake platform is built first because the backend fixture is given its origin.
        m_platform = std::make_unique<FakePlatform>();
        // Sign-in is refused with 401: signInKeys counts the request and needs no successful
        // answer. The other three replies are well-formed but hold empty lists.
        m_platform->scriptApi("POST", "login", Reply { .status = 401, .body = R"({"message":"no"})" });
        m_platform->scriptApi("GET", "panel/webinars/purchases", Reply { .body = R"({"data":{"purchases":[]}})" });
        m_platform->scriptApi("GET", "panel/notifications", Reply { .body = R"({"data":{"notifications":[]}})" });
        m_platform->scriptApi("GET", "courses", Reply { .body = R"({"data":[]})" });
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_platform->origin()));
        // The registry takes ownership. put gives back a reference, and its address is kept in
        // m_navigator as a borrowed pointer that the next init sets anew.
        m_navigator = &registry().put(
            std::make_unique<Navigator>(registry(), DesktopRouter::routes(), DesktopRouter::screenSources()),
            { .permanent = true });
        registry().put(std::make_unique<ScreenAdapter>(QSizeF(1280, 750)), { .permanent = true });
        registry().put(std::make_unique<Theme>(AppThemes::lightTheme()), { .permanent = true });
        m_engine = std::make_unique<QQmlEngine>();
        App::prepareEngine(*m_engine);
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(1280, 750);
        App::attach(*m_engine, *m_window);
        m_window->show();
        m_window->requestActivate();
        // The tests read the window's active focus item and send it keys, so the window has to be
        // active first. When this check fails, Qt Test skips the test function.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The toast object is one shared instance that outlives a single test, so a message left
        // by an earlier one is cleared here.
        ToastUtils::instance().dismiss();
    }

    void cleanup()
    {
        // Taken down in reverse order of creation: the window with its items before the engine
        // that runs them, the backend before the platform whose origin it was given.
        m_window.reset();
        m_engine.reset();
        m_backend.reset();
        m_platform.reset();
    }

    void signInTabOrder()
    {
        showSignIn();
        // The two language choices are compared as literals because each is named in its own
        // language, whatever language the screen is in.
        QCOMPARE(walkTabOrder(),
            (QStringList { translate(QStringLiteral("phone")), translate(QStringLiteral("countryList")),
                translate(QStringLiteral("password")), translate(QStringLiteral("forgotPassword")),
                translate(QStringLiteral("login")), QStringLiteral("العربية"), QStringLiteral("English") }));
    }

    void signInKeys_data() { activationKeys(); }
    void signInKeys()
    {
        QFETCH(Qt::Key, key);
        showSignIn();

        // The recovery link opens the recovery sheet.
        QQuickItem *link = tabToName(translate(QStringLiteral("forgotPassword")));
        QCOMPARE(accessibleRole(link), QAccessible::Link);
        QTest::keyClick(m_window.get(), key);
        QTRY_VERIFY(find("forgotPasswordSheet") != nullptr);
        // The sheet is closed through the navigator, and its disappearance is awaited, so that the
        // next Tab presses land on the sign-in screen again.
        m_navigator->back();
        QTRY_VERIFY(find("forgotPasswordSheet") == nullptr);

        // The sign-in button signs in once both fields are filled.
        m_window->contentItem()->forceActiveFocus();
        // Focus was just put back on the content item, so this search does not depend on where
        // closing the sheet left the keyboard.
        QQuickItem *phone = tabToName(translate(QStringLiteral("phone")));
        type(QStringLiteral("501234567"));
        // If typing had moved the focus, the search for the password field would start from
        // somewhere else and the digits might not all be in this field.
        QVERIFY(phone->hasActiveFocus());
        tabToName(translate(QStringLiteral("password")));
        type(QStringLiteral("hunter22"));
        QQuickItem *button = tabToName(translate(QStringLiteral("login")));
        QCOMPARE(accessibleRole(button), QAccessible::Button);
        QTest::keyClick(m_window.get(), key);
        // The request arrives asynchronously, so the count is polled. A key that does nothing
        // leaves it at zero until the wait runs out.
        QTRY_COMPARE(m_platform->apiRequests("POST", "login").size(), std::size_t(1));
    }

    void homeTabOrder()
    {
        showHome();
        // The list begins with the banner because walkTabOrder turns it that way. Of these six
        // stops, homeKeys has rows for all but "home".
        QCOMPARE(walkTabOrder(),
            (QStringList { translate(QStringLiteral("bannerContinue")), translate(QStringLiteral("freeTrialCourses")),
                translate(QStringLiteral("contactUs")), translate(QStringLiteral("home")),
                translate(QStringLiteral("notifications")), translate(QStringLiteral("username")) }));
    }

    // Each stop of the home, run by each activation key, does what a click does.
    void homeKeys_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("shows");
        const QList<std::pair<const char *, Qt::Key>> keys { { "Return", Qt::Key_Return }, { "Enter", Qt::Key_Enter },
            { "Space", Qt::Key_Space } };
        // Three keys times five stops make fifteen rows, named like "Enter on contactUs".
        for (const auto &[keyName, key] : keys) {
            const auto row = [&](const char *stop, const char *shows) {
                // The stop is a translation key, turned into the accessible name by homeKeys; the
                // last column is an object name to look for afterwards.
                QTest::addRow("%s on %s", keyName, stop) << key << QString::fromUtf8(stop) << QString::fromUtf8(shows);
            };
            row("bannerContinue", "desktopCourseScreen");
            row("freeTrialCourses", "desktopFreeCoursesScreen");
            row("contactUs", "contactUsSheet");
            row("notifications", "notificationsPage");
            row("username", "accountMenu");
        }
    }

    void homeKeys()
    {
        QFETCH(Qt::Key, key);
        QFETCH(QString, stop);
        QFETCH(QString, shows);
        showHome();
        tabToName(translate(stop));
        QTest::keyClick(m_window.get(), key);
        if (shows == QLatin1String("accountMenu")) {
            // The menu is looked up as a plain QObject because find walks visual items only, and a
            // popup object need not be one. Its entries are items and are found with find below.
            auto *menu = m_window->contentItem()->findChild<QObject *>(QStringLiteral("accountMenu"));
            QVERIFY(menu != nullptr);
            QTRY_VERIFY(menu->property("opened").toBool());
            // The menu opens on its first entry, the language; Down goes on
            // to the downloads, then to signing out, marked where the
            // keyboard is, and the same keys choose it: it signs out.
            QQuickItem *language = find("menuEntry_language");
            // The entry is fetched once, after the menu reports itself opened; the wait covers its
            // focus alone.
            QTRY_VERIFY(language != nullptr && language->hasActiveFocus());
            QTest::keyClick(m_window.get(), Qt::Key_Down);
            QTRY_VERIFY(find("menuEntry_downloads") != nullptr && find("menuEntry_downloads")->hasActiveFocus());
            QTest::keyClick(m_window.get(), Qt::Key_Down);
            QQuickItem *entry = find("menuEntry_logout");
            QTRY_VERIFY(entry != nullptr && entry->hasActiveFocus());
            QVERIFY(entry->property("highlighted").toBool());
            QVERIFY(findIn(entry, "focusMark")->isVisible());
            QTest::keyClick(m_window.get(), key);
            // Route names are compared letter for letter, so this must keep the spelling that
            // showSignIn uses.
            QTRY_COMPARE(m_navigator->currentRouteName(), QStringLiteral("/dektop-login"));
            return;
        }
        // The lookup is repeated on each poll because the target may be created some time after
        // the key press. Being in the tree is not enough, since find also returns hidden items.
        QTRY_VERIFY(find(shows.toUtf8().constData()) != nullptr && find(shows.toUtf8().constData())->isVisible());
    }

private:
    // Return is the key of the main block and Enter that of the keypad. Qt gives them different
    // codes, so a control that handles one can still miss the other.
    static void activationKeys()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("Return") << Qt::Key_Return;
        QTest::newRow("Enter") << Qt::Key_Enter;
        QTest::newRow("Space") << Qt::Key_Space;
    }

    // Waits until the focus is on an item inside the phone field, not merely until the field
    // exists. The keyboard therefore starts on the first stop, and the first Tab moves on to the
    // second.
    void showSignIn()
    {
        m_navigator->replaceAllWith(QStringLiteral("/dektop-login"));
        QTRY_VERIFY(find("phoneField") != nullptr);
        QTRY_VERIFY(
            m_window->activeFocusItem() != nullptr && find("phoneField")->isAncestorOf(m_window->activeFocusItem()));
    }

    void showHome()
    {
        // The token is stored before the route changes, so that whatever reads it while the home
        // is being built finds a signed-in student.
        m_backend->hive().setToken(QStringLiteral("4|student"));
        m_navigator->replaceAllWith(QStringLiteral("/dektop-nav"));
        QTRY_VERIFY(find("dHomeScreen") != nullptr);
        auto *pages = m_window->contentItem()->findChild<QObject *>(QStringLiteral("pages"));
        // A page change still running could take the focus away in the middle of a walk, so it is
        // waited out. Without a "pages" object there is nothing to wait for.
        QTRY_VERIFY(pages == nullptr || !pages->property("busy").toBool());
    }

    // The accessible names of the Tab stops, from the first Tab until the
    // keyboard comes back to where it started.
    QStringList walkTabOrder()
    {
        QStringList names;
        QQuickItem *first = nullptr;
        // Thirty steps bound the walk when the focus never returns to the first stop; the list
        // then comes out too long and the comparison fails.
        for (int step = 0; step < 30; ++step) {
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
            QQuickItem *item = m_window->activeFocusItem();
            // The marker ends the list at the place where the focus was lost, so the failed
            // comparison shows how far the walk got.
            if (item == nullptr)
                return names << QStringLiteral("(no focus)");
            // Items are compared, not names, so two controls that share a name are both listed.
            if (item == first)
                break;
            if (first == nullptr)
                first = item;
            names << accessibleName(item);
        }
        // The walk starts at the page's first stop, wherever focus began.
        const auto start = std::min_element(names.begin(), names.end(),
            [&](const QString &a, const QString &b) { return expectedFirst(a) && !expectedFirst(b); });
        // On the sign-in screen the first Tab leaves the phone field, so the walk collects country
        // list, password and so on, with phone last; the rotation brings phone to the front. When
        // no name matches, min_element gives the beginning and the order stays as it is.
        std::rotate(names.begin(), start, names.end());
        return names;
    }

    // Knows the first stop of both screens. A new screen walked with walkTabOrder needs its first
    // stop added here, or its list starts wherever the focus happened to be.
    static bool expectedFirst(const QString &name)
    {
        return name == translate(QStringLiteral("phone")) || name == translate(QStringLiteral("bannerContinue"));
    }

    void type(const QString &text) const { typeText(m_window.get(), text); }

    // Tab until the control of that accessible name has the keyboard.
    QQuickItem *tabToName(const QString &name)
    {
        // The current item is checked before Tab is pressed, so a control that already has the
        // keyboard is returned without moving.
        for (int step = 0; step < 30; ++step) {
            QQuickItem *item = m_window->activeFocusItem();
            if (item != nullptr && accessibleName(item) == name)
                return item;
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
        }
        // qFatal ends the whole program, so callers get a valid item and need no null check, but
        // later tests do not run either.
        qFatal("Tab never reaches %s", qUtf8Printable(name));
    }

    [[nodiscard]] QQuickItem *find(const char *name) const { return findIn(m_window->contentItem(), name); }

    // Searches depth first through the visual children, beginning with the item itself, and
    // returns the first match or null.
    static QQuickItem *findIn(QQuickItem *item, const char *name)
    {
        if (item->objectName() == QLatin1String(name))
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = findIn(child, name))
                return found;
        return nullptr;
    }

    // Declared so that destruction in reverse order matches cleanup: window, engine, backend,
    // platform.
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<BackendFixture> m_backend;
    Navigator *m_navigator = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

QTEST_MAIN(TestKeyboardAccess)
#include "test_keyboard_access.moc"
