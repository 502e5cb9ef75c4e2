// Sign-in against the fake platform: what is sent, what a success starts, and
// how every kind of failure reaches the student.

#include "core/utils/toast_utils.h"
#include "features/auth/auth_binding_d.h"
#include "records/countries_list.h"
#include "support/run_task.h"
#include "support/sign_in_fixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;

using Reply = FakePlatform::Reply;
using Json = nlohmann::ordered_json;

namespace {

// A complete success: a string token and a well-formed user. The rows of
// failuresAreToldAndNothingStarts() break one of these parts at a time.
const char *const kSignedIn
    = R"({"success":true,"data":{"token":"12|fresh","user":{"id":5,"full_name":"Sara Haddad","mobile":"0507654321"}}})";

// Looks a country up by its exact code, in capitals as in "SA", and returns a copy. An unknown
// code aborts the run through qFatal(), so a mistyped row can't pass as some other country.
Country catalogueRow(const char *code)
{
    for (const Country &country : countriesList())
        if (country.code == code)
            return country;
    qFatal("no country %s", code);
}

} // namespace

// Each test scripts the login reply, runs login() or signIn() on the controller from the fixture,
// then checks both ends: the request the platform received, and the token, user, route and toast
// left behind. A success removes the controller together with its route while a failure leaves it
// in place, which decides whether a test may still touch it afterwards.
class TestDAuthController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<SignInFixture>();
        // The toast object is a singleton that outlives the fixture. Without this, an error shown
        // by one test would still be visible in the next and upset the isVisible() checks.
        ToastUtils::instance().dismiss();
    }

    void cleanup() { m_fixture.reset(); }

    void numberAndCountryAsSent_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("picked"); // empty: the built-in default
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("countryCode");
        // The typed 971 is cut off and travels separately as the country code, here that of the
        // default country.
        QTest::newRow("971 and nine digits") << "971501234567"
                                             << ""
                                             << "501234567"
                                             << "971";
        // Only 971 is treated as a prefix; a leading 0 is part of the username and is sent as
        // typed.
        QTest::newRow("leading zero kept") << "0501234567"
                                           << ""
                                           << "0501234567"
                                           << "971";
        // The prefix is removed once: 9719715 becomes 9715, although that begins with 971 again.
        // Repeated removal would leave just 5.
        QTest::newRow("only the prefix goes") << "9719715"
                                              << ""
                                              << "9715"
                                              << "971";
        QTest::newRow("picked country's code") << "551234567"
                                               << "SA"
                                               << "551234567"
                                               << "966";
        // The cut doesn't depend on the pick: 971551234567 loses its 971 even with SA chosen, and
        // the code sent is still 966.
        QTest::newRow("971 goes whatever the country") << "971551234567"
                                                       << "SA"
                                                       << "551234567"
                                                       << "966";
        // This country's dial code is one space. It must be sent as it is, neither trimmed to
        // nothing nor replaced by the default 971.
        QTest::newRow("Heard Island: a single space") << "501234567"
                                                      << "HM"
                                                      << "501234567"
                                                      << " ";
    }

    void numberAndCountryAsSent()
    {
        QFETCH(QString, typed);
        QFETCH(QString, picked);
        QFETCH(QString, username);
        QFETCH(QString, countryCode);
        m_fixture->platform->scriptApi("POST", "login", Reply { .body = kSignedIn });
        DAuthController &auth = m_fixture->auth();
        if (!picked.isEmpty())
            auth.updateSelectedCountry(catalogueRow(qPrintable(picked)));
        // The scripted login succeeds, which destroys the controller, so auth must not be used
        // after this line.
        runTask(auth.login(typed, QStringLiteral("demo1234")));

        const Json body = m_fixture->lastBody("login");
        // ordered_json keeps insertion order, so comparing the dumped text checks the order of the
        // keys as well as their values, and an extra or missing key fails too.
        const Json expected { { "username", username.toStdString() }, { "password", "demo1234" },
            { "country_code", countryCode.toStdString() }, { "device_id", SignInFixture::kDeviceId.toStdString() } };
        QCOMPARE(QString::fromStdString(body.dump()), QString::fromStdString(expected.dump()));
    }

    void successStartsTheSession()
    {
        m_fixture->platform->scriptApi("POST", "login", Reply { .body = kSignedIn });
        // A QPointer turns null when its object is destroyed, which is how the end of the
        // controller is observed below; a plain reference would dangle.
        QPointer<DAuthController> auth = &m_fixture->auth();
        // The spy keeps what it recorded after its sender is gone, so the count can still be read
        // at the end.
        QSignalSpy loading(auth.data(), &DAuthController::isLoginLoadingChanged);

        runTask(auth->login(QStringLiteral("0507654321"), QStringLiteral("demo1234")));

        QCOMPARE(m_fixture->backend->hive().getToken(), std::optional<QString>(QStringLiteral("12|fresh")));
        // The user is handed to CurrentUserController, which outlives the sign-in route.
        const auto &user = registry().find<CurrentUserController>().desktopUser();
        QVERIFY(user.has_value());
        QCOMPARE(user->full_name, std::optional<std::string>("Sara Haddad"));
        QCOMPARE(m_fixture->homeDataStarts, 1);
        QCOMPARE(m_fixture->navigator->currentRouteName(), QStringLiteral("/dektop-nav"));
        QCOMPARE(m_fixture->navigator->depth(), 1);
        // The sign-in route's controllers went with it.
        QVERIFY(auth.isNull());
        QVERIFY(!registry().isRegistered<DAuthRemoteDatasource>());
        // One change when loading starts and one when it ends, so the flag is reset before the
        // controller is destroyed.
        QCOMPARE(loading.size(), 2);
        QVERIFY(!ToastUtils::instance().isVisible());
    }

    void failuresAreToldAndNothingStarts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast"); // empty: any description
        QTest::addColumn<QString>("token"); // stored afterwards; empty: none
        QTest::newRow("wrong password") << 422 << QByteArray(R"({"success":false,"message":"Wrong password."})")
                                        << "Wrong password."
                                        << "";
        // With no "message" in the body, the text under "error" is shown instead.
        QTest::newRow("server error text") << 500 << QByteArray(R"({"error":"Maintenance"})") << "Maintenance"
                                           << "";
        // The token is stored before the user is accepted, so it remains although sign-in fails:
        // an error is shown, no user is set and the route doesn't change.
        QTest::newRow("token but null user") << 200 << QByteArray(R"({"data":{"token":"9|kept","user":null}})") << ""
                                             << "9|kept";
        // The id is a string instead of a number. The user is rejected as a whole, again after the
        // token was stored.
        QTest::newRow("user of the wrong kind")
            << 200 << QByteArray(R"({"data":{"token":"9|kept","user":{"id":"5"}}})") << ""
            << "9|kept";
        // The reverse case: the user is fine but the token is a number, so nothing is stored and
        // the user isn't set either.
        QTest::newRow("token of the wrong kind") << 200 << QByteArray(R"({"data":{"token":9,"user":{"id":5}}})") << ""
                                                 << "";
        QTest::newRow("body not JSON") << 200 << QByteArray("<html>gateway</html>") << ""
                                       << "";
    }

    void failuresAreToldAndNothingStarts()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        QFETCH(QString, token);
        m_fixture->platform->scriptApi("POST", "login", Reply { .status = status, .body = body.toStdString() });
        DAuthController &auth = m_fixture->auth();

        runTask(auth.login(QStringLiteral("501234567"), QStringLiteral("demo1234")));

        QVERIFY(ToastUtils::instance().isVisible());
        QCOMPARE(ToastUtils::instance().kind(), ToastUtils::Kind::Error);
        // Rows without a given text ask only that some description is shown, so its wording can
        // change freely.
        if (!toast.isEmpty())
            QCOMPARE(ToastUtils::instance().message(), toast);
        else
            QVERIFY(!ToastUtils::instance().message().isEmpty());
        // A missing token becomes an empty QString, which equals the empty column of the rows that
        // expect none.
        QCOMPARE(m_fixture->backend->hive().getToken().value_or(QString()), token);
        QVERIFY(!registry().find<CurrentUserController>().desktopUser().has_value());
        QCOMPARE(m_fixture->homeDataStarts, 0);
        QCOMPARE(m_fixture->navigator->currentRouteName(), QStringLiteral("/dektop-login"));
        // The reference is still valid here because a failed sign-in stays on its route and keeps
        // the controller. The flag must be off again or a second try would be ignored.
        QVERIFY(!auth.isLoginLoading());
    }

    void offlineSendsNothingAndReadsNoDeviceId()
    {
        m_fixture->backend->connectivity().links = { ConnectivityResult::None };
        DAuthController &auth = m_fixture->auth();
        runTask(auth.login(QStringLiteral("501234567"), QStringLiteral("demo1234")));
        QCOMPARE(ToastUtils::instance().message(), noInternetConnection());
        // Looks at all requests and not only logins, so an offline attempt may not contact the
        // platform in some other way.
        QVERIFY(m_fixture->platform->requests().empty());
        // The connection is checked before the device id is read; swapping the two steps would
        // make this count 1.
        QCOMPARE(m_fixture->deviceIdReads, 0);
        QVERIFY(!auth.isLoginLoading());
    }

    void aSecondSignInMeanwhileSendsNothing()
    {
        // The 200 ms delay keeps the first login under way while the second is tried. The 422
        // makes it fail in the end, so the controller survives for the checks that follow.
        m_fixture->platform->scriptApi("POST", "login",
            Reply { .status = 422, .body = R"({"message":"No."})", .delay = std::chrono::milliseconds(200) });
        DAuthController &auth = m_fixture->auth();
        // Returns without waiting for the reply, but with the loading flag already set; that flag
        // is what turns the second call away.
        auth.signIn(QStringLiteral("501234567"), QStringLiteral("demo1234"));
        QVERIFY(auth.isLoginLoading());
        runTask(auth.login(QStringLiteral("501234567"), QStringLiteral("demo1234")));
        // Waits for the first attempt to finish, so the count below covers the whole exchange.
        QTRY_VERIFY(!auth.isLoginLoading());
        QCOMPARE(m_fixture->platform->apiRequests("POST", "login").size(), std::size_t(1));
    }

    void eachEntryOfTheRouteMakesNewControllers()
    {
        Navigator &navigator = *m_fixture->navigator;
        navigator.replaceAllWith(QStringLiteral("/dektop-login"));
        QVERIFY(registry().isRegistered<DAuthController>());
        // Entering the route only registers the controller; the first find() creates it.
        QVERIFY(!registry().isCreated<DAuthController>());
        QPointer<DAuthController> first = &registry().find<DAuthController>();
        // Created with the route's data source, the current user and the default country.
        QCOMPARE(first->selectedCountry(), DAuthController::defaultCountry());
        // Changes the pick away from the default, so that state carried over to the next entry
        // would show.
        first->updateSelectedCountry(catalogueRow("SA"));

        navigator.replaceAllWith(QStringLiteral("/dektop-nav"));
        // Leaving the route destroys the created controller and also removes the registration of
        // the recovery controller, which was never created.
        QVERIFY(first.isNull());
        QVERIFY(!registry().isRegistered<DResetPasswordController>());
        navigator.replaceAllWith(QStringLiteral("/dektop-login"));
        QVERIFY(!registry().isCreated<DAuthController>());
        // The recovery controller's lookup makes a fresh sign-in controller,
        // which knows nothing of the earlier pick.
        registry().find<DResetPasswordController>();
        QVERIFY(registry().isCreated<DAuthController>());
        QCOMPARE(registry().find<DAuthController>().selectedCountry(), DAuthController::defaultCountry());
    }

private:
    std::unique_ptr<SignInFixture> m_fixture;
};

QTEST_GUILESS_MAIN(TestDAuthController)
#include "test_d_auth_controller.moc"
