// The sign-in, recovery, picker and reset screens as a person uses them: the
// real root and route table, keyboard and mouse, against the fake platform.

#include "core/routes/navigator.h"
#include "core/services/localization.h"
#include "core/services/translations.h"
#include "core/utils/toast_utils.h"
#include "core/widgets/screen_adapter.h"
#include "core/widgets/theme.h"
#include "di/service_registry.h"
#include "features/auth/d_auth_controller.h"
#include "features/auth/d_reset_password_controller.h"
#include "startup/app.h"
#include "startup/desktop_router.h"
#include "support/backend_fixture.h"
#include "support/fake_platform.h"
#include "support/qtest_std_string.h"
#include "support/screen_actions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace merdiva;
using namespace merdiva::test;

using Reply = FakePlatform::Reply;

namespace {

// The program's root on the sign-in route, in a window that has the keyboard.
class SignInScreens
{
public:
    // Builds from the outside in: the platform first, since the backend needs its origin, then the
    // services that QML reaches through its singletons, then engine and window. The route is
    // entered last, so the sign-in screen appears in a window that is already active and can take
    // the keyboard.
    SignInScreens()
        : platform(std::make_unique<FakePlatform>())
        , backend(std::make_unique<BackendFixture>(QString::fromStdString(platform->origin())))
    {
        navigator = &registry().put(
            std::make_unique<Navigator>(registry(), DesktopRouter::routes(), DesktopRouter::screenSources()),
            { .permanent = true });
        registry().put(std::make_unique<ScreenAdapter>(QSizeF(1280, 750)), { .permanent = true });
        registry().put(std::make_unique<Theme>(AppThemes::lightTheme()), { .permanent = true });
        backend->localization().setLocale(QStringLiteral("en"));
        engine = std::make_unique<QQmlEngine>();
        App::prepareEngine(*engine);
        window = std::make_unique<QQuickWindow>();
        window->resize(1280, 750);
        App::attach(*engine, *window);
        window->show();
        window->requestActivate();
        // Items get active focus only in an active window, so every keyboard check depends on
        // this. A constructor can't fail a test through its return value, hence the abort.
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the window never became active");
        ToastUtils::instance().dismiss(); // a toast of an earlier test would eat the first back
        navigator->replaceAllWith(QStringLiteral("/dektop-login"));
    }

    ~SignInScreens()
    {
        // The reverse of the building order: the window's items go before the engine that made
        // them, and the backend before the platform it talks to.
        window.reset();
        engine.reset();
        backend.reset();
        platform.reset();
    }

    SignInScreens(const SignInScreens &) = delete;
    SignInScreens &operator=(const SignInScreens &) = delete;

    // Searches the visual tree, which holds list delegates too.
    QQuickItem *find(const char *objectName) const { return findIn(window->contentItem(), QLatin1String(objectName)); }

    // Depth first, the first match wins. Hidden items and screens lying under another one are
    // found as well, so a test that cares about visibility has to ask isVisible() itself.
    static QQuickItem *findIn(QQuickItem *item, QLatin1String objectName)
    {
        if (item->objectName() == objectName)
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = findIn(child, objectName))
                return found;
        return nullptr;
    }

    // The text input inside a form field (CustomFormField or TextWithTextField).
    QQuickItem *input(const char *field) const
    {
        // Gives null while the field does not exist yet, so a QTRY_VERIFY can poll it during a
        // screen change.
        QQuickItem *item = find(field);
        return item ? item->property("input").value<QQuickItem *>() : nullptr;
    }

    // The message under a field, once shown.
    QString error(const char *field) const
    {
        // The field must exist here. The message is read from the object in its "field" property
        // when there is one, otherwise from the item itself.
        QQuickItem *item = find(field);
        QObject *form = item->property("field").value<QObject *>();
        return (form ? form : item)->property("errorMessage").toString();
    }

    // Whether the keys reach the phone field, as they should once the screen
    // is shown.
    [[nodiscard]] bool phoneFieldHasTheKeys() const
    {
        // The input is looked up anew on each turn, because the screen may still be loading when
        // the wait begins. False after the default time-out of five seconds.
        return QTest::qWaitFor([this] {
            const QQuickItem *phone = input("phoneField");
            return phone != nullptr && phone->hasActiveFocus();
        });
    }

    // Types the number into the focused phone field, then the password after
    // Tab (past the country's flag).
    void fillIn(const QString &number, const QString &password) const
    {
        type(number);
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        type(password);
    }

    // Adds a sixth character to the five-character password, clicking into
    // the field as a person would after a refused attempt.
    void completeThePassword() const
    {
        // The click puts the caret where the pointer falls, so End is needed to turn 12345 into
        // 123456 and not into another order of digits.
        click(input("passwordField"));
        key(Qt::Key_End);
        type(QStringLiteral("6"));
    }

    // Clicks where the item is once the layouts have placed it.
    void click(QQuickItem *item) const
    {
        // The position is worked out only after the pending layouts have run; a centre taken
        // earlier could lie beside the item's final place.
        if (!QQuickTest::qWaitForPolish(window.get()))
            qFatal("the window's layouts never settled");
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Typed key by key (ASCII).
    void type(const QString &text) const { typeText(window.get(), text); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) const { QTest::keyClick(window.get(), key, modifiers); }

    // The mouse pointer's shape while it rests on the item.
    Qt::CursorShape cursorOver(QQuickItem *item) const
    {
        if (!QQuickTest::qWaitForPolish(window.get()))
            qFatal("the window's layouts never settled");
        QTest::mouseMove(window.get(), item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        // Gives the hover time to reach the item; Qt Quick then sets the cursor of the item under
        // the pointer on the window, where it is read.
        QTest::qWait(20);
        return window->cursor().shape();
    }

    DAuthController &auth() const { return registry().find<DAuthController>(); }
    DResetPasswordController &recovery() const { return registry().find<DResetPasswordController>(); }

    // The platform and the backend are owned here, while the navigator belongs to the registry and
    // is only borrowed.
    std::unique_ptr<FakePlatform> platform;
    std::unique_ptr<BackendFixture> backend;
    Navigator *navigator = nullptr;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};

} // namespace

class TestAuthScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void phoneFieldHasTheKeysAtFirst()
    {
        SignInScreens screens;
        // The null check comes first because the field is missing until the screen has loaded.
        QTRY_VERIFY(screens.input("phoneField") && screens.input("phoneField")->hasActiveFocus());
    }

    void typedNumberKeepsDigitsOnly()
    {
        SignInScreens screens;
        QVERIFY(screens.phoneFieldHasTheKeys());
        screens.type(QStringLiteral("5012a34567")); // digits only: the letter is dropped
        QCOMPARE(screens.input("phoneField")->property("text").toString(), QStringLiteral("501234567"));
    }

    void pastedNumberLosesItsOtherCharacters()
    {
        SignInScreens screens;
        QVERIFY(screens.phoneFieldHasTheKeys());
        screens.type(QStringLiteral("501234567"));
        // Selecting all makes the paste replace the typed number instead of adding to it. Of "+971
        // 50-123 4567" the plus, the spaces and the hyphen go, and twelve digits stay, the country
        // code among them.
        screens.key(Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(QStringLiteral("+971 50-123 4567"));
        screens.key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(screens.input("phoneField")->property("text").toString(), QStringLiteral("971501234567"));
    }

    void tabMovesToTheFlagThenThePassword()
    {
        SignInScreens screens;
        QVERIFY(screens.phoneFieldHasTheKeys());
        screens.key(Qt::Key_Tab);
        QVERIFY(screens.find("phoneFlagButton")->hasActiveFocus());
        screens.key(Qt::Key_Tab);
        QVERIFY(screens.input("passwordField")->hasActiveFocus());
    }

    // Typing after a click outside the field no longer goes into it; a click
    // on a field gives that field the keys.
    void aClickOutsideTheFieldsReleasesTheKeys_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::newRow("the page's background") << "background"
                                               << "501"
                                               << "";
        QTest::newRow("the form's title") << "loginTitle"
                                          << "501"
                                          << "";
        QTest::newRow("the phone field") << "phoneField"
                                         << "5019"
                                         << "";
        QTest::newRow("the password field") << "passwordField"
                                            << "501"
                                            << "9";
    }

    void aClickOutsideTheFieldsReleasesTheKeys()
    {
        QFETCH(QString, target);
        QFETCH(QString, phone);
        QFETCH(QString, password);
        SignInScreens screens;
        QVERIFY(screens.phoneFieldHasTheKeys());
        screens.type(QStringLiteral("501"));
        if (target == QLatin1String("background")) {
            QVERIFY(QQuickTest::qWaitForPolish(screens.window.get()));
            QTest::mouseClick(screens.window.get(), Qt::LeftButton, {},
                QPoint(screens.window->width() - 10, screens.window->height() - 10));
        } else if (target == QLatin1String("loginTitle")) {
            screens.click(screens.find("loginTitle"));
        } else {
            screens.click(screens.input(target.toLatin1().constData()));
        }
        screens.type(QStringLiteral("9"));
        QCOMPARE(screens.input("phoneField")->property("text").toString(), phone);
        QCOMPARE(screens.input("passwordField")->property("text").toString(), password);
        if (phone == QLatin1String("501") && password.isEmpty()) {
            // No field has the keys; Tab goes on into the form.
            const QQuickItem *focused = screens.window->activeFocusItem();
            QVERIFY(focused == nullptr || !focused->flags().testFlag(QQuickItem::ItemAcceptsInputMethod));
            screens.key(Qt::Key_Tab);
            QVERIFY(screens.window->activeFocusItem() != nullptr);
            QVERIFY(screens.find("loginFields")->isAncestorOf(screens.window->activeFocusItem()));
        }
    }

    void shortPasswordIsRefused()
    {
        SignInScreens screens;
        QVERIFY(screens.phoneFieldHasTheKeys());
        screens.fillIn(QStringLiteral("971501234567"), QStringLiteral("12345"));
        // Nothing has been submitted yet: the message is already there after the fifth character,
        // one short of the six that are enough.
        QCOMPARE(screens.error("passwordField"), translate(QStringLiteral("shortPassword")));
        QVERIFY(!screens.find("loginFields")->property("canSignIn").toBool());
        QCOMPARE(screens.cursorOver(screens.find("signInButton")), Qt::ForbiddenCursor);
    }

    void shortPasswordSendsNothing()
    {
        SignInScreens screens;
        QVERIFY(screens.phoneFieldHasTheKeys());
        screens.fillIn(QStringLiteral("971501234567"), QStringLiteral("12345"));
        // Tries both ways to submit, Return in the password field and the button.
        screens.key(Qt::Key_Return);
        screens.click(screens.find("signInButton"));
        // That nothing happens can't be polled for, so the test gives a wrongly sent request 50 ms
        // to arrive before it counts.
        QTest::qWait(50);
        QVERIFY(screens.platform->apiRequests("POST", "login").empty());
        // Once the sixth character is in, exactly one request goes: the refused
        // attempts left nothing on the way.
        screens.completeThePassword();
        screens.click(screens.find("signInButton"));
        QTRY_COMPARE(screens.platform->apiRequests("POST", "login").size(), std::size_t(1));
        const auto body = nlohmann::json::parse(screens.platform->apiRequests("POST", "login").front().body);
        // The body must carry all six characters, which shows that the request came from the last
        // click and not from an earlier attempt.
        QCOMPARE(body.at("password").get<std::string>(), std::string("123456"));
    }

    void sixthCharacterEnablesSignIn()
    {
        SignInScreens screens;
        QVERIFY(screens.phoneFieldHasTheKeys());
        screens.fillIn(QStringLiteral("971501234567"), QStringLiteral("12345"));
        screens.completeThePassword();
        QCOMPARE(screens.error("passwordField"), QString());
        QVERIFY(screens.find("loginFields")->property("canSignIn").toBool());
        QCOMPARE(screens.cursorOver(screens.find("signInButton")), Qt::PointingHandCursor);
    }

    void enterInThePhoneFieldSignsIn()
    {
        SignInScreens screens;
        // The refusal keeps the user on the sign-in screen, so the form pointer taken below stays
        // valid and the form can be checked again after the reply.
        screens.platform->scriptApi(
            "POST", "login", Reply { .status = 422, .body = R"({"message":"Wrong password."})" });
        QVERIFY(screens.phoneFieldHasTheKeys());
        QQuickItem *form = screens.find("loginFields");
        screens.fillIn(QStringLiteral("971501234567"), QStringLiteral("12345"));
        screens.completeThePassword();
        // Moves the focus away from the password field, so that Return is pressed in the phone
        // field.
        screens.click(screens.input("phoneField"));
        screens.key(Qt::Key_Return);
        // Read straight after the key, before the reply is in: canSignIn is false during a request
        // even though both fields are valid.
        QVERIFY(!form->property("canSignIn").toBool()); // while it runs
        QTRY_COMPARE(screens.platform->apiRequests("POST", "login").size(), std::size_t(1));
        // The platform records the request before the program has handled the reply, so the test
        // waits for the toast before it expects the form to be usable again.
        QTRY_COMPARE(ToastUtils::instance().message(), QStringLiteral("Wrong password."));
        QVERIFY(form->property("canSignIn").toBool());
        const auto body = nlohmann::json::parse(screens.platform->apiRequests("POST", "login").front().body);
        // Typed as 971501234567 but sent without the leading 971.
        QCOMPARE(body.at("username").get<std::string>(), std::string("501234567"));
        QCOMPARE(body.at("password").get<std::string>(), std::string("123456"));
    }

    void recoverySheetByKeyboard()
    {
        SignInScreens screens;
        screens.platform->scriptApi("POST", "send-otp", Reply { .body = R"({"success":true})" });
        QTRY_VERIFY(screens.find("forgotPasswordLink"));
        screens.click(screens.find("forgotPasswordLink"));
        QTRY_VERIFY(screens.input("numberField") && screens.input("numberField")->hasActiveFocus());

        // Return on the empty number is refused on the spot, so no request may have gone out.
        screens.key(Qt::Key_Return);
        QCOMPARE(screens.error("numberField"), translate(QStringLiteral("cantBeEmpty")));
        QVERIFY(screens.platform->apiRequests("POST", "send-otp").empty());

        screens.type(QStringLiteral("501234567"));
        screens.key(Qt::Key_Return);
        // The code view opens only after the scripted reply has come back, hence the wait.
        QTRY_VERIFY(screens.recovery().showOtpView());
        QQuickItem *code = screens.find("otpInput");
        QTRY_VERIFY(code->hasActiveFocus());
        // After the first second the resend line counts the seconds left.
        QTRY_VERIFY(screens.find("secondsLeft"));
        QVERIFY(!screens.find("richTextLink"));
        // With 58 seconds left the label has to end in " 58". The leading space keeps a longer
        // number with the same last digits from passing.
        QVERIFY(screens.find("secondsLeft")
                    ->property("label")
                    .toString()
                    .endsWith(QLatin1Char(' ') + QString::number(screens.recovery().countdown())));
        QVERIFY(screens.recovery().countdown() < 60);

        // Four characters leave "check" inert; a pasted code fills every cell.
        screens.type(QStringLiteral("4821"));
        // The code has five cells, so 4821 is one short.
        QVERIFY(!screens.find("codeView")->property("isOtpComplete").toBool());
        screens.click(screens.find("checkButton"));
        QTest::qWait(50);
        QVERIFY(screens.platform->apiRequests("POST", "validate-user").empty());
        screens.click(code); // the button took the keys
        QVERIFY(code->hasActiveFocus());
        // The paste has to replace the four characters already there. Unlike the phone field, the
        // code keeps its letter: 4821x stays whole and counts as complete.
        screens.key(Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(QStringLiteral("4821x"));
        screens.key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(code->property("text").toString(), QStringLiteral("4821x"));
        QVERIFY(screens.find("codeView")->property("isOtpComplete").toBool());

        // One Escape from the code view closes the whole sheet instead of stepping back to the
        // number, and the recovery state is back at its first step. The controller can still be
        // looked up, so it outlives the sheet.
        screens.key(Qt::Key_Escape);
        QCOMPARE(screens.navigator->depth(), 1);
        QVERIFY(!screens.recovery().showOtpView());
    }

    void pickerSearchAndBack()
    {
        SignInScreens screens;
        QTRY_VERIFY(screens.find("forgotPasswordLink"));
        // Opens the sheet through the controller, since the link itself is covered by the recovery
        // test; the wait above makes sure that the sign-in screen is up first.
        screens.auth().openForgotPassword();
        QTRY_VERIFY(screens.find("countryFlag"));
        screens.click(screens.find("countryFlag"));
        QTRY_VERIFY(screens.input("countrySearch") && screens.input("countrySearch")->hasActiveFocus());

        // One key only, so that the list's first change of count is the one shown.
        screens.type(QStringLiteral("9"));
        // No country matches "9". Both items are in the tree either way, so their visibility is
        // what tells the two states apart.
        QVERIFY(screens.find("noMatches")->isVisible());
        QVERIFY(!screens.find("countryList")->isVisible());

        screens.click(screens.find("backButton"));
        QCOMPARE(screens.navigator->currentRoute()->screen, QStringLiteral("DForgotPasswordWidget"));
        // Leaving with the back button confirms nothing, so the default country stays selected.
        QCOMPARE(screens.auth().selectedCountry(), DAuthController::defaultCountry());
        // Back on the sheet, the keys go to the number field again.
        QTRY_VERIFY(screens.input("numberField")->hasActiveFocus());
    }

    // A student of another country picks it on the sign-in form itself: the
    // flag and the hint follow, and the sign-in sends that country's code.
    void theSignInFlagPicksTheCountrySent()
    {
        SignInScreens screens;
        screens.platform->scriptApi(
            "POST", "login", Reply { .status = 422, .body = R"({"message":"Wrong password."})" });
        QVERIFY(screens.phoneFieldHasTheKeys());
        QCOMPARE(screens.find("phoneFlag")->property("code").toString(), QStringLiteral("AE"));
        QCOMPARE(screens.find("phoneField")->property("hint").toString(), QStringLiteral("\u200E971 50 XXX XXXX"));
        // By keyboard: Tab reaches the flag, Return opens the picker.
        screens.key(Qt::Key_Tab);
        screens.key(Qt::Key_Return);
        QTRY_VERIFY(screens.input("countrySearch") && screens.input("countrySearch")->hasActiveFocus());
        screens.type(QStringLiteral("saudi"));
        QTRY_VERIFY(screens.find("country_sa"));
        screens.click(screens.find("country_sa"));
        QTRY_VERIFY(screens.find("confirmCountry")->isVisible());
        screens.click(screens.find("confirmCountry"));

        QCOMPARE(screens.navigator->depth(), 1);
        QTRY_COMPARE(screens.find("phoneFlag")->property("code").toString(), QStringLiteral("SA"));
        QCOMPARE(screens.find("phoneField")->property("hint").toString(), QStringLiteral("\u200E966 XX XXX XXXX"));
        screens.click(screens.input("phoneField"));
        screens.fillIn(QStringLiteral("551234567"), QStringLiteral("123456"));
        screens.key(Qt::Key_Return);
        QTRY_COMPARE(screens.platform->apiRequests("POST", "login").size(), std::size_t(1));
        const auto body = nlohmann::json::parse(screens.platform->apiRequests("POST", "login").front().body);
        QCOMPARE(body.at("country_code").get<std::string>(), std::string("966"));
        QCOMPARE(body.at("username").get<std::string>(), std::string("551234567"));

        // The recovery sheet starts from the same country.
        screens.auth().openForgotPassword();
        QTRY_VERIFY(screens.find("countryFlag"));
        QCOMPARE(screens.find("countryFlag")->property("code").toString(), QStringLiteral("SA"));
    }

    void resetButtonFollowsTheConfirmationOnly()
    {
        SignInScreens screens;
        QTRY_VERIFY(screens.find("phoneFlag"));
        // Pushes the screen directly, without going through number and code, as only its own form
        // is tested here.
        screens.navigator->pushScreen(QStringLiteral("DResetPasswordScreen"));
        QTRY_VERIFY(screens.input("newPasswordField") && screens.input("newPasswordField")->hasActiveFocus());
        QQuickItem *screen = screens.find("resetPasswordScreen");
        // The page takes clicks once it has slid in.
        QTRY_VERIFY(!screens.find("pages")->property("busy").toBool());

        screens.type(QStringLiteral("abc123"));
        screens.key(Qt::Key_Return); // on to the confirmation
        QVERIFY(screens.input("confirmPasswordField")->hasActiveFocus());
        screens.type(QStringLiteral("abc123"));
        QVERIFY(screen->property("passwordsMatch").toBool());
        // A change of the new password alone leaves the button as it was ...
        screens.click(screens.input("newPasswordField"));
        // Wherever the click has put the caret, the extra 4 makes the new password differ from the
        // confirmation abc123. passwordsMatch still holds its earlier result, because only an edit
        // of the confirmation updates it.
        screens.type(QStringLiteral("4"));
        QVERIFY(screen->property("passwordsMatch").toBool());
        // ... but the click still validates both fields, and nothing is sent.
        screens.click(screens.find("resetButton"));
        // The mismatch is reported under the confirmation, not under the field that was changed
        // last.
        QCOMPARE(screens.error("confirmPasswordField"), translate(QStringLiteral("passwordDoesntMatch")));
        QTest::qWait(50);
        QVERIFY(screens.platform->apiRequests("POST", "reset-password-mobile").empty());
    }
};

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included below for the slots to be found and linked.
QTEST_MAIN(TestAuthScreens)
#include "test_auth_screens.moc"
