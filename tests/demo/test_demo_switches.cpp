// The switches (C++ API, admin endpoint, command line), starting and stopping
// on free ports, and the merdiva_demo_platform program itself.

#include "demo_session.h"
#include "platform_options.h"
#include "support/qtest_std_string.h"
#include "switches.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using merdiva::demo::DemoOptions;
using merdiva::demo::DemoPlatform;
using merdiva::test::DemoReply;
using merdiva::test::DemoSession;
using Json = nlohmann::json;

namespace {

// Sends a request to the switches endpoint: GET reads their state and POST changes it. An empty
// apiKey leaves the header out altogether, which lets a test tell a missing key from a wrong one.
DemoReply admin(DemoSession &demo, const std::string &method, const std::string &body,
    const std::string &apiKey = merdiva::demo::kDefaultApiKey)
{
    httplib::Headers headers;
    if (!apiKey.empty())
        headers.emplace("x-api-key", apiKey);
    return demo.raw(demo.platform.serviceOrigin(), method, "/admin/switches", headers, body);
}

// The four lines (origins, key, push relay) the program prints once it serves.
QStringList firstLinesOf(QProcess &program)
{
    // Returns fewer than four lines if the program exits or stays silent, so callers have to check
    // the size before they index the list.
    QStringList lines;
    // waitForReadyRead returns false when nothing arrives for ten seconds or the program has
    // ended, and either ends the loop. The limit applies to each wait, not to the sum.
    while (lines.size() < 4 && program.waitForReadyRead(10000)) {
        // One notification can bring several lines or part of one. The inner loop takes all
        // complete lines, and canReadLine leaves a partial one in the buffer for the next round.
        while (program.canReadLine())
            lines << QString::fromUtf8(program.readLine()).trimmed();
    }
    return lines;
}

} // namespace

// The tests move from the switches inside one process to the option parser, then to starting and
// stopping, and finally to the built program run as a child process.
class TestDemoSwitches : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The same request is sent twice: the first uses the switch up, and the second shows that it
    // does not stay on.
    void upgradeAnswersTheNextRequestOnly()
    {
        DemoSession demo;
        demo.platform.upgradeNextRequest();
        const auto upgraded = demo.api("GET", "courses");
        QCOMPARE(upgraded.status, 426);
        QCOMPARE(upgraded.message(), std::string("Please update the app to continue."));
        QCOMPARE(demo.api("GET", "courses").status, 200);
    }

    void minimumVersionAndReview()
    {
        DemoSession demo;
        // Both switches are set on a platform that already runs, so the replies below show that
        // they take effect without a restart.
        demo.platform.setMinAppVersion("2.0.0");
        demo.platform.setReviewing(true);
        QCOMPARE(demo.api("GET", "min-app-version").at("data.android"), Json("2.0.0"));
        QCOMPARE(demo.api("GET", "is-in-review").at("data.is_reviewing"), Json(true));
    }

    void failedEndpoints_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("unaffected");
        QTest::newRow("one endpoint") << "panel/notifications" << 500 << "panel/notifications"
                                      << "panel/webinars/purchases";
        // The pattern covers the content of any course, while the plain course list has no segment
        // for the star and must go on working.
        QTest::newRow("any course's content") << "courses/*/content" << 503 << "courses/105/content"
                                              << "courses";
        // Makes one endpoint answer 401 while the token stays good, which the second endpoint
        // proves. Expiring the tokens themselves is a different switch, covered by the admin rows.
        QTest::newRow("an ended session") << "panel/profile-setting" << 401 << "panel/profile-setting"
                                          << "panel/notifications";
        // Unlike upgradeNextRequest, a 426 set this way lasts until it is cleared, and it leaves
        // other endpoints alone.
        QTest::newRow("upgrade on one endpoint") << "courses" << 426 << "courses"
                                                 << "bundles";
    }

    void failedEndpoints()
    {
        QFETCH(QString, pattern);
        QFETCH(int, status);
        QFETCH(QString, failing);
        QFETCH(QString, unaffected);
        DemoSession demo;
        // The sign-in comes before the failure is set, so the token exists whichever endpoint the
        // row disturbs.
        const auto token = demo.signIn("971", "501234567");
        demo.platform.failEndpoint({ pattern.toStdString(), status });
        const auto failed = demo.api("GET", failing.toStdString(), {}, token);
        QCOMPARE(failed.status, status);
        QVERIFY(!failed.message().empty());
        QCOMPARE(demo.api("GET", failing.toStdString(), {}, token).status, status); // until cleared
        QCOMPARE(demo.api("GET", unaffected.toStdString(), {}, token).status, 200);
        demo.platform.clearEndpointFailures();
        // The same token and endpoint succeed again, so the failure left nothing behind once it
        // was cleared.
        QCOMPARE(demo.api("GET", failing.toStdString(), {}, token).status, 200);
    }

    void endpointPatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same") << "login"
                              << "login" << true;
        QTest::newRow("other") << "login"
                               << "logout" << false;
        // A star stands for one segment of the path, here "101", and the segments around it must
        // be equal.
        QTest::newRow("star") << "courses/*/content"
                              << "courses/101/content" << true;
        QTest::newRow("star, other tail") << "courses/*/content"
                                          << "courses/101/toggle" << false;
        QTest::newRow("star needs a segment") << "courses/*"
                                              << "courses" << false;
        // A pattern has to cover the whole endpoint. Otherwise failing the notification list would
        // also fail marking one as seen.
        QTest::newRow("prefix only") << "panel/notifications"
                                     << "panel/notifications/9004/seen" << false;
        // A slash at the end of the pattern makes no difference.
        QTest::newRow("trailing slash") << "panel/notifications/"
                                        << "panel/notifications" << true;
    }

    void endpointPatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, endpoint);
        QFETCH(bool, matches);
        QCOMPARE(merdiva::demo::endpointMatches(pattern.toStdString(), endpoint.toStdString()), matches);
    }

    void delaySlowsEveryApiReply()
    {
        DemoSession demo;
        // The delay is set before the timer starts, so the measured time covers the request alone.
        demo.platform.setDelay(std::chrono::milliseconds(300));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(demo.api("GET", "min-app-version").status, 200);
        QVERIFY(timer.elapsed() >= 300); // a lower bound: the platform cannot answer sooner
        demo.platform.setDelay(std::chrono::milliseconds(0));
    }

    // The columns after the status describe a follow-up request that makes the effect visible: its
    // endpoint, its expected status, and a dotted path in its reply with the JSON value expected
    // there.
    void adminEndpoint_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("check"); // endpoint that shows the effect, "" for none
        QTest::addColumn<int>("checkStatus");
        QTest::addColumn<QString>("checkPath");
        QTest::addColumn<QString>("checkValue"); // JSON

        QTest::newRow("raise the minimum version")
            << R"({"min_app_version":"9.9.9"})" << 200 << "min-app-version" << 200 << "data.android"
            << R"("9.9.9")";
        QTest::newRow("in review") << R"({"is_reviewing":true})" << 200 << "is-in-review" << 200 << "data.is_reviewing"
                                   << "true";
        // The follow-up request is itself the one that gets the 426, so no other API request may
        // be placed between the switch and the check.
        QTest::newRow("upgrade the next request")
            << R"({"upgrade_next_request":true})" << 200 << "courses" << 426 << "success"
            << "false";
        QTest::newRow("expire all tokens")
            << R"({"expire_tokens":true})" << 200 << "panel/profile-setting" << 401 << "message"
            << R"("Unauthenticated.")";
        QTest::newRow("fail an endpoint") << R"({"fail":{"endpoint":"panel/notifications","status":500}})" << 200
                                          << "panel/notifications" << 500 << "success"
                                          << "false";
        // Both orders are possible when one body holds the two switches. The expected 500 fixes
        // it: old failures are cleared first and the new one is set afterwards, so a single
        // request can replace all failures.
        QTest::newRow("fail and clear") << R"({"fail":{"endpoint":"courses","status":500},"clear_failures":true})"
                                        << 200 << "courses" << 500 << "success"
                                        << "false";
        QTest::newRow("a delay of 0") << R"({"delay_ms":0})" << 200 << "" << 0 << ""
                                      << "";
        // 422 stands for a body that is valid JSON but names an unknown switch or a value out of
        // bounds; 400, in the last row, for text that cannot be parsed.
        QTest::newRow("unknown switch") << R"({"explode":true})" << 422 << "" << 0 << ""
                                        << "";
        QTest::newRow("negative delay") << R"({"delay_ms":-1})" << 422 << "" << 0 << ""
                                        << "";
        QTest::newRow("success is no failure")
            << R"({"fail":{"endpoint":"courses","status":200}})" << 422 << "" << 0 << ""
            << "";
        QTest::newRow("a version that is no text") << R"({"min_app_version":2})" << 422 << "" << 0 << ""
                                                   << "";
        QTest::newRow("malformed") << R"({"delay_ms":)" << 400 << "" << 0 << ""
                                   << "";
    }

    void adminEndpoint()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, check);
        QFETCH(int, checkStatus);
        QFETCH(QString, checkPath);
        QFETCH(QString, checkValue);
        DemoSession demo;
        // The token is fetched before the switch is thrown. The row that expires all tokens
        // depends on this, since it needs one that was valid until then.
        const auto token = demo.signIn("971", "501234567");
        // The state before the change, kept to compare with after a refused request.
        const auto before = admin(demo, "GET", {}).json;

        const auto reply = admin(demo, "POST", body.toStdString());
        QCOMPARE(reply.status, status);
        if (status != 200) {
            QVERIFY(!reply.message().empty());
            QCOMPARE(admin(demo, "GET", {}).json, before); // nothing was applied
            return;
        }
        QCOMPARE(reply.at("success"), Json(true));
        if (check.isEmpty())
            return;
        const auto effect = demo.api("GET", check.toStdString(), {}, token);
        QCOMPARE(effect.status, checkStatus);
        // Values are compared as JSON, so their kinds count too: the boolean true differs from the
        // text "true".
        QCOMPARE(effect.at(checkPath.toStdString()), Json::parse(checkValue.toStdString()));
    }

    // Tries the endpoint without a key and with a wrong one. The last line reads the version
    // through the API and finds it at 1.0.0, so the refused POST changed nothing.
    void adminNeedsTheApiKey()
    {
        DemoSession demo;
        const auto refused = admin(demo, "POST", R"({"min_app_version":"9.9.9"})", "");
        QCOMPARE(refused.status, 403);
        QVERIFY(!refused.message().empty());
        QCOMPARE(admin(demo, "GET", {}, "wrong-key").status, 403);
        QCOMPARE(demo.api("GET", "min-app-version").at("data.android"), Json("1.0.0"));
    }

    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error"); // "" when the arguments are good
        QTest::newRow("none") << QStringList {} << "";
        // Gives each option a value other than its default, so that one that is parsed but not
        // stored shows up. --fail appears twice because it adds to a list.
        QTest::newRow("everything") << QStringList { "--port", "8080", "--web-port", "8081", "--api-key",
            "abcdefghijklmnopqr", "--media", "/tmp/m", "--fixtures", "/tmp/f", "--log", "/tmp/l.log",
            "--min-app-version", "2.0.0", "--upgrade-next-request", "--token-lifetime", "60", "--delay-ms", "250",
            "--fail", "panel/notifications=500", "--fail", "courses/*/content=503", "--in-review" }
                                    << "";
        // The bounds are part of the message. 70000 is a whole number but more than 65535, and it
        // gets the same text as a word would.
        QTest::newRow("port out of range")
            << QStringList { "--port", "70000" } << "--port needs a whole number from 0 to 65535, not \"70000\"";
        QTest::newRow("port not a number")
            << QStringList { "--port", "eighty" } << "--port needs a whole number from 0 to 65535, not \"eighty\"";
        QTest::newRow("missing value") << QStringList { "--api-key" } << "--api-key needs a value";
        QTest::newRow("empty key") << QStringList { "--api-key", "" } << "--api-key must not be empty";
        QTest::newRow("failure without status") << QStringList { "--fail",
            "courses" } << "--fail needs ENDPOINT=STATUS, e.g. panel/notifications=500, not \"courses\"";
        // Only the status is quoted here, not the whole argument as in the row above:
        // "courses=200" is split at the equals sign first, and then 200 is found to be outside 400
        // to 599.
        QTest::newRow("failure with a success status")
            << QStringList { "--fail", "courses=200" } << "--fail needs a whole number from 400 to 599, not \"200\"";
        QTest::newRow("delay too long") << QStringList { "--delay-ms", "600000" }
                                        << "--delay-ms needs a whole number from 0 to 60000, not \"600000\"";
        QTest::newRow("unknown") << QStringList { "--verbose" } << "unknown option \"--verbose\" (see --help)";
    }

    void options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        std::vector<std::string> args;
        for (const auto &argument : arguments)
            args.push_back(argument.toStdString());
        // Rows with an error end inside this block. QFAIL leaves the test if parsing succeeds, and
        // an exception of another type is not caught, so the type is part of what is tested.
        if (!error.isEmpty()) {
            try {
                (void)merdiva::demo::parseProgramOptions(args);
                QFAIL("the arguments were accepted");
            } catch (const std::invalid_argument &e) {
                // The entire message is compared, so a change of wording in the parser needs the
                // same change in the rows.
                QCOMPARE(QString::fromStdString(e.what()), error);
            }
            return;
        }
        const auto options = merdiva::demo::parseProgramOptions(args);
        // With an error ruled out, no arguments means the defaults. Port 0 asks the system for a
        // free port, which is what lets several platforms run side by side.
        if (arguments.isEmpty()) {
            QCOMPARE(options.platform.port, 0);
            QCOMPARE(options.platform.apiKey, std::string("merdiva-demo-key-1"));
            QCOMPARE(options.platform.apiKey.size(), std::size_t(18));
            QVERIFY(!options.logFile);
            return;
        }
        // Only the row with all the options gets this far, and the values below are the ones
        // listed there.
        const auto &p = options.platform;
        QCOMPARE(p.port, 8080);
        QCOMPARE(p.webPort, 8081);
        QCOMPARE(p.apiKey, std::string("abcdefghijklmnopqr"));
        QCOMPARE(p.mediaDir, std::filesystem::path("/tmp/m"));
        QCOMPARE(p.fixturesDir, std::filesystem::path("/tmp/f"));
        QCOMPARE(*options.logFile, std::filesystem::path("/tmp/l.log"));
        QCOMPARE(p.minAppVersion, std::string("2.0.0"));
        QVERIFY(p.upgradeNextRequest);
        QCOMPARE(p.tokenLifetime, std::optional(std::chrono::seconds(60)));
        QCOMPARE(p.delay, std::chrono::milliseconds(250));
        QCOMPARE(p.failures.size(), std::size_t(2));
        // Index 1 is the second --fail, so the order of the command line is kept. The slashes and
        // the star of the pattern come through unchanged.
        QCOMPARE(p.failures[1].endpoint, std::string("courses/*/content"));
        QCOMPARE(p.failures[1].status, 503);
        QVERIFY(p.isReviewing);
    }

    void startsAndStopsOnFreePorts()
    {
        // Two platforms run at once without being given ports, which would fail if a default port
        // were fixed.
        DemoPlatform first;
        DemoPlatform second;
        first.start();
        second.start();
        QVERIFY(first.isRunning());
        // A set keeps equal origins once, so a size of 4 proves that the two services and two web
        // sites all have addresses of their own.
        const auto origins = std::set<std::string> { first.serviceOrigin(), first.webOrigin(), second.serviceOrigin(),
            second.webOrigin() };
        QCOMPARE(origins.size(), std::size_t(4));
        for (const auto &origin : origins)
            QVERIFY(QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:[0-9]+$"))
                        .match(QString::fromStdString(origin))
                        .hasMatch());

        // Copied before the stop, because the old address is needed afterwards to show that it no
        // longer answers.
        const auto origin = first.serviceOrigin();
        // The result is true as soon as any response arrives. No key is sent and the status is not
        // looked at: only whether something listens matters here.
        QVERIFY(httplib::Client(origin).Get("/api/development/min-app-version"));
        first.stop();
        QVERIFY(!first.isRunning());
        QVERIFY(!httplib::Client(origin).Get("/api/development/min-app-version")); // nothing listens any more
        first.stop(); // a second stop does nothing

        first.start(); // and it starts again
        // The origin is asked for again, since a restart on a free port may end up on a different
        // one.
        QVERIFY(httplib::Client(first.serviceOrigin()).Get("/api/development/min-app-version"));
        // Starting a running platform is a mistake of the caller and throws logic_error, while the
        // failures of the next test come from the surroundings and throw runtime_error.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, first.start());
    }

    // The reasons are fragments of the message, because the port or the folder differs from run to
    // run.
    void startFailsWithAReason_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("reason");
        QTest::newRow("port in use") << "port"
                                     << "cannot listen on 127.0.0.1:";
        QTest::newRow("no fixtures") << "fixtures"
                                     << "cannot read the fixture file";
        QTest::newRow("broken fixture") << "broken"
                                        << "fixtures/students.json:";
        QTest::newRow("no media") << "media"
                                  << "does not exist (build the demo_media target)";
    }

    void startFailsWithAReason()
    {
        QFETCH(QString, what);
        QFETCH(QString, reason);
        QTemporaryDir temp;
        // Occupies a port for the first row. The other rows do not use it, and it does not disturb
        // them, as they take free ports.
        DemoPlatform running;
        running.start();
        DemoOptions options;
        if (what == QLatin1String("port")) {
            // Takes the text after the last colon of the origin; the first colon belongs to the
            // scheme, so searching from the front would not give a number.
            options.port = std::stoi(running.serviceOrigin().substr(running.serviceOrigin().rfind(':') + 1));
        } else if (what == QLatin1String("fixtures")) {
            options.fixturesDir = temp.path().toStdString();
        } else if (what == QLatin1String("broken")) {
            // Copies the complete default fixtures and then breaks one file, so that the error can
            // only come from that one. The copy reads options.fixturesDir, which must therefore be
            // redirected afterwards.
            for (const auto &entry : std::filesystem::directory_iterator(options.fixturesDir))
                std::filesystem::copy(
                    entry.path(), temp.filePath(QString::fromStdString(entry.path().filename())).toStdString());
            // Opening the stream empties the copied file. The temporary stream is closed at the
            // end of the statement, so the cut-off JSON is on disk before the platform reads it.
            std::ofstream(temp.filePath(QStringLiteral("students.json")).toStdString()) << R"({"students": [)";
            options.fixturesDir = temp.path().toStdString();
        } else {
            options.mediaDir = temp.filePath(QStringLiteral("missing")).toStdString();
        }
        // Constructed outside the try block: problems with ports, fixtures and media are expected
        // from start(), not from the constructor.
        DemoPlatform platform(options);
        try {
            platform.start();
            QFAIL("the platform started");
        } catch (const std::runtime_error &error) {
            QVERIFY2(QString::fromStdString(error.what()).contains(reason), error.what());
        }
        // A failed start must not leave the platform half running, for instance with one of its
        // two sites open.
        QVERIFY(!platform.isRunning());
    }

    // Runs the program as a script would: reads the origins from its output, makes a request, then
    // asks it to stop and looks at how it ended.
    void programPrintsItsOriginsAndStopsOnSignal()
    {
        QProcess program;
        // The path is a string literal supplied by the build. No port is passed, so the test does
        // not collide with another instance.
        program.start(QStringLiteral(MERDIVA_DEMO_PLATFORM_PATH),
            { QStringLiteral("--min-app-version"), QStringLiteral("3.0.0") });
        QVERIFY(program.waitForStarted());
        const QStringList lines = firstLinesOf(program);
        QCOMPARE(lines.size(), 4);
        QVERIFY(QRegularExpression(QStringLiteral("^serviceOrigin=http://127\\.0\\.0\\.1:[0-9]+$"))
                    .match(lines[0])
                    .hasMatch());
        QVERIFY(
            QRegularExpression(QStringLiteral("^webOrigin=http://127\\.0\\.0\\.1:[0-9]+$")).match(lines[1]).hasMatch());
        QCOMPARE(lines[2], QStringLiteral("apiKey=merdiva-demo-key-1"));
        // "serviceOrigin=" has 14 characters, so mid(14) leaves the bare origin. The push relay is
        // a path on the service and has no port of its own.
        QCOMPARE(lines[3], "pushRelayUrl=" + lines[0].mid(14) + "/push");

        httplib::Client client(lines[0].mid(14).toStdString());
        const auto reply = client.Get("/api/development/min-app-version", { { "x-api-key", "merdiva-demo-key-1" } });
        QVERIFY(reply);
        QCOMPARE(Json::parse(reply->body).at("data").at("android"), Json("3.0.0"));

        // On Unix terminate() sends SIGTERM. A process killed by the signal would be reported as a
        // crash, so the normal exit with code 0 below proves that the program handles it and shuts
        // down in order.
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(program.readAllStandardOutput().isEmpty()); // nothing after the four lines
        // The request log goes to standard error, which keeps standard output to the four lines
        // that other programs parse.
        QVERIFY(program.readAllStandardError().contains("[api] GET /api/development/min-app-version -> 200"));
    }

    void programLogIsReadableByItsUserAlone_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new log") << false;
        QTest::newRow("log left readable by all") << true;
    }

    void programLogIsReadableByItsUserAlone()
    {
        // The log holds the one-time codes the platform sends.
        QFETCH(bool, existing);
        const QTemporaryDir folder;
        const QString log = folder.filePath(QStringLiteral("platform.log"));
        // Prepares a log that exists with read access for everyone. Permissions given when a file
        // is created do not change one that is already there, so this row needs the program to
        // tighten them itself. The file is closed again before the program starts.
        if (existing) {
            QFile file(log);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.setPermissions(
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        QProcess program;
        program.start(QStringLiteral(MERDIVA_DEMO_PLATFORM_PATH), { QStringLiteral("--log"), log });
        QVERIFY(program.waitForStarted());
        // Waiting for the four lines makes sure that the program is serving, and not still
        // starting, when it is told to stop.
        const QStringList lines = firstLinesOf(program);
        QCOMPARE(lines.size(), 4);
        program.terminate();
        QVERIFY(program.waitForFinished(10000));

        // Proves that the program wrote to this very file; the prepared log starts out empty.
        QVERIFY(QFile(log).size() > 0);
        // Keeps only the read and write bits of group and others and expects none of them. A file
        // with mode 0644 would leave two, ReadGroup and ReadOther, and fail. The owner's bits are
        // not examined.
        QCOMPARE(QFile::permissions(log)
                & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
            QFileDevice::Permissions());
    }

    // Bad arguments end the program by itself with exit code 2. The complaint goes to standard
    // error and standard output stays empty, so a script that waits for the origins does not take
    // the error for one.
    void programRefusesBadArguments()
    {
        QProcess program;
        program.start(QStringLiteral(MERDIVA_DEMO_PLATFORM_PATH), { QStringLiteral("--port"), QStringLiteral("x") });
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 2);
        QVERIFY(program.readAllStandardOutput().isEmpty());
        QVERIFY(program.readAllStandardError().contains("--port needs a whole number"));
    }
};

QTEST_GUILESS_MAIN(TestDemoSwitches)
#include "test_demo_switches.moc"
