// Every REST endpoint of the demo platform: its main path, its refusals, and
// what it does with input that no client should send.

#include "demo_session.h"
#include "request_log.h"
#include "support/qtest_std_string.h"

#include <QtTest>

using merdiva::test::DemoReply;
using merdiva::test::DemoSession;

namespace {

// One REST call in its accepted form. Three data-driven tests are built from these rows: mainPath
// sends the call as it stands, refusals varies its key and token, and badInput replaces its body.
struct Endpoint
{
    const char *method;
    const char *path;
    const char *body; // a valid body, where the endpoint takes one
    bool needsToken;
};

// The order matters: the expected table in mainPath_data is matched by position, and mainPath
// takes the send-otp body from index 1. The text {code} stands for a one-time code that exists
// only at run time; mainPath puts in the real one, refusals a made-up one.
const Endpoint kEndpoints[] = {
    { "POST", "login", R"({"username":"501234567","password":"demo1234","country_code":"971","device_id":""})", false },
    { "POST", "send-otp", R"({"mobile":"501234567","country_code":"971"})", false },
    { "POST", "validate-user", R"({"code":"{code}","mobile":"501234567","country_code":"971"})", false },
    { "POST", "reset-password-mobile",
        R"({"mobile":"501234567","country_code":"971","password":"new-pass-1","password_confirmation":"new-pass-1","code":"{code}"})",
        false },
    { "GET", "panel/profile-setting", "", true },
    { "POST", "logout", "", true },
    { "GET", "min-app-version", "", false },
    { "GET", "is-in-review", "", false },
    { "GET", "courses?offset=0&limit=10", "", false },
    { "GET", "bundles?offset=0&limit=10", "", false },
    { "GET", "panel/webinars/purchases", "", true },
    { "GET", "panel/notifications", "", true },
    { "POST", "panel/notifications/9004/seen", "", true },
    { "PUT", "panel/users/fcm", R"({"token":"3f0c2a5e-6d1b-4b8e-9a51-0c7d2e4f8a10"})", true },
    { "GET", "courses/105/content", "", true },
    { "POST", "courses/105/toggle", R"({"item":"file_id","item_id":"15012","status":true})", true },
};

// Names the JSON type as mainPath_data spells it. Null is the fallback, and DemoReply::at() also
// gives null for a path that is not there, so a missing member shows up as "null" against the
// expected kind.
QString jsonKind(const nlohmann::json &value)
{
    if (value.is_object())
        return QStringLiteral("object");
    if (value.is_array())
        return QStringLiteral("array");
    if (value.is_string())
        return QStringLiteral("string");
    if (value.is_boolean())
        return QStringLiteral("boolean");
    if (value.is_number())
        return QStringLiteral("number");
    return QStringLiteral("null");
}

// Headers for requests sent with raw(), which adds none itself. An empty argument leaves its
// header out altogether instead of sending it blank, which is how the rows without a key or
// without Authorization are made. `authorization` is the whole value, including the "Bearer " in
// front.
httplib::Headers clientHeaders(const std::string &apiKey, const std::string &authorization)
{
    httplib::Headers headers { { "Accept", "application/json" }, { "locale", "en" } };
    if (!apiKey.empty())
        headers.emplace("x-api-key", apiKey);
    if (!authorization.empty())
        headers.emplace("Authorization", authorization);
    return headers;
}

} // namespace

// Qt Test runs a slot once per row of its _data partner, or once if it has none. The tests that
// talk to the platform start their own DemoSession inside the slot, so a token or one-time code
// must be obtained again within the row that uses it.
class TestDemoEndpoints : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Gives each endpoint one member of its reply to look at, as a dotted path and the JSON type
    // it must have. Row 0, for instance, pairs POST login with data.user, which has to be an
    // object.
    void mainPath_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");
        const char *const expected[][2] = {
            { "data.user", "object" }, // login
            { "success", "boolean" }, // send-otp
            { "success", "boolean" }, // validate-user
            { "success", "boolean" }, // reset-password-mobile
            { "data.user", "object" }, // profile
            { "success", "boolean" }, // logout
            { "data.android", "string" }, // min-app-version
            { "data.is_reviewing", "boolean" }, // is-in-review
            { "data", "array" }, // courses
            { "data.bundles", "array" }, // bundles
            { "data.purchases", "array" }, // purchases
            { "data.notifications", "array" }, // notifications
            { "success", "boolean" }, // seen
            { "success", "boolean" }, // fcm
            { "data", "array" }, // content
            { "success", "boolean" }, // toggle
        };
        // Stops the build when a row is added to only one of the tables. It compares counts alone:
        // two swapped rows still compile and would be checked against each other's expectation.
        static_assert(std::size(expected) == std::size(kEndpoints));
        for (int i = 0; i < int(std::size(kEndpoints)); ++i) {
            QTest::addRow("%s %s", kEndpoints[i].method, kEndpoints[i].path)
                << i << QString::fromLatin1(expected[i][0]) << QString::fromLatin1(expected[i][1]);
        }
    }

    void mainPath()
    {
        QFETCH(int, index);
        QFETCH(QString, path);
        QFETCH(QString, kind);
        const auto &endpoint = kEndpoints[index];
        DemoSession demo;
        // With an empty token api() sends "Bearer null", so the open endpoints are tried here as a
        // signed-out client calls them.
        const auto token = endpoint.needsToken ? demo.signIn("971", "501234567") : std::string();
        std::string body = endpoint.body;
        // Applies to validate-user and reset-password-mobile. The code must be requested first,
        // and for the number the body names, 971 501234567, because that is the number looked up.
        // The 6 below is the length of {code}.
        if (const auto at = body.find("{code}"); at != std::string::npos) {
            QCOMPARE(demo.api("POST", "send-otp", kEndpoints[1].body).status, 200);
            const auto code = demo.platform.oneTimeCodeFor("971", "501234567");
            QVERIFY(code);
            body.replace(at, 6, *code);
        }

        const auto reply = demo.api(endpoint.method, endpoint.path, body, token);
        QCOMPARE(reply.status, 200);
        QCOMPARE(jsonKind(reply.at(path.toStdString())), kind);
        // Compares with a JSON true, so a missing member (null) or the string "true" fails as
        // well.
        QCOMPARE(reply.at("success"), nlohmann::json(true));
    }

    // Builds 72 rows: a wrong and a missing API key for each of the 16 endpoints, three token
    // refusals for each of the 8 that need a token, and 16 cases written out by hand (32 + 24 +
    // 16). Messages are compared in full, so a new wording on the platform has to be entered here
    // too.
    void refusals_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("apiKey"); // "" sends none
        QTest::addColumn<QString>("authorization"); // "valid" becomes a signed-in student's
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");

        const QString key = QString::fromLatin1(merdiva::demo::kDefaultApiKey);
        for (const auto &e : kEndpoints) {
            const auto name = QByteArray(e.method) + ' ' + e.path;
            // Authorization is valid here and in the next row, even for endpoints that need none,
            // so that the API key is the only thing left to refuse.
            QTest::newRow(name + ": wrong API key") << e.method << e.path << e.body << "merdiva-demo-key-2"
                                                    << "valid" << 401 << "Invalid API key.";
            QTest::newRow(name + ": no API key") << e.method << e.path << e.body << ""
                                                 << "valid" << 401 << "Invalid API key.";
            if (!e.needsToken)
                continue;
            QTest::newRow(name + ": Bearer null")
                << e.method << e.path << e.body << key << "Bearer null" << 401 << "auth.unauthorized";
            QTest::newRow(name + ": no Authorization")
                << e.method << e.path << e.body << key << "" << 401 << "auth.unauthorized";
            QTest::newRow(name + ": unknown token")
                << e.method << e.path << e.body << key << "Bearer 0123456789abcdef" << 401 << "Unauthenticated.";
        }
        // The password is the right one with a character added, so a check of only its first
        // characters would accept it and fail the row.
        QTest::newRow("login: wrong password")
            << "POST"
            << "login"
            << R"({"username":"501234567","password":"demo12345","country_code":"971"})" << key << "Bearer null" << 422
            << "The mobile number or password is incorrect.";
        // Status and message equal those of the wrong password, so the reply does not tell whether
        // a number is registered.
        QTest::newRow("login: unknown number")
            << "POST"
            << "login"
            << R"({"username":"509999999","password":"demo1234","country_code":"971"})" << key << "Bearer null" << 422
            << "The mobile number or password is incorrect.";
        QTest::newRow("validate-user: wrong code")
            << "POST"
            << "validate-user"
            << R"({"code":"00000","mobile":"501234567","country_code":"971"})" << key << "Bearer null" << 422
            << "The code is invalid or has expired.";
        QTest::newRow("reset-password-mobile: no code sent")
            << "POST"
            << "reset-password-mobile"
            << R"({"mobile":"501234567","country_code":"971","password":"abcdef","password_confirmation":"abcdef","code":"12345"})"
            << key << "Bearer null" << 422 << "The code is invalid or has expired.";
        QTest::newRow("content: course not bought")
            << "GET"
            << "courses/103/content"
            << "" << key << "valid" << 403 << "You have not purchased this course.";
        QTest::newRow("content: no such course") << "GET"
                                                 << "courses/999/content"
                                                 << "" << key << "valid" << 404 << "Course not found.";
        // The message must be the one of the content route, not the "Not found." that unknown
        // paths get, so the empty id has to reach that route.
        QTest::newRow("content: empty course id") << "GET"
                                                  << "courses//content"
                                                  << "" << key << "valid" << 404 << "Course not found.";
        QTest::newRow("content: a bundle is no course") << "GET"
                                                        << "courses/201/content"
                                                        << "" << key << "valid" << 404 << "Course not found.";
        QTest::newRow("toggle: course not bought") << "POST"
                                                   << "courses/103/toggle"
                                                   << R"({"item":"file_id","item_id":"13001","status":true})" << key
                                                   << "valid" << 403 << "You have not purchased this course.";
        QTest::newRow("toggle: item of another course")
            << "POST"
            << "courses/105/toggle"
            << R"({"item":"file_id","item_id":"11001","status":true})" << key << "valid" << 404 << "Item not found.";
        // The expected reply is the same as for an id that is not a number, so it does not reveal
        // that the notification exists.
        QTest::newRow("seen: another student's notification")
            << "POST"
            << "panel/notifications/9101/seen"
            << "" << key << "valid" << 404 << "Notification not found.";
        QTest::newRow("seen: not a number") << "POST"
                                            << "panel/notifications/abc/seen"
                                            << "" << key << "valid" << 404 << "Notification not found.";
        QTest::newRow("fcm: no subscription id")
            << "PUT"
            << "panel/users/fcm"
            << R"({"token":null})" << key << "valid" << 422 << "The token field is required.";
        // This row and the next use the nearest whole number outside the range: -1 where 0 is the
        // lowest offset, 0 where 1 is the lowest limit.
        QTest::newRow("courses: negative offset")
            << "GET"
            << "courses?offset=-1&limit=10"
            << "" << key << "Bearer null" << 422 << "The offset field must be a whole number from 0 to 1000000.";
        QTest::newRow("courses: limit of 0")
            << "GET"
            << "courses?offset=0&limit=0"
            << "" << key << "Bearer null" << 422 << "The limit field must be a whole number from 1 to 100.";
        QTest::newRow("bundles: free=maybe") << "GET"
                                             << "bundles?free=maybe"
                                             << "" << key << "Bearer null" << 422 << "The free field must be 1 or 0.";
    }

    // Sends through raw() because api() adds the client's headers itself, and these rows depend on
    // which headers are present. Each refusal must carry its status, its exact message and success
    // false.
    void refusals()
    {
        QFETCH(QString, method);
        QFETCH(QString, endpoint);
        QFETCH(QString, body);
        QFETCH(QString, apiKey);
        QFETCH(QString, authorization);
        QFETCH(int, status);
        QFETCH(QString, message);
        DemoSession demo;
        // The table holds only a word because no token exists when the rows are built: it comes
        // from the platform that this very row has started.
        if (authorization == QLatin1String("valid"))
            authorization = QString::fromStdString("Bearer " + demo.signIn("971", "501234567"));
        auto text = body.toStdString();
        // Bodies with {code} occur only in the rows about the API key, which expect 401 whatever
        // the code is, so made-up digits do.
        if (const auto at = text.find("{code}"); at != std::string::npos)
            text.replace(at, 6, "54321");

        const auto reply = demo.raw(demo.platform.serviceOrigin(), method.toStdString(),
            "/api/development/" + endpoint.toStdString(),
            clientHeaders(apiKey.toStdString(), authorization.toStdString()),
            method == QLatin1String("GET") ? std::string() : text);
        QCOMPARE(reply.status, status);
        QCOMPARE(QString::fromStdString(reply.message()), message);
        QCOMPARE(reply.at("success"), nlohmann::json(false));
    }

    void messagesFollowTheLocale()
    {
        DemoSession demo;
        const auto body = R"({"username":"501234567","password":"wrong-one","country_code":"971"})";
        const auto arabic = demo.api("POST", "login", body, {}, { { "locale", "ar" } });
        QCOMPARE(arabic.status, 422);
        QCOMPARE(QString::fromStdString(arabic.message()), QStringLiteral("رقم الجوال أو كلمة المرور غير صحيحة."));
        // The client decodes bodies as Latin-1 unless the charset is named.
        const auto raw = httplib::Client(demo.platform.serviceOrigin())
                             .Post("/api/development/login", { { "x-api-key", demo.platform.apiKey() } }, body,
                                 "application/json");
        // The result is empty when the request got no response, and the access below needs one.
        QVERIFY(raw);
        QCOMPARE(QString::fromStdString(raw->get_header_value("Content-Type")),
            QStringLiteral("application/json; charset=utf-8"));
        // The two texts that the client matches are never translated.
        QCOMPARE(demo.api("GET", "panel/profile-setting", {}, {}, { { "locale", "ar" } }).message(),
            std::string("auth.unauthorized"));
    }

    // Crosses the six endpoints that take a body with 11 bad bodies, 66 rows in all.
    void badInput_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QByteArray>("body");

        // 40000 bytes in all, which stays under the 64 KiB (65536 bytes) that
        // oversizedBodiesAndHeadersAreRefused goes past, so this row tries the depth of nesting
        // and not the size.
        const QByteArray deep = QByteArray(20000, '[') + QByteArray(20000, ']');
        // Some are not JSON, others have the wrong shape or fields of the wrong type. In the UTF-8
        // row, ff and fe never occur in UTF-8, c3 lacks its continuation byte and a0 is one
        // without a lead byte. 1e400 is beyond the largest double, about 1.8e308.
        const std::pair<const char *, QByteArray> bodies[] = {
            // NOLINTNEXTLINE(modernize-raw-string-literal): moc cannot read a raw string with an odd number of quotes
            { "malformed JSON", "{\"username\": \"5012" },
            { "a list", "[1, 2, 3]" },
            { "a string", R"("hello")" },
            { "null", "null" },
            { "an empty object", "{}" },
            { "numbers everywhere",
                R"({"username":5,"password":5,"country_code":971,"device_id":5,"mobile":5,"email":5,"code":5,"password_confirmation":5,"item":5,"item_id":[1],"status":"true","token":5})" },
            { "objects everywhere",
                R"({"username":{},"password":{},"country_code":{},"mobile":{},"code":{},"item":{},"item_id":{},"status":{},"token":{}})" },
            { "invalid UTF-8", "{\"username\": \"\xff\xfe\", \"mobile\": \"\xc3\x28\", \"token\": \"\xa0\"}" },
            { "a number out of range", R"({"username": 1e400, "item_id": 1e400})" },
            { "deep nesting", deep },
            { "empty", "" },
        };
        for (const auto &e : kEndpoints) {
            if (std::string_view(e.body).empty())
                continue;
            for (const auto &[name, body] : bodies)
                QTest::addRow("%s %s: %s", e.method, e.path, name) << e.method << e.path << body;
        }
    }

    // No client sends these; each gets a 4xx with a "message", and the platform keeps serving.
    void badInput()
    {
        QFETCH(QString, method);
        QFETCH(QString, endpoint);
        QFETCH(QByteArray, body);
        DemoSession demo;
        // Key and token are valid for every endpoint, which leaves the body as the only thing
        // wrong with the request.
        const auto token = demo.signIn("971", "501234567");
        const auto reply = demo.raw(demo.platform.serviceOrigin(), method.toStdString(),
            "/api/development/" + endpoint.toStdString(), clientHeaders(demo.platform.apiKey(), "Bearer " + token),
            body.toStdString());
        QVERIFY2(reply.status >= 400 && reply.status < 500, qPrintable(QString::number(reply.status)));
        QVERIFY2(!reply.message().empty(), reply.text.c_str());
        // A second request on the same platform shows that the bad one did not bring it down.
        QCOMPARE(demo.api("GET", "min-app-version").status, 200);
    }

    // Sizes count the username or the padding header alone. The JSON around an empty username is
    // 30 bytes, so 65537 fives make a body of 65567 bytes, 31 over 64 KiB.
    void oversizedBodiesAndHeadersAreRefused_data()
    {
        QTest::addColumn<std::size_t>("bodySize");
        QTest::addColumn<std::size_t>("headerSize");
        QTest::newRow("1 MB body") << std::size_t(1024 * 1024) << std::size_t(0);
        QTest::newRow("body just over 64 KiB") << std::size_t(64 * 1024 + 1) << std::size_t(0);
        QTest::newRow("20 KB header") << std::size_t(0) << std::size_t(20000);
    }

    void oversizedBodiesAndHeadersAreRefused()
    {
        QFETCH(std::size_t, bodySize);
        QFETCH(std::size_t, headerSize);
        DemoSession demo;
        const auto body = nlohmann::json { { "username", std::string(bodySize, '5') }, { "password", "x" } }.dump();
        auto headers = clientHeaders(demo.platform.apiKey(), "Bearer null");
        if (headerSize > 0)
            headers.emplace("X-Padding", std::string(headerSize, 'a'));
        const auto reply = demo.raw(demo.platform.serviceOrigin(), "POST", "/api/development/login", headers, body);
        if (reply.status != 0) { // a header that long may also just close the connection
            QVERIFY2(reply.status >= 400 && reply.status < 500, qPrintable(QString::number(reply.status)));
            QVERIFY(!reply.message().empty());
        }
        QCOMPARE(demo.api("GET", "min-app-version").status, 200);
    }

    // A known path with the wrong method is treated like an unknown one: 404, not 405.
    void unknownPathsAnswerWithAMessage_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        QTest::newRow("unknown endpoint") << "GET"
                                          << "/api/development/no-such-endpoint";
        QTest::newRow("wrong method") << "GET"
                                      << "/api/development/login";
        QTest::newRow("outside the API") << "GET"
                                         << "/index.php";
        QTest::newRow("root") << "DELETE"
                              << "/";
    }

    void unknownPathsAnswerWithAMessage()
    {
        QFETCH(QString, method);
        QFETCH(QString, target);
        DemoSession demo;
        const auto reply = demo.raw(demo.platform.serviceOrigin(), method.toStdString(), target.toStdString(),
            clientHeaders(demo.platform.apiKey(), "Bearer null"));
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.message(), std::string("Not found."));
    }

    // What "curl -X POST" sends: no body and no length, which HTTP reads as an empty body.
    void postsWithoutABodyAreAnswered()
    {
        DemoSession demo;
        const auto token = demo.signIn("971", "501234567");
        // The bytes are written out because an HTTP client may add a Content-Length of its own.
        // exchange() reads until the connection closes, so the Connection: close line is what lets
        // it return once the answer is complete.
        const auto reply = DemoSession::exchange(demo.platform.serviceOrigin(),
            "POST /api/development/panel/notifications/9004/seen HTTP/1.1\r\n"
            "Host: 127.0.0.1\r\nx-api-key: "
                + demo.platform.apiKey() + "\r\nAuthorization: Bearer " + token + "\r\nConnection: close\r\n\r\n");
        QVERIFY2(reply.starts_with("HTTP/1.1 200"), reply.c_str());
        QVERIFY(reply.find(R"("success":true)") != std::string::npos);
        // A body that a route needs is still missing.
        const auto login = DemoSession::exchange(demo.platform.serviceOrigin(),
            "POST /api/development/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "x-api-key: "
                + demo.platform.apiKey() + "\r\nConnection: close\r\n\r\n");
        // 400 and not the 422 of a wrong password: the empty body already fails as JSON, before
        // its fields can be judged.
        QVERIFY2(login.starts_with("HTTP/1.1 400"), login.c_str());
        QVERIFY(login.find("The request body is not valid JSON.") != std::string::npos);
    }

    void everyRequestIsRecorded()
    {
        DemoSession demo;
        const auto token = demo.signIn("971", "501234567");
        QCOMPARE(demo.api("GET", "courses?offset=0&limit=10&free=1").status, 200);
        const auto received = demo.platform.received();
        // One entry for the login that signIn() sends and one for the courses request, in that
        // order. The count is checked first, as the indexing below relies on it.
        QCOMPARE(received.size(), std::size_t(2));
        QCOMPARE(received[0].path, std::string("/api/development/login"));
        QVERIFY(received[0].body.find("\"device_id\"") != std::string::npos);
        QCOMPARE(received[0].status, 200);
        QCOMPARE(received[1].target, std::string("/api/development/courses?offset=0&limit=10&free=1"));
        QCOMPARE(received[1].header("x-api-key"), demo.platform.apiKey());
        QCOMPARE(received[1].header("authorization"), std::string("Bearer null"));
        // The console names requests but never carries a body, a password or a token.
        for (const auto &line : demo.consoleLines()) {
            QVERIFY2(line.find("demo1234") == std::string::npos, line.c_str());
            QVERIFY2(line.find(token) == std::string::npos, line.c_str());
        }
        demo.platform.clearReceived();
        QVERIFY(demo.platform.received().empty());
    }

    // Tests RequestLog alone, without a platform, and with a console sink that drops its lines.
    void theRecordKeepsTheLatestRequests()
    {
        merdiva::demo::RequestLog log([](const std::string &) {});
        // The <= records one request more than the log holds. With a limit of 3 it would record 0
        // to 3 and keep 1, 2 and 3, so the oldest, /hls/0, is the one dropped.
        for (std::size_t i = 0; i <= merdiva::demo::RequestLog::kMaxRecorded; ++i)
            log.record({ "web", "GET", "/hls/" + std::to_string(i), "/hls/" + std::to_string(i), {}, {}, 200 });
        const auto received = log.received();
        QCOMPARE(received.size(), merdiva::demo::RequestLog::kMaxRecorded);
        QCOMPARE(received.front().target, std::string("/hls/1"));
        QCOMPARE(received.back().target, "/hls/" + std::to_string(merdiva::demo::RequestLog::kMaxRecorded));
    }
};

// Supplies a main() with a QCoreApplication, so the tests need no display. The moc include below
// has to stay, because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDemoEndpoints)
#include "test_demo_endpoints.moc"
