// The shared data source against the fake platform: the profile, sign-out on
// the server and the two version-gate queries.

#include "core/network/rest_api_service.h"
#include "core/network/session_events.h"
#include "core/services/hive_services.h"
#include "core/services/localization.h"
#include "core/services/translations.h"
#include "di/service_registry.h"
#include "features/session/shared_remote_datasources.h"
#include "support/backend_fixture.h"
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/qtest_std_string.h"
#include "support/run_task.h"

#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;

using Reply = FakePlatform::Reply;
using Versions = std::optional<QMap<QString, QString>>;

// Runs SharedRemoteDatasources over HTTP against a scripted server and checks what the caller gets
// back. A test scripts a reply for a method and path, runs the call to its end with runTask(),
// then looks at the result and, where it matters, at the requests received, the stored token or
// the log. The profile call reports trouble as a failure with a kind and a message, while the two
// version queries turn it into a default value. The platform, backend and source are rebuilt for
// each data row, so scripted replies and tokens do not carry over. The Versions alias also keeps
// the comma in QMap's arguments out of the macro, which would take it as a second argument.
Q_DECLARE_METATYPE(Versions)

class TestSharedRemoteDatasources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each test function and each data row. The order is fixed: the
    // backend needs the origin of a running platform, and the source needs the backend's
    // connectivity.
    void init()
    {
        m_platform = std::make_unique<FakePlatform>();
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_platform->origin()));
        m_source = std::make_unique<SharedRemoteDatasources>(m_backend->connectivity());
    }

    // Takes things down in the reverse order of init(), so the source goes before the backend
    // whose connectivity it was given, and the backend before the server it talks to. It also runs
    // after a failed row, and a pointer that a test has already reset does no harm.
    void cleanup()
    {
        m_source.reset();
        m_backend.reset();
        m_platform.reset();
    }

    // The user sits two levels down, under data and then user; the id is a JSON number and arrives
    // as a 64-bit integer.
    void profileIsReadAtDataUser()
    {
        m_platform->scriptApi("GET", "panel/profile-setting",
            Reply { .body = R"({"success":true,"data":{"user":{"id":5,"full_name":"Sara","mobile":"501234567"}}})" });
        const FailureOr<UserModel> result = runTask(m_source->getUserDataDesktop());
        QVERIFY(result.hasValue());
        QCOMPARE(result.value().id, std::optional<std::int64_t>(5));
        QCOMPARE(result.value().full_name, std::optional<std::string>("Sara"));
    }

    // Every status comes back through the real transport as a reply, also
    // those the access manager reports as errors of its own (400, 418 as a
    // protocol error, 407 as a proxy error, a 302 without a Location as an
    // unknown protocol): the student reads the server's message, the session
    // ends on "Unauthenticated", and a status is never sent again.
    void everyStatusReachesTheReplyHandling_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<FailureKind>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("signedOut");
        QTest::addColumn<QByteArray>("location");
        // Fills the six columns in their declared order. The two defaults suit the common row: the
        // session stays, and no Location header is sent.
        const auto row = [](const char *name, int status, const char *body, FailureKind kind, const char *message,
                             bool signedOut = false, const char *location = "") {
            QTest::newRow(name) << status << QByteArray(body) << kind << QString::fromUtf8(message) << signedOut
                                << QByteArray(location);
        };
        row("400 with a message", 400, R"({"message":"The mobile number is not valid."})",
            FailureKind::ValidationFailure, "The mobile number is not valid.");
        // The server's text may also come under "error"; it reaches the student just as "message"
        // does.
        row("400 with an error", 400, R"({"error":"Bad input"})", FailureKind::ValidationFailure, "Bad input");
        // The same status as the rows above but another kind: here the text "Unauthenticated."
        // decides, not the number. The rows for 401 and 418 expect the same.
        row("400 Unauthenticated", 400, R"({"message":"Unauthenticated."})", FailureKind::AuthFailure,
            "Unauthenticated.", true);
        row("302 without a Location", 302, R"({"message":"Moved for maintenance"})", FailureKind::UnknownFailure,
            "Moved for maintenance");
        // Not followed: the token goes to no other address, and the reply is the service's answer.
        row("302 with a Location", 302, R"({"message":"Use the new address"})", FailureKind::UnknownFailure,
            "Use the new address", false, "/api/development/courses");
        row("407", 407, R"({"message":"Proxy sign-in needed"})", FailureKind::ValidationFailure,
            "Proxy sign-in needed");
        row("418", 418, R"({"message":"I am a teapot"})", FailureKind::ValidationFailure, "I am a teapot");
        row("418 Unauthenticated", 418, R"({"message":"Unauthenticated."})", FailureKind::AuthFailure,
            "Unauthenticated.", true);
        row("401 Unauthenticated", 401, R"({"message":"Unauthenticated."})", FailureKind::AuthFailure,
            "Unauthenticated.", true);
        row("403", 403, R"({"message":"Not your course"})", FailureKind::ValidationFailure, "Not your course");
        row("422", 422, R"({"error":"The code has expired"})", FailureKind::ValidationFailure, "The code has expired");
        row("429", 429, R"({"message":"Too many attempts"})", FailureKind::ValidationFailure, "Too many attempts");
        row("500", 500, R"({"message":"Down for a moment"})", FailureKind::ServerFailure, "Down for a moment");
        // With no text from the server, a fixed English sentence takes its place, so the message
        // is not left empty.
        row("500 without a message", 500, "{}", FailureKind::ServerFailure, "Server error occurred");
    }

    void everyStatusReachesTheReplyHandling()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(FailureKind, kind);
        QFETCH(QString, message);
        QFETCH(bool, signedOut);
        QFETCH(QByteArray, location);
        // A token has to be stored first; otherwise the check that it is gone after
        // "Unauthenticated." would pass without anything having been removed.
        m_backend->hive().setToken(QStringLiteral("5|session"));
        // The spy counts only signals sent after it is made, so it has to stand before the
        // request.
        QSignalSpy ended(&registry().find<SessionEvents>(), &SessionEvents::sessionEnded);
        Reply reply { .status = status, .body = body.toStdString() };
        // The header is added only when the row names an address, so that "302 without a Location"
        // really has none.
        if (!location.isEmpty())
            reply.headers.push_back({ "Location", location.toStdString() });
        m_platform->scriptApi("GET", "panel/profile-setting", reply);

        const FailureOr<UserModel> result = runTask(m_source->getUserDataDesktop());

        QVERIFY(result.isFailure());
        QCOMPARE(result.failure().message, message);
        QCOMPARE(result.failure().kind, kind);
        QCOMPARE(ended.size(), signedOut ? 1 : 0);
        // The token and the signal go together: a sign-out clears the token and sends sessionEnded
        // once, and any other failure leaves both alone.
        QCOMPARE(m_backend->hive().getToken().has_value(), !signedOut);
        // Counts requests to any path, so it catches both a repeat of the same request and a
        // followed redirect, which would show up as a second one.
        QCOMPARE(m_platform->requests().size(), size_t(1));
        QVERIFY(m_backend->waits().empty());
    }

    // A request that got no reply is told to the student in a short text of
    // the interface language; the address and the transport's own words
    // ("Connection refused", "SSL handshake failed: …") go to the
    // development log.
    void transportFailuresAreToldShortlyInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("key"); // of what the student reads
        // Two languages times five failures gives ten rows; the key for a failure is the same in
        // both languages.
        for (const char *locale : { "ar", "en" }) {
            const auto row = [locale](const char *failure, const char *key) {
                QTest::addRow("%s: %s", locale, failure)
                    << QString::fromLatin1(locale) << QString::fromLatin1(failure) << QString::fromLatin1(key);
            };
            row("no reply in time", "requestTimedOut");
            row("connection refused", "serverUnreachable");
            row("connection dropped", "serverUnreachable");
            row("untrusted certificate", "untrustedCertificate");
            row("reply past the cap", "unreadableReply");
        }
    }

    void transportFailuresAreToldShortlyInTheInterfaceLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, failure);
        QFETCH(QString, key);
        // These two cases need another server than the plain one from init(): one with a
        // self-signed certificate, or none at all.
        if (failure == QLatin1String("untrusted certificate") || failure == QLatin1String("connection refused")) {
            // The source and backend go first, because they were built for the platform that is
            // about to be replaced.
            m_source.reset();
            m_backend.reset();
            m_platform = std::make_unique<FakePlatform>(failure == QLatin1String("untrusted certificate")
                    ? FakePlatform::Transport::SelfSignedTls
                    : FakePlatform::Transport::Http);
            // Copied out before the platform may be reset, so that the backend still gets the
            // address on which nothing answers now.
            const QString origin = QString::fromStdString(m_platform->origin());
            if (failure == QLatin1String("connection refused"))
                m_platform.reset(); // nothing listens there any more
            m_backend = std::make_unique<BackendFixture>(origin);
            m_source = std::make_unique<SharedRemoteDatasources>(m_backend->connectivity());
        }
        if (failure == QLatin1String("no reply in time")) {
            // The attempt may last 200 ms while the reply is held back for 3 s, so the time limit
            // is reached first.
            m_backend->setAttemptTimeout(std::chrono::milliseconds(200));
            m_platform->scriptApi("GET", "panel/profile-setting", Reply { .delay = std::chrono::seconds(3) });
        } else if (failure == QLatin1String("connection dropped")) {
            m_platform->scriptApi("GET", "panel/profile-setting", Reply { .drop = true });
        } else if (failure == QLatin1String("reply past the cap")) {
            // Switches the info log category off for this row only; the guard below clears the
            // rule again.
            QLoggingCategory::setFilterRules(QStringLiteral("merdiva.log.info=false"));
            // One byte more than the cap, the smallest body that must be refused.
            m_platform->scriptApi("GET", "panel/profile-setting",
                Reply { .body = std::string(std::size_t(RestApiService::kMaxReplyBytes + 1), ' ') });
        }
        // A failed QCOMPARE or QVERIFY leaves the function at once, so the rules are put back by a
        // guard and not by a last line that might be skipped.
        const auto logsBack = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        // The language has to be set before translate() is called and before the request, since
        // both texts are compared.
        m_backend->localization().setLocale(locale);
        const QString told = translate(key);
        // A text equal to its key counts as missing. Without this check the comparison below could
        // pass with the bare key on both sides.
        QVERIFY2(told != key, qPrintable(key + QStringLiteral(" has no text")));

        // Made just before the request, so that the lines searched below come from this call.
        const LogCapture log;
        const FailureOr<UserModel> result = runTask(m_source->getUserDataDesktop());

        QCOMPARE(result.failure().kind, FailureKind::UnknownFailure);
        const QString message = result.failure().message;
        QCOMPARE(message, told);
        // One character from U+0600 to U+06FF, the Arabic block, is enough to count as Arabic. The
        // comparison after it works both ways: the "ar" text must have one, the "en" text must
        // have none.
        const bool arabic = std::any_of(
            message.begin(), message.end(), [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
        QCOMPARE(arabic, locale == QLatin1String("ar"));
        QVERIFY(!message.contains(QLatin1String("127.0.0.1")) && !message.contains(QLatin1String("://")));
        // Nothing is lost for the developer: the address is in the development log.
        const QString devLines = log.messages().filter(QStringLiteral("merdiva.dev: Request failed: ")).join('\n');
        // The joined lines are also the failure text, so a failed row shows what was logged.
        QVERIFY2(devLines.contains(QStringLiteral("127.0.0.1")), qPrintable(devLines));
    }

    // The link is checked before anything is sent: the server is up and would take a request, yet
    // it must have received none.
    void offlineProfileSendsNothing()
    {
        m_backend->connectivity().links = { ConnectivityResult::None };
        const FailureOr<UserModel> result = runTask(m_source->getUserDataDesktop());
        QCOMPARE(result.failure().kind, FailureKind::NetworkFailure);
        QCOMPARE(result.failure().message, noInternetConnection());
        QVERIFY(m_platform->requests().empty());
    }

    // A reply that arrives but cannot be read as a user ends in the same kind as no reply at all.
    // The id "5" is refused because it is text, where the profile has a number.
    void profileErrorsBecomeUnknownFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::newRow("body not JSON") << QByteArray("<html>oops</html>") << false;
        QTest::newRow("user of the wrong kind") << QByteArray(R"({"data":{"user":{"id":"5"}}})") << false;
        QTest::newRow("no user") << QByteArray(R"({"data":[]})") << false;
        QTest::newRow("connection keeps dropping") << QByteArray() << true;
    }

    void profileErrorsBecomeUnknownFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        m_platform->scriptApi("GET", "panel/profile-setting", Reply { .body = body.toStdString(), .drop = drop });
        const FailureOr<UserModel> result = runTask(m_source->getUserDataDesktop());
        QCOMPARE(result.failure().kind, FailureKind::UnknownFailure);
        // Only asks that there is some message; the wording is left open here.
        QVERIFY(!result.failure().message.isEmpty());
    }

    // The body is the JSON word null, four characters, and not an empty body.
    void logoutPostsNull()
    {
        m_platform->scriptApi("POST", "logout", Reply {});
        runTask(m_source->logout());
        const auto received = m_platform->apiRequests("POST", "logout");
        // Checked before front(), which must not be called on an empty list.
        QCOMPARE(received.size(), size_t(1));
        QCOMPARE(received.front().body, std::string("null"));
    }

    // Only true, the whole number 1 and the texts "1" and "true" in any letter case count as yes.
    // Everything else gives false, a broken body included, and not a failure.
    void isReviewing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reviewing");
        QTest::newRow("true") << QByteArray(R"({"data":{"is_reviewing":true}})") << true;
        QTest::newRow("false") << QByteArray(R"({"data":{"is_reviewing":false}})") << false;
        QTest::newRow("1") << QByteArray(R"({"data":{"is_reviewing":1}})") << true;
        QTest::newRow("0") << QByteArray(R"({"data":{"is_reviewing":0}})") << false;
        QTest::newRow("2") << QByteArray(R"({"data":{"is_reviewing":2}})") << false;
        // 1.0 is not taken for 1, so the reading has to keep whole and real numbers apart.
        QTest::newRow("1.0") << QByteArray(R"({"data":{"is_reviewing":1.0}})") << false;
        QTest::newRow("text 1") << QByteArray(R"({"data":{"is_reviewing":"1"}})") << true;
        QTest::newRow("text TrUe") << QByteArray(R"({"data":{"is_reviewing":"TrUe"}})") << true;
        QTest::newRow("text yes") << QByteArray(R"({"data":{"is_reviewing":"yes"}})") << false;
        QTest::newRow("null") << QByteArray(R"({"data":{"is_reviewing":null}})") << false;
        QTest::newRow("no data") << QByteArray(R"({"success":true})") << false;
        QTest::newRow("data a list") << QByteArray(R"({"data":[true]})") << false;
        QTest::newRow("not JSON") << QByteArray("oops") << false;
    }

    void isReviewing()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, reviewing);
        m_platform->scriptApi("GET", "is-in-review", Reply { .body = body.toStdString() });
        QCOMPARE(runTask(m_source->isReviewing()), reviewing);
    }

    void fetchAppVersions_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<Versions>("versions");
        // Both platforms are in the map whenever data is an object; a missing or null version is
        // an empty text, and a number is turned into text, so 2 becomes "2".
        const auto versions = [](const char *ios, const char *android) {
            return Versions(QMap<QString, QString> { { QStringLiteral("ios"), QString::fromUtf8(ios) },
                { QStringLiteral("android"), QString::fromUtf8(android) } });
        };
        QTest::newRow("texts") << QByteArray(R"({"data":{"ios":"1.0.0","android":"1.2.0"}})") << 200
                               << versions("1.0.0", "1.2.0");
        QTest::newRow("number, missing ios") << QByteArray(R"({"data":{"android":2}})") << 200 << versions("", "2");
        QTest::newRow("real, null ios") << QByteArray(R"({"data":{"ios":null,"android":1.5}})") << 200
                                        << versions("", "1.5");
        // The versions are taken from the body even with status 500, unlike the profile, where
        // that status is a failure.
        QTest::newRow("status not looked at")
            << QByteArray(R"({"data":{"android":"3.0.0"}})") << 500 << versions("", "3.0.0");
        // From here on there is no object to read, so the result is an empty optional and not a
        // map with empty texts.
        QTest::newRow("data null") << QByteArray(R"({"data":null})") << 200 << Versions();
        QTest::newRow("no data") << QByteArray(R"({})") << 200 << Versions();
        QTest::newRow("data not an object") << QByteArray(R"({"data":["1.0"]})") << 200 << Versions();
        QTest::newRow("not JSON") << QByteArray("<html>") << 200 << Versions();
    }

    void fetchAppVersions()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(Versions, versions);
        m_platform->scriptApi("GET", "min-app-version", Reply { .status = status, .body = body.toStdString() });
        QCOMPARE(runTask(m_source->fetchAppVersions()), versions);
    }

    // With no link reported, the profile call stops before sending, but these two queries must
    // still go out.
    void versionQueriesDoNotAskForALink()
    {
        m_backend->connectivity().links = { ConnectivityResult::None };
        // Taken as a starting value, because the counter need not be zero at this point.
        const int checksBefore = m_backend->connectivity().checks;
        m_platform->scriptApi("GET", "is-in-review", Reply { .body = R"({"data":{"is_reviewing":true}})" });
        m_platform->scriptApi("GET", "min-app-version", Reply { .body = R"({"data":{"android":"1"}})" });
        // True and a filled map cannot be the defaults, so both replies were really fetched.
        QVERIFY(runTask(m_source->isReviewing()));
        QVERIFY(runTask(m_source->fetchAppVersions()).has_value());
        QCOMPARE(m_backend->connectivity().checks, checksBefore);
    }

    // A dropped connection must not hold up the caller with an error: the answers are false and an
    // empty optional, the same as for an unreadable body.
    void noReplyGivesTheDefaults()
    {
        m_platform->scriptApi("GET", "is-in-review", Reply { .drop = true });
        m_platform->scriptApi("GET", "min-app-version", Reply { .drop = true });
        QVERIFY(!runTask(m_source->isReviewing()));
        QCOMPARE(runTask(m_source->fetchAppVersions()), Versions());
    }

private:
    // Declared in the order in which they depend on each other, since members are destroyed from
    // the last to the first.
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<BackendFixture> m_backend;
    std::unique_ptr<SharedRemoteDatasources> m_source;
};

// Starts a QCoreApplication, so the tests have an event loop for the network but need no display.
QTEST_GUILESS_MAIN(TestSharedRemoteDatasources)
#include "test_shared_remote_datasources.moc"
