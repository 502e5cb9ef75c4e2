// A forgotten password recovered and used, end to end, up to the start of
// the home's data, and a sign-in again after the settings store was damaged:
// the client's controllers and data source against the demo platform started
// in-process.

#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "core/services/translations.h"
#include "core/utils/toast_utils.h"
#include "demo_platform.h"
#include "di/service_registry.h"
#include "features/auth/d_auth_controller.h"
#include "features/auth/d_reset_password_controller.h"
#include "features/session/current_user_controller.h"
#include "records/countries_list.h"
#include "startup/desktop_router.h"
#include "support/backend_fixture.h"
#include "support/quiet_demo.h"
#include "support/run_task.h"
#include "support/store_damage.h"

#include <QDir>

#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;

// Both tests start their own platform and point a BackendFixture at it, so the password changed in
// the first does not affect the second. Controllers come from the shared registry, and outcomes
// are read from the navigator, the toast and the stored token.
class TestAccountsE2e : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recoverThenSignIn()
    {
        demo::DemoPlatform platform(quietDemoOptions());
        platform.start();
        BackendFixture backend(QString::fromStdString(platform.serviceOrigin()));
        // Put into the registry so that the test and the controllers work on the same navigator;
        // the test then reads the controllers' page changes from it.
        Navigator &navigator
            = registry().put(std::make_unique<Navigator>(registry(), DesktopRouter::routes()), { .permanent = true });
        navigator.replaceAllWith(QStringLiteral("/dektop-login"));
        // The toast is a process-wide instance, so a message left by an earlier test has to go
        // first.
        ToastUtils::instance().dismiss();

        // The student picks Saudi Arabia in the recovery sheet's picker.
        DAuthController &auth = registry().find<DAuthController>();
        DResetPasswordController &recovery = registry().find<DResetPasswordController>();
        // The country is set on the auth controller only, yet the code is looked up under 966
        // below: recovery has to use the country chosen there.
        for (const Country &country : countriesList())
            if (country.code == "SA")
                auth.updateSelectedCountry(country);
        navigator.pushScreen(QStringLiteral("DForgotPasswordWidget"), RouteKind::BottomSheet);

        runTask(recovery.sendOtp(QStringLiteral("551234567")));
        QVERIFY(recovery.showOtpView());
        // Takes the place of reading the text message: the platform is asked directly for the code
        // it issued to this number.
        const auto code = platform.oneTimeCodeFor("966", "551234567");
        QVERIFY(code.has_value());

        runTask(recovery.verifyOtp(QString::fromStdString(*code)));
        QVERIFY(recovery.isOtpVerified());
        QCOMPARE(navigator.currentRoute()->screen, QStringLiteral("DResetPasswordScreen"));

        runTask(recovery.resetPassword(QStringLiteral("fresh-pass-9")));
        QCOMPARE(ToastUtils::instance().message(), translate(QStringLiteral("passwordResetSuccess")));
        // A depth of 1 means that the recovery sheet and the reset screen are both gone and only
        // the login page is left.
        QCOMPARE(navigator.depth(), 1);

        // The old password no longer opens the account; the new one does.
        ToastUtils::instance().dismiss();
        // The old password is tried first, while the login page is still open; after a successful
        // login the route check could not show a refusal. The toast was cleared, so the error
        // belongs to this attempt.
        runTask(auth.login(QStringLiteral("551234567"), QStringLiteral("demo1234")));
        QCOMPARE(ToastUtils::instance().kind(), ToastUtils::Kind::Error);
        QCOMPARE(navigator.currentRouteName(), QStringLiteral("/dektop-login"));
        runTask(auth.login(QStringLiteral("551234567"), QStringLiteral("fresh-pass-9")));
        QCOMPARE(navigator.currentRouteName(), QStringLiteral("/dektop-nav"));
        QVERIFY(backend.hive().getToken().has_value());
        QCOMPARE(registry().find<CurrentUserController>().desktopUser()->full_name,
            std::optional<std::string>("خالد العتيبي"));
        // The home's purchases and notifications were asked for.
        const auto requested = [&platform](const std::string &path) {
            for (const demo::ReceivedRequest &request : platform.received())
                if (request.method == "GET" && request.path == "/api/development/" + path)
                    return true;
            return false;
        };
        // These requests may arrive after login has returned, so the log is polled until both are
        // there.
        QTRY_VERIFY(requested("panel/webinars/purchases") && requested("panel/notifications"));
    }

    void aDamagedStoreEndsTheSessionAndTheStudentSignsInAgain_data()
    {
        // The kind of damage, handed to damageStore as it stands.
        QTest::addColumn<QString>("damage");
        QTest::newRow("header overwritten") << "header";
        QTest::newRow("cut to half") << "half";
        QTest::newRow("a text file in its place") << "text";
    }

    // Signs in, damages the store file while the program still uses it, and expects the session to
    // be gone. A second sign-in must then store a token again.
    void aDamagedStoreEndsTheSessionAndTheStudentSignsInAgain()
    {
        QFETCH(QString, damage);
        demo::DemoPlatform platform(quietDemoOptions());
        platform.start();
        BackendFixture backend(QString::fromStdString(platform.serviceOrigin()));
        Navigator &navigator
            = registry().put(std::make_unique<Navigator>(registry(), DesktopRouter::routes()), { .permanent = true });
        navigator.replaceAllWith(QStringLiteral("/dektop-login"));
        DAuthController &auth = registry().find<DAuthController>();
        runTask(auth.login(QStringLiteral("501234567"), QStringLiteral("demo1234")));
        QCOMPARE(navigator.currentRouteName(), QStringLiteral("/dektop-nav"));
        QVERIFY(backend.hive().getToken().has_value());

        // Damaged under the running program: no session, and no crash.
        const QString store = QDir(backend.storeFolder()).filePath(QString::fromLatin1(HiveServices::kBoxFileName));
        damageStore(store, damage);
        // A token was present just before the damage, so its absence here comes from the damaged
        // file.
        QCOMPARE(backend.hive().getToken(), std::nullopt);

        // The student signs in again and the session is kept.
        navigator.replaceAllWith(QStringLiteral("/dektop-login"));
        ToastUtils::instance().dismiss();
        runTask(registry().find<DAuthController>().login(QStringLiteral("501234567"), QStringLiteral("demo1234")));
        // A toast of another kind is allowed; only a visible error fails, and its text is printed.
        QVERIFY2(!ToastUtils::instance().isVisible() || ToastUtils::instance().kind() != ToastUtils::Kind::Error,
            qPrintable(ToastUtils::instance().message()));
        QCOMPARE(navigator.currentRouteName(), QStringLiteral("/dektop-nav"));
        QVERIFY(backend.hive().getToken().has_value());
        // The damaged file is kept beside the new store under an added ".damaged" and is not
        // simply overwritten.
        QVERIFY(QFile::exists(store + QStringLiteral(".damaged")));
    }
};

QTEST_GUILESS_MAIN(TestAccountsE2e)
#include "test_accounts_e2e.moc"
