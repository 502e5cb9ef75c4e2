// Password recovery against the fake platform: the flow's states, the resend
// countdown on a hand-driven timer, what each request carries, and that no
// log line gives away the password or the code.

#include "core/services/translations.h"
#include "core/utils/toast_utils.h"
#include "records/countries_list.h"
#include "support/fake_timers.h"
#include "support/log_capture.h"
#include "support/qtest_std_string.h"
#include "support/run_task.h"
#include "support/sign_in_fixture.h"

#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;

using Reply = FakePlatform::Reply;
using Json = nlohmann::ordered_json;

namespace {

// The sheet is pushed by stateTable itself as a bottom sheet; kResetScreen is not pushed by the
// tests, so it can only appear on the stack through the controller.
const QString kSheet = QStringLiteral("DForgotPasswordWidget");
const QString kResetScreen = QStringLiteral("DResetPasswordScreen");
// Stored without blanks. Some tests pass the same number with blanks around it and still expect
// this text back, which pins the trimming.
const QString kNumber = QStringLiteral("501234567");

// Linear search by country code. The data functions call this while building rows, so a code
// missing from the catalogue ends the whole program through qFatal and no row runs with an empty
// country; that is also why nothing is returned after it.
Country catalogueRow(const char *code)
{
    for (const Country &country : countriesList())
        if (country.code == code)
            return country;
    qFatal("no country %s", code);
}

// The flow's events, each a row of the state table.
enum class Row {
    // A value only selects the steps in stateTable; what those steps must lead to stands in
    // stateTable_data. A new value needs a case in the switch and at least one row. Values that
    // share most of their steps share a case and branch inside it.
    NewNumber,
    SameNumberNotVerified,
    ChangedNumber,
    Resend,
    SendOnceVerified,
    SendTwiceOnceVerified,
    SendFails,
    CheckRejected,
    ResetAcceptedOverAToast,
    CheckAccepted,
    CheckAcceptedTwice,
    ResetAccepted,
    ResetRefused,
};

} // namespace

// addColumn and QFETCH carry values as QVariant, which needs both types known to the meta-type
// system. The macro specialises a Qt template, so it has to stand outside every namespace.
Q_DECLARE_METATYPE(Row)
Q_DECLARE_METATYPE(merdiva::Country)

class TestDResetPasswordController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and again before each data row, so no countdown, route or
    // scripted reply carries over from one row to the next.
    void init()
    {
        m_timers = std::make_unique<FakeTimers>();
        m_fixture = std::make_unique<SignInFixture>();
        // By default all three requests succeed. A test that needs a failure scripts the same path
        // again, and the later script is the one that answers.
        m_fixture->platform->scriptApi("POST", "send-otp", Reply { .body = R"({"success":true})" });
        m_fixture->platform->scriptApi("POST", "validate-user", Reply { .body = R"({"success":true})" });
        m_fixture->platform->scriptApi("POST", "reset-password-mobile", Reply { .body = R"({"success":true})" });
        // The toast service is a single shared object that outlives the fixture, so a toast left
        // by the previous row would otherwise be read as this row's result.
        ToastUtils::instance().dismiss();
    }

    // The fixture goes first because its controller was built with the factory of m_timers. A
    // countdown still running then ends while the fake timers exist; the other order would leave
    // it holding a timer source that is gone.
    void cleanup()
    {
        m_fixture.reset();
        m_timers.reset();
    }

    // Each row gives the complete state after one event, so a change to one field of the
    // controller also shows in rows that are about something else.
    void stateTable_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<int>("codesSent");
        QTest::addColumn<bool>("showOtpView");
        // 60 means either freshly started or never started, and 55 means five ticks have passed
        // without a restart. The two values tell a kept countdown from a renewed one.
        QTest::addColumn<int>("countdown");
        // An empty text stands for no stored identifier, since stateTable reads the optional with
        // value_or(QString()).
        QTest::addColumn<QString>("lastIdentifier");
        // Listed from bottom to top. The sign-in screen at index 0 is left out, so an empty list
        // means the flow is back at sign-in.
        QTest::addColumn<QStringList>("screensOnTop"); // above sign-in
        // Empty means no toast is showing. The other values go through translate() before the
        // comparison, so a server text has to come out of it unchanged.
        QTest::addColumn<QString>("toast"); // a translation key or a server text
        const QStringList sheet { kSheet };
        QTest::newRow("N: new number") << Row::NewNumber << 1 << true << 60 << kNumber << sheet << "";
        // One request in spite of two presses: the number equals the stored one after trimming, so
        // the code view comes back and the countdown goes on from 55 rather than starting over at
        // 60.
        QTest::newRow("N: same number, not verified")
            << Row::SameNumberNotVerified << 1 << true << 55 << kNumber << sheet << "";
        // A different number counts as a new request even with 55 seconds left: a second code is
        // sent, the countdown restarts at 60 and the new number is stored.
        QTest::newRow("N: changed number") << Row::ChangedNumber << 2 << true << 60 << "507654321" << sheet << "";
        QTest::newRow("C: resend") << Row::Resend << 2 << true << 60 << kNumber << sheet << "";
        // After a successful check the same number needs no new code. The press opens the reset
        // screen over the sheet, and the code view stays off, as disableOtpView left it.
        QTest::newRow("N: once verified")
            << Row::SendOnceVerified << 1 << false << 55 << kNumber << QStringList { kSheet, kResetScreen } << "";
        QTest::newRow("N: twice once verified: one reset screen")
            << Row::SendTwiceOnceVerified << 1 << false << 55 << kNumber << QStringList { kSheet, kResetScreen } << "";
        // A failed send leaves the state as it was before the press: no identifier, no code view,
        // and a countdown that still reads 60 because it never started. The toast is the server's
        // own message.
        QTest::newRow("N: send fails") << Row::SendFails << 1 << false << 60 << "" << sheet << "SMS gateway down";
        QTest::newRow("C: check rejected")
            << Row::CheckRejected << 1 << true << 60 << kNumber << sheet << "invalidOtpCode";
        // The sheet is missing from the expected stack: an accepted check closes it and puts the
        // reset screen directly on sign-in.
        QTest::newRow("C: check accepted")
            << Row::CheckAccepted << 1 << true << 60 << kNumber << QStringList { kResetScreen } << "";
        QTest::newRow("C: check accepted twice: one reset screen")
            << Row::CheckAcceptedTwice << 1 << true << 60 << kNumber << QStringList { kResetScreen } << "";
        // An empty stack above sign-in shows that the accepted reset closed its own screen.
        QTest::newRow("R: reset accepted")
            << Row::ResetAccepted << 1 << true << 60 << kNumber << QStringList {} << "passwordResetSuccess";
        // The wrong code's toast still on screen: the reset screen closes all the same.
        QTest::newRow("R: reset accepted, a toast showing")
            << Row::ResetAcceptedOverAToast << 1 << true << 60 << kNumber << QStringList {} << "passwordResetSuccess";
        QTest::newRow("R: reset refused") << Row::ResetRefused << 1 << true << 60 << kNumber
                                          << QStringList { kResetScreen } << "The code is no longer valid.";
    }

    void stateTable()
    {
        QFETCH(Row, row);
        QFETCH(int, codesSent);
        QFETCH(bool, showOtpView);
        QFETCH(int, countdown);
        QFETCH(QString, lastIdentifier);
        QFETCH(QStringList, screensOnTop);
        QFETCH(QString, toast);
        // The controller gets its timers from m_timers, so seconds pass only when a case calls
        // seconds() or second().
        DResetPasswordController &recovery = m_fixture->recovery(m_timers->factory());
        Navigator &navigator = *m_fixture->navigator;
        // The flow starts from an open sheet, as it does after a press on sign-in. An accepted
        // check has to find it there to close it.
        navigator.pushScreen(kSheet, RouteKind::BottomSheet);

        switch (row) {
        case Row::NewNumber:
            runTask(recovery.sendOtp(kNumber));
            break;
        case Row::SameNumberNotVerified:
            runTask(recovery.sendOtp(kNumber));
            // Five ticks take the countdown from 60 to 55, so the final value shows whether the
            // next call restarted it.
            m_timers->seconds(5);
            recovery.disableOtpView(); // the sheet closed and opened again
            runTask(recovery.sendOtp(QStringLiteral(" 501234567 ")));
            break;
        case Row::ChangedNumber:
            runTask(recovery.sendOtp(kNumber));
            m_timers->seconds(5);
            runTask(recovery.sendOtp(QStringLiteral("507654321")));
            break;
        case Row::Resend:
            runTask(recovery.sendOtp(kNumber));
            m_timers->seconds(5);
            // The second argument asks for a new code although the number is unchanged. Without it
            // this case would end like SameNumberNotVerified, with one request and 55.
            runTask(recovery.sendOtp(kNumber, true));
            break;
        case Row::SendOnceVerified:
        case Row::SendTwiceOnceVerified:
            runTask(recovery.sendOtp(kNumber));
            m_timers->seconds(5);
            runTask(recovery.verifyOtp(QStringLiteral("48213")));
            navigator.back(); // from the reset screen back to sign-in
            // The accepted check closed the first sheet, so it is pushed again to stand for a
            // second visit with the same controller and its remembered verification.
            navigator.pushScreen(kSheet, RouteKind::BottomSheet);
            recovery.disableOtpView();
            runTask(recovery.sendOtp(kNumber));
            // The second press finds the reset screen already on top and must not push another;
            // the expected stack is the same for one press and for two.
            if (row == Row::SendTwiceOnceVerified)
                runTask(recovery.sendOtp(kNumber));
            break;
        case Row::SendFails:
            m_fixture->platform->scriptApi(
                "POST", "send-otp", Reply { .status = 500, .body = R"({"message":"SMS gateway down"})" });
            runTask(recovery.sendOtp(kNumber));
            break;
        case Row::CheckRejected:
            m_fixture->platform->scriptApi(
                "POST", "validate-user", Reply { .status = 422, .body = R"({"message":"Wrong code."})" });
            runTask(recovery.sendOtp(kNumber));
            runTask(recovery.verifyOtp(QStringLiteral("11111")));
            break;
        case Row::CheckAccepted:
            runTask(recovery.sendOtp(kNumber));
            runTask(recovery.verifyOtp(QStringLiteral("48213")));
            break;
        case Row::CheckAcceptedTwice:
            // "check" stays clickable while its request runs.
            runTask(recovery.sendOtp(kNumber));
            runTask(recovery.verifyOtp(QStringLiteral("48213")));
            // The second acceptance must neither stack another reset screen nor close the one the
            // first opened.
            runTask(recovery.verifyOtp(QStringLiteral("48213")));
            break;
        case Row::ResetAccepted:
        case Row::ResetAcceptedOverAToast:
        case Row::ResetRefused:
            if (row == Row::ResetRefused)
                m_fixture->platform->scriptApi("POST", "reset-password-mobile",
                    Reply { .status = 422, .body = R"({"message":"The code is no longer valid."})" });
            runTask(recovery.sendOtp(kNumber));
            runTask(recovery.verifyOtp(QStringLiteral("48213")));
            // Puts a toast up by hand just before the reset, so that closing the screen and
            // showing the success toast are tried with another message in the way.
            if (row == Row::ResetAcceptedOverAToast)
                ToastUtils::showError(QStringLiteral("invalidOtpCode"));
            runTask(recovery.resetPassword(QStringLiteral("newpass1")));
            break;
        }

        // Counts the requests that reached the platform, not the calls of sendOtp, which is how
        // the rows show presses that send nothing.
        QCOMPARE(int(m_fixture->platform->apiRequests("POST", "send-otp").size()), codesSent);
        QCOMPARE(recovery.showOtpView(), showOtpView);
        QCOMPARE(recovery.countdown(), countdown);
        QCOMPARE(recovery.lastIdentifier().value_or(QString()), lastIdentifier);
        // A bound rather than an exact count, because a row whose send fails starts no timer while
        // the others leave at most one running.
        QVERIFY(m_timers->live() <= 1);
        // The loop starts at 1 to skip sign-in, which gives the order used by the screensOnTop
        // column.
        QStringList onTop;
        for (qsizetype i = 1; i < navigator.stack().size(); ++i)
            onTop.append(navigator.stack().at(i).screen);
        QCOMPARE(onTop, screensOnTop);
        // A toast replaces the one on screen when the loop next turns.
        QTRY_COMPARE(
            ToastUtils::instance().isVisible() ? ToastUtils::instance().message() : QString(), translate(toast));
        // One flag left set is enough to fail. The rows with refused requests matter most here,
        // since a busy flag that only success clears would lock the screen.
        QCOMPARE(recovery.isSendingOtp() || recovery.isVerifyingOtp() || recovery.isResetting(), false);
    }

    void countdownFromSixtyToZeroThenSixtyAgain()
    {
        DResetPasswordController &recovery = m_fixture->recovery(m_timers->factory());
        runTask(recovery.sendOtp(kNumber));
        // Exactly one timer was asked for, with a period of one second. A second entry would mean
        // the send started two.
        QCOMPARE(m_timers->periods, std::vector<std::chrono::milliseconds> { std::chrono::seconds(1) });
        // The first reading is taken before any tick, so index i holds the value after i seconds:
        // index 0 is 60, index 60 is 0.
        QList<int> read { recovery.countdown() };
        QList<bool> offered { recovery.canResend() };
        // 62 ticks go two past zero. Tick 61 brings the value back to 60, and tick 62 shows that
        // it stays there because nothing counts any more.
        for (int i = 0; i < 62; ++i) {
            m_timers->second();
            read.append(recovery.countdown());
            offered.append(recovery.canResend());
        }
        // 60, then 59 down to 0, then 60 twice: 1 + 60 + 2 = 63 values, matching the opening
        // reading and the 62 ticks.
        QList<int> expected { 60 };
        for (int value = 59; value >= 0; --value)
            expected.append(value);
        expected << 60 << 60;
        QCOMPARE(read, expected);
        // The resend link shows at 60 and at 0 only.
        QVERIFY(offered.first() && offered.at(60) && offered.at(61));
        // The four are the opening 60, the 0 at index 60 and the two closing 60s. A link offered
        // at some value in between would raise the count.
        QCOMPARE(offered.count(true), 4);
        // The countdown releases its timer at the end instead of leaving it idle.
        QCOMPARE(m_timers->live(), std::size_t(0));
    }

    // Three sends in a row restart the countdown twice. If the earlier timers stayed alive, each
    // would take a second off at the same tick, and 60 would fall to 57 instead of 59.
    void resendRunsOneTimer()
    {
        DResetPasswordController &recovery = m_fixture->recovery(m_timers->factory());
        runTask(recovery.sendOtp(kNumber));
        runTask(recovery.sendOtp(kNumber, true));
        runTask(recovery.sendOtp(kNumber, true));
        QCOMPARE(m_timers->live(), std::size_t(1));
        m_timers->second();
        QCOMPARE(recovery.countdown(), 59);
    }

    void countdownStopsWhenTheControllerGoes()
    {
        DResetPasswordController &recovery = m_fixture->recovery(m_timers->factory());
        runTask(recovery.sendOtp(kNumber));
        QCOMPARE(m_timers->live(), std::size_t(1));
        // Replacing every route ends the screens the controller belongs to, and it leaves the
        // registry with them. The reference taken above must not be used after this line.
        m_fixture->navigator->replaceAllWith(QStringLiteral("/dektop-nav"));
        QVERIFY(!registry().isRegistered<DResetPasswordController>());
        QCOMPARE(m_timers->live(), std::size_t(0));
    }

    void failedSendKeepsTheNextPressSending()
    {
        // The connection drops without an answer, so there is no server message to show; the toast
        // only has to hold some text.
        m_fixture->platform->scriptApi("POST", "send-otp", std::vector<Reply> { Reply { .drop = true } });
        DResetPasswordController &recovery = m_fixture->recovery(m_timers->factory());
        runTask(recovery.sendOtp(kNumber));
        QVERIFY(!recovery.showOtpView());
        QVERIFY(!recovery.lastIdentifier().has_value());
        QVERIFY(!ToastUtils::instance().message().isEmpty());
        QCOMPARE(m_timers->live(), std::size_t(0));

        m_fixture->platform->scriptApi("POST", "send-otp", Reply { .body = R"({"success":true})" });
        // The same number without the resend flag sends again, because the failed attempt stored
        // no identifier to compare it with.
        runTask(recovery.sendOtp(kNumber));
        QVERIFY(recovery.showOtpView());
        // The bodies are compared as text, so the order of the keys counts too. With no country
        // chosen the code sent is 971.
        QCOMPARE(m_fixture->lastBody("send-otp").dump(), std::string(R"({"mobile":"501234567","country_code":"971"})"));
    }

    // Only the length decides: five characters are complete whatever they are, so "4821x" passes
    // while four or six digits do not. Each Arabic-Indic digit is one QChar and counts like a
    // Latin one.
    void isOtpComplete_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("complete");
        QTest::newRow("four") << "4821" << false;
        QTest::newRow("five digits") << "48213" << true;
        QTest::newRow("fifth not a digit") << "4821x" << true;
        QTest::newRow("Arabic-Indic digits") << "٤٨٢١٣" << true;
        QTest::newRow("six") << "482131" << false;
    }

    void isOtpComplete()
    {
        QFETCH(QString, code);
        QFETCH(bool, complete);
        QCOMPARE(DResetPasswordController::isOtpComplete(code), complete);
    }

    void everyFailedCheckSaysInvalidCode_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::newRow("rejected code") << 422 << false;
        QTest::newRow("server error") << 500 << false;
        // The status is irrelevant here, since the dropped connection delivers no answer.
        QTest::newRow("no connection") << 200 << true;
    }

    void everyFailedCheckSaysInvalidCode()
    {
        QFETCH(int, status);
        QFETCH(bool, drop);
        m_fixture->platform->scriptApi(
            "POST", "validate-user", Reply { .status = status, .body = R"({"message":"Nope."})", .drop = drop });
        DResetPasswordController &recovery = m_fixture->recovery(m_timers->factory());
        runTask(recovery.sendOtp(kNumber));
        runTask(recovery.verifyOtp(QStringLiteral(" 48213 ")));
        // Unlike a failed send, a failed check never shows the server's text: "Nope." is replaced
        // by the fixed translation in all three rows.
        QCOMPARE(ToastUtils::instance().message(), translate(QStringLiteral("invalidOtpCode")));
        QVERIFY(!recovery.isOtpVerified());
        // The code view stays open so that another code can be typed.
        QVERIFY(recovery.showOtpView());
        // The code was typed with blanks around it and is sent without them.
        QCOMPARE(m_fixture->lastBody("validate-user").dump(),
            std::string(R"({"code":"48213","mobile":"501234567","country_code":"971"})"));
    }

    void resetSendsTheConfirmationAsTyped()
    {
        DResetPasswordController &recovery = m_fixture->recovery(m_timers->factory());
        runTask(recovery.sendOtp(kNumber));
        runTask(recovery.verifyOtp(QStringLiteral("48213")));
        // The trailing blank is part of the password and must arrive in both fields; only the
        // number and the code are trimmed. The code in the body comes from the earlier verifyOtp,
        // as resetPassword takes only the password.
        runTask(recovery.resetPassword(QStringLiteral("newpass1 ")));
        QCOMPARE(m_fixture->lastBody("reset-password-mobile").dump(),
            std::string(R"({"mobile":"501234567","country_code":"971","password":"newpass1 ",)"
                        R"("password_confirmation":"newpass1 ","code":"48213"})"));
    }

    void anEmailIdentifierHasItsOwnBodiesAndNoReset()
    {
        DResetPasswordController &recovery = m_fixture->recovery(m_timers->factory());
        runTask(recovery.sendOtp(QStringLiteral(" sara@example.com ")));
        runTask(recovery.verifyOtp(QStringLiteral("48213")));
        runTask(recovery.resetPassword(QStringLiteral("newpass1")));
        // The first request names the email alone, while the check below also carries the country
        // code.
        QCOMPARE(m_fixture->lastBody("send-otp").dump(), std::string(R"({"email":"sara@example.com"})"));
        QCOMPARE(m_fixture->lastBody("validate-user").dump(),
            std::string(R"({"code":"48213","email":"sara@example.com","country_code":"971"})"));
        // With an email stored, resetPassword returns without sending anything, and it must not
        // leave the busy flag set on that path.
        QVERIFY(m_fixture->platform->apiRequests("POST", "reset-password-mobile").empty());
        QVERIFY(!recovery.isResetting());
    }

    void countryCodeOfTheRecoveryRequests_data()
    {
        QTest::addColumn<Country>("country");
        // The expected values are JSON text, quotes included, so that an empty string, a null and
        // a code stay distinct in the comparison.
        QTest::addColumn<QByteArray>("sendOtp");
        QTest::addColumn<QByteArray>("check");
        QTest::newRow("Saudi Arabia") << catalogueRow("SA") << QByteArray(R"("966")") << QByteArray(R"("966")");
        // A single space, trimmed: an empty text.
        QTest::newRow("Heard Island") << catalogueRow("HM") << QByteArray(R"("")") << QByteArray(R"("")");
        // The two requests differ for a missing dialling code: the send passes null on, while the
        // check falls back to 971. The empty text of the row above is kept as it is by both.
        QTest::newRow("no dialling code")
            << Country { .name = "Nowhere", .arabicName = {}, .dialCode = {}, .code = "XX" } << QByteArray("null")
            << QByteArray(R"("971")");
    }

    void countryCodeOfTheRecoveryRequests()
    {
        QFETCH(Country, country);
        QFETCH(QByteArray, sendOtp);
        QFETCH(QByteArray, check);
        DResetPasswordController &recovery = m_fixture->recovery(m_timers->factory());
        // The country changes after the controller was built, so the requests have to read it when
        // they are sent.
        m_fixture->auth().updateSelectedCountry(country);
        runTask(recovery.sendOtp(kNumber));
        runTask(recovery.verifyOtp(QStringLiteral("48213")));
        QCOMPARE(QByteArray::fromStdString(m_fixture->lastBody("send-otp").at("country_code").dump()), sendOtp);
        QCOMPARE(QByteArray::fromStdString(m_fixture->lastBody("validate-user").at("country_code").dump()), check);
    }

    void noLogLineHoldsThePasswordOrTheCode()
    {
        // A refused reset is scripted so that the log lines written on failure are covered as
        // well.
        m_fixture->platform->scriptApi(
            "POST", "reset-password-mobile", Reply { .status = 422, .body = R"({"message":"Refused."})" });
        // Created before the controller, so that the capture covers the whole flow from its first
        // request.
        const LogCapture log;
        DResetPasswordController &recovery = m_fixture->recovery(m_timers->factory());
        runTask(recovery.sendOtp(kNumber));
        runTask(recovery.verifyOtp(QStringLiteral("73591")));
        runTask(recovery.resetPassword(QStringLiteral("Zq9-unusual-77")));
        // Proves that the reset request was logged and captured at all; with an empty log the two
        // checks below would pass without meaning anything.
        QVERIFY(log.text().contains(QStringLiteral("reset-password-mobile")));
        QVERIFY(!log.text().contains(QStringLiteral("73591")));
        QVERIFY(!log.text().contains(QStringLiteral("Zq9-unusual-77")));
    }

private:
    // Declared before the fixture so that it is destroyed after it, the same order as in
    // cleanup().
    std::unique_ptr<FakeTimers> m_timers;
    std::unique_ptr<SignInFixture> m_fixture;
};

QTEST_GUILESS_MAIN(TestDResetPasswordController)
#include "test_d_reset_password_controller.moc"
