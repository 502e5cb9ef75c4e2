// The demo students: sign-in, sessions and tokens, password recovery.

#include "demo_session.h"
#include "support/qtest_std_string.h"

#include <QRegularExpression>
#include <QtTest>

using merdiva::test::DemoReply;
using merdiva::test::DemoSession;

namespace {

// The sign-in body with a filled-in device_id, unlike DemoSession::signIn, which sends an empty
// one.
std::string loginBody(const std::string &countryCode, const std::string &username, const std::string &password)
{
    return nlohmann::json {
        { "username", username }, { "password", password }, { "country_code", countryCode },
        { "device_id", "5f0b6e1c-1a2b-4c3d-8e9f-001122334455" }
    }.dump();
}

// Serves both send-otp and validate-user: with an empty code the field is left out altogether
// rather than sent as "". The dialling code is fixed, so it fits the 971 students only.
std::string recoveryBody(const std::string &mobile, const std::string &code = {})
{
    nlohmann::json body;
    if (!code.empty())
        body["code"] = code;
    body["mobile"] = mobile;
    body["country_code"] = "971";
    return body.dump();
}

// Password and confirmation are separate arguments so that a test can make them differ.
std::string resetBody(
    const std::string &mobile, const std::string &code, const std::string &password, const std::string &confirmation)
{
    return nlohmann::json {
        { "mobile", mobile }, { "country_code", "971" }, { "password", password },
        { "password_confirmation", confirmation }, { "code", code }
    }.dump();
}

} // namespace

// Each test, and each row of a data-driven one, starts its own platform. A changed password, a
// used code or an ended session therefore cannot reach the next test, and the order of the tests
// does not matter. Qt Test runs a slot ending in "_data" first and then calls its partner once per
// row.
class TestDemoAccounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows up to the e-mail expect a student's id, the rest a refusal. Together they fix how a
    // typed number is matched: one leading 0 and a + before the dialling code make no difference,
    // but the country has to be right.
    void signIn_data()
    {
        QTest::addColumn<QString>("countryCode");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("studentId"); // 0: refused

        QTest::newRow("UAE number") << "971"
                                    << "501234567"
                                    << "demo1234" << 1001;
        QTest::newRow("UAE number typed with its leading 0") << "971"
                                                             << "0501234567"
                                                             << "demo1234" << 1001;
        QTest::newRow("dialling code with +") << "+971"
                                              << "501234567"
                                              << "demo1234" << 1001;
        // This row and the next expect the same student, so the leading 0 must be evened out on
        // the registered number as well as on the typed one.
        QTest::newRow("registered with a leading 0, typed with it") << "971"
                                                                    << "0507654321"
                                                                    << "demo1234" << 1002;
        QTest::newRow("registered with a leading 0, typed without") << "971"
                                                                    << "507654321"
                                                                    << "demo1234" << 1002;
        QTest::newRow("student without name or mobile") << "971"
                                                        << "509876543"
                                                        << "demo1234" << 1003;
        QTest::newRow("Saudi number") << "966"
                                      << "551234567"
                                      << "demo1234" << 1004;
        // An e-mail is accepted without a country code; the last row shows that a mobile number is
        // not.
        QTest::newRow("e-mail as username") << ""
                                            << "Omar@demo.merdiva.test"
                                            << "demo1234" << 1001;
        QTest::newRow("wrong password") << "971"
                                        << "501234567"
                                        << "demo12345" << 0;
        // Passwords are compared as typed: trimming the space would turn this row into a
        // successful sign-in.
        QTest::newRow("password with a trailing space") << "971"
                                                        << "501234567"
                                                        << "demo1234 " << 0;
        QTest::newRow("right number, wrong country") << "966"
                                                     << "501234567"
                                                     << "demo1234" << 0;
        // A dialling code inside the number is not stripped, even when it equals the country code
        // sent beside it.
        QTest::newRow("number still carrying 971") << "971"
                                                   << "971501234567"
                                                   << "demo1234" << 0;
        QTest::newRow("unknown number") << "971"
                                        << "500000000"
                                        << "demo1234" << 0;
        QTest::newRow("no country code") << ""
                                         << "501234567"
                                         << "demo1234" << 0;
    }

    // Posts the login directly instead of using DemoSession::signIn, which would reduce a refusal
    // to an empty string and hide its status and message.
    void signIn()
    {
        QFETCH(QString, countryCode);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(int, studentId);
        DemoSession demo;
        const auto reply = demo.api(
            "POST", "login", loginBody(countryCode.toStdString(), username.toStdString(), password.toStdString()));
        if (studentId == 0) {
            // One status and one message serve all refused rows, so the answer does not tell an
            // unknown number from a wrong password.
            QCOMPARE(reply.status, 422);
            QCOMPARE(reply.message(), std::string("The mobile number or password is incorrect."));
            // A default-made JSON value is null, and at() gives null for a missing field too, so
            // the reply may carry "data" as null or leave it out.
            QCOMPARE(reply.at("data"), nlohmann::json());
            return;
        }
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.at("data.user.id"), nlohmann::json(studentId));
        // The token has to work on a second request, and the profile it opens must equal the user
        // object in the sign-in reply, field for field.
        const auto token = reply.at("data.token").get<std::string>();
        const auto profile = demo.api("GET", "panel/profile-setting", {}, token);
        QCOMPARE(profile.status, 200);
        QCOMPARE(profile.at("data.user"), reply.at("data.user"));
    }

    // This student's name and mobile are empty in the profile although the sign-in itself uses a
    // number. A client has to cope with null in both fields.
    void studentWithoutNameOrMobile()
    {
        DemoSession demo;
        const auto profile = demo.api("GET", "panel/profile-setting", {}, demo.signIn("971", "509876543"));
        QCOMPARE(profile.at("data.user.full_name"), nlohmann::json());
        QCOMPARE(profile.at("data.user.mobile"), nlohmann::json());
    }

    // Signs the same student in twice and ends one session. The other must live on, so logout has
    // to work on the token and not on the student.
    void tokensAreRandomAndEachSessionIsItsOwn()
    {
        DemoSession demo;
        const auto first = demo.signIn("971", "501234567");
        const auto second = demo.signIn("971", "501234567");
        // 64 lowercase hex digits, which is room for 256 bits. The anchors refuse a longer text
        // that merely contains such a run.
        const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
        QVERIFY(hex.match(QString::fromStdString(first)).hasMatch());
        QVERIFY(hex.match(QString::fromStdString(second)).hasMatch());
        QVERIFY(first != second);

        QCOMPARE(demo.api("POST", "logout", {}, first).status, 200);
        const auto ended = demo.api("GET", "panel/profile-setting", {}, first);
        QCOMPARE(ended.status, 401);
        QCOMPARE(ended.message(), std::string("Unauthenticated."));
        QCOMPARE(demo.api("GET", "panel/profile-setting", {}, second).status, 200);
    }

    // Expiry is forced on the running platform, so the test needs no waiting. Tokens issued before
    // the call are refused, and one issued after it works.
    void expiredTokensAreRefused()
    {
        DemoSession demo;
        const auto token = demo.signIn("971", "501234567");
        demo.platform.expireAllTokens();
        // Profile, notifications and course content are tried in turn, so that the token check is
        // seen on more than one route.
        for (const auto *endpoint : { "panel/profile-setting", "panel/notifications", "courses/101/content" }) {
            const auto reply = demo.api("GET", endpoint, {}, token);
            QCOMPARE(reply.status, 401);
            QCOMPARE(reply.message(), std::string("Unauthenticated."));
        }
        const auto fresh = demo.signIn("971", "501234567");
        QCOMPARE(demo.api("GET", "panel/profile-setting", {}, fresh).status, 200);
    }

    // Sign-in still hands out a token here, but with a lifetime of zero seconds it has run out by
    // the time the profile request arrives.
    void tokenLifetimeEndsSessions()
    {
        merdiva::demo::DemoOptions options;
        options.tokenLifetime = std::chrono::seconds(0);
        DemoSession demo(options);
        const auto reply = demo.api("GET", "panel/profile-setting", {}, demo.signIn("971", "501234567"));
        QCOMPARE(reply.status, 401);
        QCOMPARE(reply.message(), std::string("Unauthenticated."));
    }

    // Walks the whole recovery with one code: request, check, two refused resets, then the real
    // one. The order matters, because each step relies on the code having survived the steps
    // before it.
    void passwordRecovery()
    {
        DemoSession demo;
        const auto sent = demo.api("POST", "send-otp", recoveryBody("501234567"));
        QCOMPARE(sent.status, 200);
        const auto code = demo.platform.oneTimeCodeFor("971", "501234567");
        // The code is optional and is dereferenced from here on, so its presence is checked first.
        QVERIFY(code);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{5}$")).match(QString::fromStdString(*code)).hasMatch());
        // The console shows the code; no reply carries it.
        QVERIFY(sent.text.find(*code) == std::string::npos);
        const auto lines = demo.consoleLines();
        QVERIFY(std::any_of(lines.begin(), lines.end(), [&](const std::string &line) {
            return line.find("+971 501234567") != std::string::npos && line.find(*code) != std::string::npos;
        }));

        // Codes are random, so a fixed wrong one could happen to be right. "00000" is used unless
        // it is the real code, and then "11111".
        const auto wrong = *code == "00000" ? std::string("11111") : std::string("00000");
        QCOMPARE(demo.api("POST", "validate-user", recoveryBody("501234567", wrong)).status, 422);
        // One wrong attempt has not used up the code, and neither does this successful check,
        // since the reset below needs it again.
        const auto checked = demo.api("POST", "validate-user", recoveryBody("501234567", *code));
        QCOMPARE(checked.status, 200);
        QVERIFY(checked.text.find(*code) == std::string::npos);

        // The two differ only by a trailing space, which must count as a mismatch; trimming either
        // side would let the reset through.
        const auto mismatch
            = demo.api("POST", "reset-password-mobile", resetBody("501234567", *code, "new-secret", "new-secret "));
        QCOMPARE(mismatch.status, 422);
        QCOMPARE(mismatch.message(), std::string("The password confirmation does not match."));
        // Both fields hold "abc", so the confirmation matches and the length rule is the one that
        // answers. Neither refused reset spends the code.
        const auto tooShort = demo.api("POST", "reset-password-mobile", resetBody("501234567", *code, "abc", "abc"));
        QCOMPARE(tooShort.status, 422);
        QCOMPARE(tooShort.message(), std::string("The password must be at least 6 characters."));

        // The client sends the confirmation as typed, trailing space included.
        const auto reset
            = demo.api("POST", "reset-password-mobile", resetBody("501234567", *code, "new-secret ", "new-secret "));
        QCOMPARE(reset.status, 200);
        // signIn falls back to the demo password when none is given, so the empty token shows that
        // the old password has stopped working.
        QVERIFY(demo.signIn("971", "501234567").empty());
        QVERIFY(!demo.signIn("971", "501234567", "new-secret ").empty());
        // The code is used up.
        QCOMPARE(demo.api("POST", "validate-user", recoveryBody("501234567", *code)).status, 422);
        QVERIFY(!demo.platform.oneTimeCodeFor("971", "501234567"));
    }

    // The second request writes the number with its leading 0. It must reach the same student,
    // whose code is then read back under the number without the 0.
    void aNewCodeReplacesTheOldOne()
    {
        DemoSession demo;
        QCOMPARE(demo.api("POST", "send-otp", recoveryBody("501234567")).status, 200);
        const auto first = *demo.platform.oneTimeCodeFor("971", "501234567");
        QCOMPARE(demo.api("POST", "send-otp", recoveryBody("0501234567")).status, 200);
        const auto second = *demo.platform.oneTimeCodeFor("971", "501234567");
        // Two random five-digit codes can be equal, one time in 100000 on average. The old code is
        // then also the new one, and its refusal cannot be expected.
        if (first != second)
            QCOMPARE(demo.api("POST", "validate-user", recoveryBody("501234567", first)).status, 422);
        QCOMPARE(demo.api("POST", "validate-user", recoveryBody("501234567", second)).status, 200);
    }

    // Five wrong attempts end a code: the right one is refused afterwards and the platform no
    // longer holds it. The recovery test covers the milder side, where one wrong attempt does no
    // harm.
    void wrongCodesUseUpTheCode()
    {
        DemoSession demo;
        QCOMPARE(demo.api("POST", "send-otp", recoveryBody("501234567")).status, 200);
        const auto code = *demo.platform.oneTimeCodeFor("971", "501234567");
        const auto wrong = code == "00000" ? std::string("11111") : std::string("00000");
        for (int attempt = 0; attempt < 5; ++attempt)
            QCOMPARE(demo.api("POST", "validate-user", recoveryBody("501234567", wrong)).status, 422);
        QCOMPARE(demo.api("POST", "validate-user", recoveryBody("501234567", code)).status, 422);
        QVERIFY(!demo.platform.oneTimeCodeFor("971", "501234567"));
    }

    // Status and body must be equal for a registered and an unregistered number, so the reply does
    // not show who has an account. The difference appears only in the console, which names the
    // unknown number, and in the absence of a code.
    void unknownNumbersGetTheSameAnswer()
    {
        DemoSession demo;
        const auto known = demo.api("POST", "send-otp", recoveryBody("501234567"));
        const auto unknown = demo.api("POST", "send-otp", recoveryBody("500000000"));
        QCOMPARE(unknown.status, known.status);
        QCOMPARE(unknown.text, known.text);
        QVERIFY(!demo.platform.oneTimeCodeFor("971", "500000000"));
        const auto lines = demo.consoleLines();
        QVERIFY(std::any_of(lines.begin(), lines.end(),
            [](const std::string &line) { return line.find("No student has +971 500000000") != std::string::npos; }));
    }

    // The bodies are written out by hand because the helpers above always add the mobile and the
    // country code, and these rows need a field missing or null.
    void codesAreChecked_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("send-otp without a number") << "send-otp"
                                                   << R"({"country_code":"971"})"
                                                   << "The mobile field is required.";
        // A field that is present but null counts as missing.
        QTest::newRow("send-otp with a null dialling code") << "send-otp"
                                                            << R"({"mobile":"501234567","country_code":null})"
                                                            << "The country_code field is required.";
        QTest::newRow("validate-user without a code") << "validate-user"
                                                      << R"({"mobile":"501234567","country_code":"971"})"
                                                      << "The code field is required.";
        // The code "1" was never issued, yet the answer is about the missing confirmation, so
        // required fields are checked before the code.
        QTest::newRow("reset without a confirmation")
            << "reset-password-mobile"
            << R"({"mobile":"501234567","country_code":"971","password":"abcdef","code":"1"})"
            << "The password_confirmation field is required.";
    }

    void codesAreChecked()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, body);
        QFETCH(QString, message);
        DemoSession demo;
        const auto reply = demo.api("POST", endpoint.toStdString(), body.toStdString());
        QCOMPARE(reply.status, 422);
        QCOMPARE(QString::fromStdString(reply.message()), message);
        // Beside the message, a failed field check carries an "errors" object.
        QVERIFY(reply.at("errors").is_object());
    }
};

// Runs the tests with a core application only, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDemoAccounts)
#include "test_demo_accounts.moc"
