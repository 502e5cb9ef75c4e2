// The reply envelope: the status table, the dotted path, records and lists,
// and the two side effects (force-update page, sign-out).

#include "core/network/api_response_handler.h"
#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "support/backend_fixture.h"
#include "support/fake_platform.h"

#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;

namespace {

using Json = nlohmann::ordered_json;

// A record as small as the handler needs: one integer member.
struct Probe
{
    std::int64_t id = 0;

    // A missing member makes at() throw, and a text such as "7" makes get() throw. The handler is
    // expected to let that through, which is what the rows with Outcome::Error count on.
    static Probe fromJson(const Json &json) { return Probe { json.at("id").get<std::int64_t>() }; }
    // The same record read from the other parsed form. The list tests pass no parser function, so
    // the record type itself has to offer the reading.
    static Probe fromTape(const TapeValue &value) { return Probe { readInt(value, "id").value() }; }
};

enum class Outcome {
    Value,
    Failure,
    Error, // the handler throws; data sources turn that into UnknownFailure
};

} // namespace

// The data tables hold their cells by meta type, so the enum must be known there before it can be
// a column.
Q_DECLARE_METATYPE(Outcome)

class TestApiResponseHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The platform comes first because the backend is given its origin.
        m_platform = std::make_unique<FakePlatform>();
        // Signing out may post to this route, so it has a scripted reply before any test runs.
        m_platform->scriptApi("POST", "logout", FakePlatform::Reply {});
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_platform->origin()));
        // Every test starts signed in. Whether this token is still there afterwards tells a
        // sign-out from an ordinary failure.
        m_backend->hive().setToken(QStringLiteral("5|session"));
    }

    void cleanup()
    {
        // The backend goes before the platform whose origin it was built with.
        m_backend.reset();
        m_platform.reset();
    }

    // The message column has two uses: for a failure it is the expected message, for a value it is
    // the record's id as text. The kind is compared for failures only, so the other rows carry
    // UnknownFailure as a filler.
    void singleRecord_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<FailureKind>("kind");
        QTest::addColumn<QString>("message");

        // Failure rows without a path. The helper keeps the status, the body and the expected
        // result next to each other.
        const auto failure = [](const char *name, int status, const char *body, FailureKind kind, const char *message) {
            QTest::newRow(name) << status << QString::fromUtf8(body) << QString() << Outcome::Failure << kind
                                << QString::fromUtf8(message);
        };
        failure("422 error only", 422, R"({"error":"The mobile is taken"})", FailureKind::ValidationFailure,
            "The mobile is taken");
        // A 401 alone does not mean signed out. Without the message it is handled like the other
        // 4xx replies and gets their default text.
        failure("401 without message", 401, R"({"status":false})", FailureKind::ValidationFailure,
            "Validation error occurred");
        // The comparison is exact: this text lacks the capital and the full stop of
        // "Unauthenticated.", so it stays a validation failure and the token is kept.
        failure("401 lower-case unauthenticated", 401, R"({"message":"unauthenticated"})",
            FailureKind::ValidationFailure, "unauthenticated");
        // A list has no members to take a message from. That gives the default text, not an
        // exception.
        failure(
            "400 body not an object", 400, R"(["bad"])", FailureKind::ValidationFailure, "Validation error occurred");
        failure("426 with message", 426, R"({"message":"Please update"})", FailureKind::UpgradeRequiredFailure,
            "Please update");
        // For 426 only "message" is read. The text "old" under "error" is passed over, although a
        // 422 with only "error" shows it.
        failure(
            "426 ignores error", 426, R"({"error":"old"})", FailureKind::UpgradeRequiredFailure, "App update required");
        // The edges of the ranges: 300 is past success and has no range of its own, while 499
        // still belongs to the 4xx replies.
        failure("300 empty", 300, R"({})", FailureKind::UnknownFailure, "An unknown error occurred");
        failure("499 empty", 499, R"({})", FailureKind::ValidationFailure, "Validation error occurred");
        failure("302 with message", 302, R"({"message":"Moved"})", FailureKind::UnknownFailure, "Moved");
        failure(
            "500 message before error", 500, R"({"message":"down","error":"db"})", FailureKind::ServerFailure, "down");
        // A null message counts as absent, so "error" is used next; in the row above, where both
        // are texts, "message" wins.
        failure("503 null message, error", 503, R"({"message":null,"error":"db"})", FailureKind::ServerFailure, "db");
        failure("599 empty", 599, R"({})", FailureKind::ServerFailure, "Server error occurred");
        // Just outside the known ranges on either side, 199 and 600 fall to the unknown failure,
        // while 599 is still a server error.
        failure("199", 199, R"({})", FailureKind::UnknownFailure, "An unknown error occurred");
        failure("600", 600, R"({})", FailureKind::UnknownFailure, "An unknown error occurred");
        // Valid JSON of the wrong shape is a returned failure, unlike the rows further down that
        // expect an exception.
        failure("200 list where a record is expected", 200, R"([{"id":1}])", FailureKind::ParsingFailure,
            "Expected a Map<String, dynamic> but received something else or null");
        // The path can be followed to its end here, but it ends at a text. That is a parsing
        // failure, not an error.
        QTest::newRow("200 text at the path")
            << 200 << QStringLiteral(R"({"data":{"user":"x"}})") << QStringLiteral("data.user") << Outcome::Failure
            << FailureKind::ParsingFailure
            << QStringLiteral("Expected a Map<String, dynamic> but received something else or null");

        QTest::newRow("200 record at data.user")
            << 200 << QStringLiteral(R"({"data":{"user":{"id":7}}})") << QStringLiteral("data.user") << Outcome::Value
            << FailureKind::UnknownFailure << QStringLiteral("7");
        // The last status that counts as success; 300 above is already a failure.
        QTest::newRow("299 record") << 299 << QStringLiteral(R"({"id":9})") << QString() << Outcome::Value
                                    << FailureKind::UnknownFailure << QStringLiteral("9");
        QTest::newRow("200 record without a path")
            << 200 << QStringLiteral(R"({"id":8})") << QString() << Outcome::Value << FailureKind::UnknownFailure
            << QStringLiteral("8");
        // The path asks a list for a member named "user", which cannot be followed, so the handler
        // throws instead of returning a parsing failure.
        QTest::newRow("200 data is a list, path data.user")
            << 200 << QStringLiteral(R"({"data":[{"id":1}]})") << QStringLiteral("data.user") << Outcome::Error
            << FailureKind::UnknownFailure << QString();
        // A missing last member throws as well, whereas _getNestedJsonValue gives null for the
        // same body and path in dottedPath.
        QTest::newRow("200 missing member") << 200 << QStringLiteral(R"({"data":{}})") << QStringLiteral("data.user")
                                            << Outcome::Error << FailureKind::UnknownFailure << QString();
        QTest::newRow("not JSON") << 200 << QStringLiteral("<html>") << QString() << Outcome::Error
                                  << FailureKind::UnknownFailure << QString();
        // The failure path reads the body too: a number where the message should be throws, even
        // though the status alone would have named the kind.
        QTest::newRow("message not a text") << 422 << QStringLiteral(R"({"message":5})") << QString() << Outcome::Error
                                            << FailureKind::UnknownFailure << QString();
        // The shape is right and the path is fine, but the parser rejects the text "7" as an
        // integer, and its exception reaches the caller.
        QTest::newRow("record of the wrong kind") << 200 << QStringLiteral(R"({"id":"7"})") << QString()
                                                  << Outcome::Error << FailureKind::UnknownFailure << QString();
    }

    void singleRecord()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, path);
        QFETCH(Outcome, outcome);
        QFETCH(FailureKind, kind);
        QFETCH(QString, message);
        const RestResponse reply { status, body };
        // Kept outside the try block so that the checks after it can use the result. The optional
        // is needed because there is no result yet when it is declared.
        std::optional<FailureOr<Probe>> result;
        try {
            result.emplace(ApiResponseHandler::handleSingleResponse<Probe>(reply, &Probe::fromJson, path));
        } catch (const std::exception &error) {
            // A throw is correct only for the rows that announce one; for any other row this
            // comparison fails the test.
            QCOMPARE(outcome, Outcome::Error);
            // The exception must carry some text, whichever layer raised it.
            QVERIFY(*error.what() != '\0');
            return;
        }
        // The other half of the check: a row that expects an exception must not get this far.
        QVERIFY(outcome != Outcome::Error);
        if (outcome == Outcome::Value) {
            // For the data.user row the record's id 7 becomes "7", which is what the message
            // column holds.
            QCOMPARE(QString::number(result->value().id), message);
        } else {
            QCOMPARE(result->failure().kind, kind);
            QCOMPARE(result->failure().message, message);
        }
        // None of these ends the session.
        QVERIFY(m_backend->hive().getToken().has_value());
    }

    void noValueExpected()
    {
        // Without a value type no parser is passed and the body's shape does not matter: a list
        // succeeds here, though it fails where a record is expected.
        const FailureOr<void> result = ApiResponseHandler::handleSingleResponse<void>({ 200, QStringLiteral("[]") });
        QVERIFY(result.hasValue());
    }

    void unauthenticatedSingleRecordSignsOut()
    {
        // The exact text "Unauthenticated." with a 401 ends the session, in contrast to the
        // lower-case row in singleRecord_data.
        const auto result = ApiResponseHandler::handleSingleResponse<Probe>(
            { 401, QStringLiteral(R"({"message":"Unauthenticated."})") }, &Probe::fromJson,
            QStringLiteral("data.user"));
        QCOMPARE(result.failure().kind, FailureKind::AuthFailure);
        QCOMPARE(result.failure().message, QStringLiteral("Unauthenticated."));
        // Checked without waiting: the token is gone and the login route is in place by the time
        // the handler returns.
        QVERIFY(!m_backend->hive().getToken().has_value());
        QCOMPARE(m_backend->navigator().currentRouteName(), QStringLiteral("/dektop-login"));
        // The login page replaces the whole stack, so there is no signed-in page to go back to.
        QCOMPARE(m_backend->navigator().depth(), 1);
    }

    void unauthenticatedListKeepsTheSession()
    {
        // The same status and body as in the sign-out test, but through the list handler, which
        // reports a plain validation failure and leaves the token and the route alone.
        const auto result = ApiResponseHandler::handleListResponse<Probe>(
            { 401, QStringLiteral(R"({"message":"Unauthenticated."})") }, QStringLiteral("data"));
        QCOMPARE(result.failure().kind, FailureKind::ValidationFailure);
        QCOMPARE(result.failure().message, QStringLiteral("Unauthenticated."));
        QCOMPARE(m_backend->hive().getToken(), std::optional(QStringLiteral("5|session")));
        QCOMPARE(m_backend->navigator().currentRouteName(), QStringLiteral("/"));
    }

    void upgradeRequiredShowsTheForceUpdatePageAfterwards_data()
    {
        QTest::addColumn<bool>("list");
        QTest::newRow("single record") << false;
        QTest::newRow("list") << true;
    }

    // Both handlers must schedule the same navigation, so one body runs them in turn and compares
    // only what they have in common.
    void upgradeRequiredShowsTheForceUpdatePageAfterwards()
    {
        QFETCH(bool, list);
        const RestResponse reply { 426, QStringLiteral("{}") };
        const Failure failure = list
            ? ApiResponseHandler::handleListResponse<Probe>(reply, QStringLiteral("data")).failure()
            : ApiResponseHandler::handleSingleResponse<Probe>(reply, &Probe::fromJson).failure();
        QCOMPARE(failure.kind, FailureKind::UpgradeRequiredFailure);
        QCOMPARE(failure.message, QStringLiteral("App update required"));
        // The caller has its failure before the page replaces the routes.
        QCOMPARE(m_backend->navigator().currentRouteName(), QStringLiteral("/"));
        // The wait runs the event loop, which is when the scheduled navigation takes place.
        // Comparing the screen straight away would still find the first route.
        QTRY_COMPARE(m_backend->navigator().currentRoute()->screen, QStringLiteral("ForceUpdatePage"));
        QCOMPARE(m_backend->navigator().depth(), 1);
        // The failure's message is handed to the page as its argument.
        QCOMPARE(m_backend->navigator().currentArgument().toString(), QStringLiteral("App update required"));
    }

    void upgradeRequiredBeforeAnyRouteNavigatesNowhere()
    {
        // Going back from the only route empties the stack, the state before any screen has been
        // shown.
        QVERIFY(m_backend->navigator().back());
        (void)ApiResponseHandler::handleSingleResponse<Probe>({ 426, QStringLiteral("{}") }, &Probe::fromJson);
        // Queued after the scheduled navigation, so it runs once that has.
        bool later = false;
        QTimer::singleShot(0, [&later] { later = true; });
        QTRY_VERIFY(later);
        // Still empty: the page is not pushed onto a stack that has no route to replace.
        QCOMPARE(m_backend->navigator().depth(), 0);
    }

    // The expected column holds the ids joined by commas for a value and the message for a
    // failure. Rows that throw leave it empty, since nothing is compared after the exception.
    void list_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<FailureKind>("kind"); // of a failure
        QTest::addColumn<QString>("expected"); // ids, or the failure's message
        // Fills the kind column where no failure is expected; list() does not look at it there.
        const FailureKind none = FailureKind::UnknownFailure;
        // The test asks for data.bundles, yet a body that is itself a list is taken as the result
        // and the path is not needed.
        QTest::newRow("list at the top, any path")
            << 200 << QStringLiteral(R"([{"id":1},{"id":2}])") << Outcome::Value << none << QStringLiteral("1,2");
        QTest::newRow("list at the path") << 200 << QStringLiteral(R"({"data":{"bundles":[{"id":3}]}})")
                                          << Outcome::Value << none << QStringLiteral("3");
        QTest::newRow("299 list") << 299 << QStringLiteral(R"([{"id":4}])") << Outcome::Value << none
                                  << QStringLiteral("4");
        // An empty list is a success with no records, not a parsing failure.
        QTest::newRow("empty list") << 200 << QStringLiteral(R"({"data":{"bundles":[]}})") << Outcome::Value << none
                                    << QString();
        QTest::newRow("object at the path")
            << 200 << QStringLiteral(R"({"data":{"bundles":{}}})") << Outcome::Failure << FailureKind::ParsingFailure
            << QStringLiteral("Expected a list but received something else");
        // The path stops at null before it reaches "bundles". The list handler returns a failure
        // for this, where the single-record handler throws for a member it cannot find.
        QTest::newRow("nothing at the path")
            << 200 << QStringLiteral(R"({"data":null})") << Outcome::Failure << FailureKind::ParsingFailure
            << QStringLiteral("Expected a list but received something else");
        // The first element is a good record, but the number 2 after it makes the whole call
        // throw; no partial list comes back.
        QTest::newRow("element not an object")
            << 200 << QStringLiteral(R"({"data":{"bundles":[{"id":1},2]}})") << Outcome::Error << none << QString();
        // Here both elements are objects and the second has its id as a text, so it is the reading
        // of the record that fails.
        QTest::newRow("one bad element fails the list")
            << 200 << QStringLiteral(R"([{"id":1},{"id":"2"}])") << Outcome::Error << none << QString();
        QTest::newRow("300") << 300 << QStringLiteral(R"({})") << Outcome::Failure << FailureKind::UnknownFailure
                             << QStringLiteral("An unknown error occurred");
        QTest::newRow("499") << 499 << QStringLiteral(R"({"message":"Too many"})") << Outcome::Failure
                             << FailureKind::ValidationFailure << QStringLiteral("Too many");
        QTest::newRow("500") << 500 << QStringLiteral(R"({"error":"db"})") << Outcome::Failure
                             << FailureKind::ServerFailure << QStringLiteral("db");
        QTest::newRow("not JSON") << 200 << QString() << Outcome::Error << none << QString();
    }

    void list()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(Outcome, outcome);
        QFETCH(FailureKind, kind);
        QFETCH(QString, expected);
        std::optional<FailureOr<std::vector<Probe>>> result;
        try {
            // The path is the same for every row, so the rows vary the body around it.
            result.emplace(
                ApiResponseHandler::handleListResponse<Probe>({ status, body }, QStringLiteral("data.bundles")));
        } catch (const std::exception &) {
            QCOMPARE(outcome, Outcome::Error);
            return;
        }
        QVERIFY(outcome != Outcome::Error);
        if (outcome == Outcome::Failure) {
            QCOMPARE(result->failure().kind, kind);
            QCOMPARE(result->failure().message, expected);
            return;
        }
        QStringList ids;
        for (const Probe &probe : result->value())
            ids.append(QString::number(probe.id));
        // Joining the ids checks the order as well as the content: records 1 and 2 must give
        // "1,2", not "2,1".
        QCOMPARE(ids.join(QLatin1Char(',')), expected);
    }

    // The value column is compact JSON, so "null" stands for a path that leads nowhere.
    void dottedPath_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value");
        QTest::newRow("two levels") << QStringLiteral(R"({"data":{"user":{"id":1}}})") << QStringLiteral("data.user")
                                    << QStringLiteral(R"({"id":1})");
        QTest::newRow("missing member") << QStringLiteral(R"({"data":{}})") << QStringLiteral("data.user")
                                        << QStringLiteral("null");
        // A list is not searched for the name: its first element has a "user" member, yet the
        // result is null.
        QTest::newRow("through a list") << QStringLiteral(R"({"data":[{"user":1}]})") << QStringLiteral("data.user")
                                        << QStringLiteral("null");
        // Two more names follow the text "x", so the walk has to give null at the first and hold
        // there for the second.
        QTest::newRow("through a text") << QStringLiteral(R"({"data":"x"})") << QStringLiteral("data.user.id")
                                        << QStringLiteral("null");
    }

    void dottedPath()
    {
        QFETCH(QString, body);
        QFETCH(QString, path);
        QFETCH(QString, value);
        // Dumping the result lets objects and null be compared in one way. Json keeps members in
        // their order of arrival, so the text is predictable.
        const Json found = ApiResponseHandler::_getNestedJsonValue(Json::parse(body.toStdString()), path);
        QCOMPARE(QString::fromStdString(found.dump()), value);
    }

private:
    // Declared before the backend and therefore destroyed after it, the same order as in
    // cleanup().
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<BackendFixture> m_backend;
};

// No window is needed, but the application object is: the scheduled navigation and the QTRY checks
// depend on its event loop.
QTEST_GUILESS_MAIN(TestApiResponseHandler)
#include "test_api_response_handler.moc"
