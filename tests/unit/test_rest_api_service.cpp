// The REST client against the fake platform: headers, URLs, bodies, replies,
// retries and the exchange log.

#include "core/network/my_http_overrides.h"
#include "core/network/rest_api_service.h"
#include "core/services/hive_services.h"
#include "core/services/localization.h"
#include "di/service_registry.h"
#include "features/push/push_relay_client.h"
#include "features/session/shared_remote_datasources.h"
#include "startup/startup.h"
#include "support/backend_fixture.h"
#include "support/fake_platform.h"
#include "support/gzip.h"
#include "support/log_capture.h"
#include "support/qtest_std_string.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;
using namespace std::chrono_literals;

namespace {

// The waits before attempts 2 to 4, in ms: 200 * 2^n after n attempts, times
// the fixture's random factor 1.25.
const QString kRetryWaits = QStringLiteral("500 1000 2000");

// One string for the whole sequence lets a single comparison check both the number of waits and
// their lengths, and a failure prints all of them. No waits give an empty string, which the tests
// use for "not tried again".
QString millisecondsOf(const std::vector<std::chrono::milliseconds> &waits)
{
    // Three waits of 500, 1000 and 2000 ms become "500 1000 2000", the form of kRetryWaits.
    QStringList texts;
    for (const auto wait : waits)
        texts.append(QString::number(wait.count()));
    return texts.join(QLatin1Char(' '));
}

using Reply = FakePlatform::Reply;
using Json = nlohmann::ordered_json;

// The Arabic title takes two bytes a letter in UTF-8, so comparing the reply with this text also
// checks that the inflated bytes are decoded properly. Sent as it is under a gzip label, the same
// JSON serves as the body that is not gzip.
const QByteArray kCompressedJson = R"({"data":{"title":"الكيمياء","items":[1,2,3]}})";

// The names are matched with their exact spelling, so a header sent in another case would count as
// missing.
const std::vector<std::string> kHeaderNames { "Content-Type", "Accept", "Authorization", "locale", "x-api-key",
    "platform", "app-version" };

// Our seven headers as received, in the order received.
std::vector<FakePlatform::Header> standardHeaders(const FakePlatform::Request &request)
{
    // Headers that the network library adds by itself are passed over. A header sent twice is kept
    // twice, so it shows up as a wrong count in the caller's size check.
    std::vector<FakePlatform::Header> ours;
    for (const auto &header : request.headers)
        if (std::find(kHeaderNames.begin(), kHeaderNames.end(), header.name) != kHeaderNames.end())
            ours.push_back(header);
    return ours;
}

// Runs the request to its end and hands back how it failed, for tests that care only about the
// kind. The task is taken by value because running it uses it up. Exceptions of another type pass
// through to the caller.
RequestError::Kind failureKindOf(QCoro::Task<RestResponse> task)
{
    try {
        runTask(std::move(task));
    } catch (const RequestError &error) {
        return error.kind();
    }
    // QVERIFY returns without a value and so cannot be used in a function that returns one. An
    // unexpected reply therefore ends the whole test program here, not just the one test.
    qFatal("the request was expected to fail");
}

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM").
qint64 processStatusKiB(const QByteArray &field)
{
    // This file exists on Linux only, so the test that measures memory needs that platform.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/status");
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The colon keeps a field from matching a longer name that begins the same way. For
        // "VmRSS:   1234 kB" the rest is trimmed to "1234 kB", and the part before the space gives
        // 1234.
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').front().toLongLong();
    }
    qFatal("/proc/self/status has no %s", field.constData());
}

// Makes the peak resident size (VmHWM) start again from the current one.
void resetPeakResidentSize()
{
    // The write is buffered and flushed when the file object is destroyed, so the peak has been
    // reset by the time this function returns, not right after the write.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        qFatal("cannot reset the peak resident size through /proc/self/clear_refs");
}

// Sends `count` GET requests at once; how many were answered.
QCoro::Task<int> answeredOf(int count)
{
    // A QCoro task starts running when it is called, not when it is awaited. All the requests are
    // therefore under way before the first co_await below, and awaiting them one after another
    // does not put them in a queue.
    std::vector<QCoro::Task<RestResponse>> sent;
    for (int i = 0; i < count; ++i)
        sent.push_back(RestApiService::get(QStringLiteral("courses")));
    int answered = 0;
    for (auto &request : sent) {
        // A failed request is simply not counted, and the loop goes on to await the rest. Without
        // this, the first failure would leave the function with the other requests still running.
        try {
            answered += (co_await std::move(request)).statusCode == 200 ? 1 : 0;
        } catch (const RequestError &) {
        }
    }
    co_return answered;
}

} // namespace

// Each test scripts replies on the fake platform, sends real requests through RestApiService over
// loopback, then looks at what the platform received and which retry waits the backend fixture
// recorded. A slot ending in _data supplies the rows for the slot of the same name.
class TestRestApiService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Has to run before the first request of the process, because the client keeps the version it
    // reads then. The build number after the plus sign is there to be cut off: the header tests
    // expect "2.3.4".
    void initTestCase()
    {
        // The host sets this from its version resource.
        QCoreApplication::setApplicationVersion(QStringLiteral("2.3.4+77"));
    }

    // Runs before every test and again before every data row, so scripted replies, recorded
    // requests and recorded waits start empty each time.
    void init()
    {
        // The platform comes first because the backend is built with its origin, which is known
        // only once the platform exists.
        m_platform = std::make_unique<FakePlatform>();
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_platform->origin()));
    }

    // Goes in the reverse order of init(), so the backend that points at the platform is gone
    // before the platform is.
    void cleanup()
    {
        m_backend.reset();
        m_platform.reset();
    }

    void sendsTheSevenHeadersInOrder()
    {
        // Both values differ from what a new fixture has: without a token the header reads "Bearer
        // null", and the locale is "ar". Headers built from defaults would therefore fail here.
        m_backend->hive().setToken(QStringLiteral("7|sessionToken"));
        m_backend->localization().setLocale(QStringLiteral("en"));
        m_platform->scriptApi("GET", "panel/profile-setting", Reply {});

        const RestResponse reply = runTask(RestApiService::get(QStringLiteral("panel/profile-setting")));

        QCOMPARE(reply.statusCode, 200);
        const auto received = m_platform->apiRequests("GET", "panel/profile-setting");
        QCOMPARE(received.size(), size_t(1));
        // A GET announces plain "application/json", whereas requests with a body add the charset,
        // as bodiesAreUtf8Json() checks.
        const std::vector<std::pair<std::string, std::string>> expected {
            { "Content-Type", "application/json" },
            { "Accept", "application/json" },
            { "Authorization", "Bearer 7|sessionToken" },
            { "locale", "en" },
            { "x-api-key", BackendFixture::kApiKey.toStdString() },
            { "platform", "windows" },
            { "app-version", "2.3.4" },
        };
        const auto sent = standardHeaders(received.front());
        // Comparing the sizes first keeps the loop below within both lists, since it indexes
        // `sent` by the length of `expected`.
        QCOMPARE(sent.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(sent[i].name, expected[i].first);
            QCOMPARE(sent[i].value, expected[i].second);
        }
    }

    void withoutTokenTheBearerIsNull()
    {
        // The new fixture holds no token. The header is still sent, with the word "null" in the
        // token's place, and is not left out.
        m_platform->scriptApi("GET", "courses", Reply {});
        (void)runTask(RestApiService::get(QStringLiteral("courses")));
        QCOMPARE(m_platform->apiRequests("GET", "courses").front().header("Authorization"), std::string("Bearer null"));
    }

    void tokenIsTakenWhenTheRequestStarts()
    {
        m_backend->hive().setToken(QStringLiteral("old|token"));
        m_platform->scriptApi("POST", "logout", Reply { .delay = 50ms });
        // Calling post() already runs it up to its first suspension, and the token must be read by
        // then. Were it read later, removeToken() on the next line would turn the header into
        // "Bearer null".
        auto request = RestApiService::post(QStringLiteral("logout"));
        m_backend->hive().removeToken();
        (void)runTask(std::move(request));
        QCOMPARE(
            m_platform->apiRequests("POST", "logout").front().header("Authorization"), std::string("Bearer old|token"));
    }

    void appVersionIsReadOncePerProcess()
    {
        // By now the client may have read the version for an earlier test. The result is the same,
        // because initTestCase() set this same value before any of them.
        m_platform->scriptApi("GET", "courses", Reply {});
        (void)runTask(RestApiService::get(QStringLiteral("courses")));
        QCoreApplication::setApplicationVersion(QStringLiteral("9.9.9+1"));
        (void)runTask(RestApiService::get(QStringLiteral("courses")));
        // Put back before the comparisons, since a failing QCOMPARE leaves the function at once
        // and the later tests would otherwise run with the wrong version.
        QCoreApplication::setApplicationVersion(QStringLiteral("2.3.4+77"));

        const auto received = m_platform->apiRequests("GET", "courses");
        QCOMPARE(received.size(), size_t(2));
        QCOMPARE(received[0].header("app-version"), std::string("2.3.4"));
        QCOMPARE(received[1].header("app-version"), std::string("2.3.4"));
    }

    // The first two rows hold the same pairs in opposite orders, so a client that sorted its
    // parameters would fail one of them.
    void queryKeepsOrderInFormEncoding_data()
    {
        QTest::addColumn<QueryParameters>("parameters");
        QTest::addColumn<QString>("query");
        QTest::newRow("offset then limit") << QueryParameters { { QStringLiteral("offset"), QStringLiteral("0") },
            { QStringLiteral("limit"), QStringLiteral("10") } }
                                           << QStringLiteral("offset=0&limit=10");
        QTest::newRow("limit then offset") << QueryParameters { { QStringLiteral("limit"), QStringLiteral("10") },
            { QStringLiteral("offset"), QStringLiteral("0") } }
                                           << QStringLiteral("limit=10&offset=0");
        // In form encoding a space becomes "+", so a real plus sign has to become %2B to stay
        // distinct. "&", "=" and "/" are escaped as well, the Arabic letter U+0639 becomes its two
        // UTF-8 bytes %D8%B9, and "~" stays as it is.
        QTest::newRow("reserved, space and Arabic")
            << QueryParameters { { QStringLiteral("q"), QString::fromUtf8("a b&c=d+e/\u0639~") } }
            << QStringLiteral("q=a+b%26c%3Dd%2Be%2F%D8%B9~");
        QTest::newRow("none") << QueryParameters {} << QString();
    }

    void queryKeepsOrderInFormEncoding()
    {
        QFETCH(QueryParameters, parameters);
        QFETCH(QString, query);
        // The reply is scripted for the bare path. The platform records the query apart from it,
        // still encoded, so the comparison sees the text as it was sent.
        m_platform->scriptApi("GET", "courses", Reply {});
        (void)runTask(RestApiService::get(QStringLiteral("courses"), parameters));
        QCOMPARE(QString::fromStdString(m_platform->apiRequests("GET", "courses").front().query), query);
    }

    void bodiesAreUtf8Json_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("withBody");
        QTest::addColumn<QByteArray>("sent");
        // A POST without a body does not send an empty one: it sends the four bytes of the JSON
        // value null.
        QTest::newRow("POST without a body") << QStringLiteral("POST") << false << QByteArray("null");
        QTest::newRow("POST with a body")
            << QStringLiteral("POST") << true << QByteArray("{\"name\":\"\xd8\xb3\xd8\xa7\xd8\xb1\xd8\xa9\",\"n\":5}");
        QTest::newRow("PUT with a body") << QStringLiteral("PUT") << true
                                         << QByteArray("{\"name\":\"\xd8\xb3\xd8\xa7\xd8\xb1\xd8\xa9\",\"n\":5}");
    }

    void bodiesAreUtf8Json()
    {
        QFETCH(QString, method);
        QFETCH(bool, withBody);
        QFETCH(QByteArray, sent);
        // An ordered JSON object keeps "name" before "n". The ordinary nlohmann type sorts its
        // keys, would put "n" first and would fail the comparison byte for byte.
        const Json body = { { "name", "\xd8\xb3\xd8\xa7\xd8\xb1\xd8\xa9" }, { "n", 5 } };
        m_platform->scriptApi(method.toStdString(), "panel/users/fcm", Reply {});
        // put() is tested with a body only, so `withBody` decides nothing but which form of post()
        // is called.
        if (method == QLatin1String("PUT"))
            (void)runTask(RestApiService::put(QStringLiteral("panel/users/fcm"), body));
        else if (withBody)
            (void)runTask(RestApiService::post(QStringLiteral("panel/users/fcm"), body));
        else
            (void)runTask(RestApiService::post(QStringLiteral("panel/users/fcm")));

        const auto received = m_platform->apiRequests(method.toStdString(), "panel/users/fcm");
        QCOMPARE(received.size(), size_t(1));
        QCOMPARE(QByteArray::fromStdString(received.front().body), sent);
        QCOMPARE(received.front().header("Content-Type"), std::string("application/json; charset=utf-8"));
    }

    void replyBodyIsDecodedByItsCharset_data()
    {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The two bytes C3 A9 are one letter, "é", in UTF-8 but two characters, "Ã©", in Latin-1,
        // so the length of the text alone shows which decoding was used.
        const QByteArray utf8 = QByteArray("\"\xc3\xa9\"");
        QTest::newRow("UTF-8 named") << QStringLiteral("application/json; charset=utf-8") << utf8
                                     << QString::fromUtf8("\"\u00e9\"");
        // The charset's name may be quoted and in capitals and must still be recognised.
        QTest::newRow("quoted UTF-8") << QStringLiteral("application/json; charset=\"UTF-8\"") << utf8
                                      << QString::fromUtf8("\"\u00e9\"");
        // Without a charset the body is read as Latin-1 even though the type is JSON, and the same
        // goes for a charset name that is not known.
        QTest::newRow("no charset: Latin-1")
            << QStringLiteral("application/json") << utf8 << QString::fromUtf8("\"\u00c3\u00a9\"");
        QTest::newRow("unknown charset: Latin-1")
            << QStringLiteral("application/json; charset=x-nonsense") << utf8 << QString::fromUtf8("\"\u00c3\u00a9\"");
    }

    void replyBodyIsDecodedByItsCharset()
    {
        QFETCH(QString, contentType);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        m_platform->scriptApi(
            "GET", "courses", Reply { .body = bytes.toStdString(), .contentType = contentType.toStdString() });
        QCOMPARE(runTask(RestApiService::get(QStringLiteral("courses"))).body, text);
    }

    void statusIsAReplyAfterOneAttempt()
    {
        // A 500 comes back as an ordinary reply with its body and is not thrown as a RequestError.
        // Retries are for requests that got no reply, so one request and no waits are expected.
        m_platform->scriptApi("GET", "courses", Reply { .status = 500, .body = R"({"message":"down"})" });
        const RestResponse reply = runTask(RestApiService::get(QStringLiteral("courses")));
        QCOMPARE(reply.statusCode, 500);
        QCOMPARE(reply.body, QStringLiteral(R"({"message":"down"})"));
        QCOMPARE(m_platform->apiRequests("GET", "courses").size(), size_t(1));
        QVERIFY(m_backend->waits().empty());
    }

    void replySizeIsCapped_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("chunked"); // no length announced: the cap meets the bytes as they come
        // "json": compressed by the server as it does JSON; "plain": sent as
        // it is; "gzip": compressed here, so that the cap meets the inflated
        // size while the length announced is the compressed one.
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("accepted");
        // 8 MB: far above any reply of the platform.
        constexpr qint64 cap = qint64 { 8 } * 1024 * 1024;
        constexpr qint64 megabyte = qint64 { 1024 } * 1024;
        const QString json = QStringLiteral("json");
        QTest::newRow("under the cap") << megabyte << false << json << true;
        QTest::newRow("6 MB, under the cap") << 6 * megabyte << false << json << true;
        QTest::newRow("6 MB in chunks") << 6 * megabyte << true << json << true;
        // The cap is 8,388,608 bytes, so this row sends 8,388,609, the smallest size that must be
        // refused.
        QTest::newRow("past the cap") << cap + 1 << false << json << false;
        QTest::newRow("10 MB") << 10 * megabyte << false << json << false;
        QTest::newRow("10 MB in chunks") << 10 * megabyte << true << json << false;
        // The cap itself is the largest reply taken.
        for (const QString &form : { QStringLiteral("plain"), QStringLiteral("gzip") }) {
            // Two forms, two ways of sending and three offsets make twelve rows around the limit.
            // An offset of -1 or 0 is accepted and +1 refused, which catches a comparison that is
            // off by one.
            for (const bool chunked : { false, true }) {
                for (const qint64 offset : { qint64 { -1 }, qint64 { 0 }, qint64 { 1 } }) {
                    QTest::addRow("%s%s, the cap %s", qPrintable(form), chunked ? " in chunks" : "",
                        offset < 0       ? "less a byte"
                            : offset > 0 ? "and a byte"
                                         : "exactly")
                        << cap + offset << chunked << form << (offset <= 0);
                }
            }
        }
    }

    void replySizeIsCapped()
    {
        QFETCH(qint64, size);
        QFETCH(bool, chunked);
        QFETCH(QString, form);
        QFETCH(bool, accepted);
        // Megabytes of exchange log help nobody here.
        QLoggingCategory::setFilterRules(QStringLiteral("merdiva.log.info=false"));
        // A failing QCOMPARE returns early, so the filter is lifted by a guard. Otherwise the
        // tests that read the log could find it silenced.
        const auto logsBack = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        // Spaces take one byte each in UTF-8 and in Latin-1, so the length of the decoded text can
        // be compared directly with `size`.
        Reply sent { .body = std::string(std::size_t(size), ' '), .chunked = chunked };
        // The charset parameter is what makes this form "plain": the platform does not compress a
        // type that carries one.
        if (form == QLatin1String("plain"))
            sent.contentType = "application/json; charset=utf-8";
        if (form == QLatin1String("gzip")) {
            // A run of spaces shrinks to a tiny part of its size, so the announced length is far
            // below the cap. Only a client that counts bytes as they are inflated can refuse this
            // reply.
            sent.body = gzip(QByteArray::fromStdString(sent.body)).toStdString();
            sent.contentEncoding = "gzip";
        }
        m_platform->scriptApi("GET", "courses", sent);
        // One of the two is set by the call below: the reply if it succeeds, the error if the
        // request fails.
        std::optional<RestResponse> reply;
        std::optional<RequestError> error;
        try {
            reply = runTask(RestApiService::get(QStringLiteral("courses")));
        } catch (const RequestError &failure) {
            error = failure;
        }
        // This check must come first. Once it has passed, the branches below may use `reply` or
        // `error` without testing that it holds a value.
        QCOMPARE(reply.has_value(), accepted);
        if (accepted) {
            QCOMPARE(qint64(reply->body.size()), size);
        } else {
            // A clear failure, and one that is not worth repeating.
            QCOMPARE(error->kind(), RequestError::Kind::Other);
            QVERIFY2(QString::fromStdString(error->what()).contains(QStringLiteral("larger than 8 MB")), error->what());
        }
        // Asking again would bring the same oversized body, so a refusal must follow a single
        // request, with no waits.
        QCOMPARE(m_platform->apiRequests("GET", "courses").size(), size_t(1));
        QVERIFY(m_backend->waits().empty());
    }

    void anEndlessBodyIsRefusedWhileItArrives()
    {
        // A parameter after the type keeps the fake from compressing it: the
        // bytes arrive as fast as loopback carries them.
        m_platform->scriptApi("GET", "courses",
            Reply { .body = std::string(std::size_t { 64 } * 1024, ' '),
                .contentType = "application/json; charset=utf-8",
                .endless = true });
        // Taken before the request, so that memory the process already used is not counted against
        // it.
        const qint64 residentBefore = processStatusKiB("VmRSS");
        resetPeakResidentSize();
        std::vector<RequestError> failures;
        try {
            (void)runTask(RestApiService::get(QStringLiteral("courses")));
        } catch (const RequestError &error) {
            failures.push_back(error);
        }
        // Peak minus starting size catches memory that was used for a moment and given back, which
        // a second reading of the current size would miss.
        const qint64 grown = processStatusKiB("VmHWM") - residentBefore;
        QCOMPARE(failures.size(), std::size_t(1));
        const RequestError &failure = failures.front();
        QVERIFY2(QString::fromUtf8(failure.what()).contains(QStringLiteral("larger than 8 MB")), failure.what());
        QCOMPARE(failure.kind(), RequestError::Kind::Other);
        QCOMPARE(m_platform->apiRequests("GET", "courses").size(), size_t(1));
        QVERIFY(m_backend->waits().empty());
        // The cap's 8 MB and a read buffer, not what the socket could deliver meanwhile.
        constexpr qint64 allowedKiB = 40 * 1024;
        QVERIFY2(grown <= allowedKiB,
            qPrintable(QStringLiteral("the peak resident size grew by %1 MiB").arg(double(grown) / 1024, 0, 'f', 1)));
    }

    // The last row breaks off before any byte of the body. Its status and headers alone must not
    // pass for a reply with an empty body.
    void aBodyCutShortIsNoReply_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("sent");
        constexpr qint64 mebibyte = qint64 { 1024 } * 1024;
        QTest::newRow("1 KiB of 2 KiB") << qint64 { 2048 } << qint64 { 1024 };
        QTest::newRow("4 MiB of 6 MiB") << 6 * mebibyte << 4 * mebibyte;
        QTest::newRow("nothing of 1 MiB") << mebibyte << qint64 { 0 };
    }

    void aBodyCutShortIsNoReply()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, sent);
        QLoggingCategory::setFilterRules(QStringLiteral("merdiva.log.info=false"));
        const auto logsBack = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        m_platform->scriptApi(
            "GET", "courses", Reply { .body = std::string(std::size_t(size), ' '), .cutAfter = std::size_t(sent) });
        // Stays empty when the request fails, which is the outcome wanted here. If a reply does
        // come back, the message below tells how much of the body was taken for a whole one.
        std::optional<RestResponse> reply;
        try {
            reply = runTask(RestApiService::get(QStringLiteral("courses")));
        } catch (const RequestError &error) {
            // A broken connection (or, where the server keeps it open, a
            // time-out), tried again like any other.
            QVERIFY(error.isRetryable());
        }
        QVERIFY2(!reply,
            qPrintable(QStringLiteral("status %1 with %2 of %3 bytes")
                           .arg(reply ? reply->statusCode : 0)
                           .arg(reply ? reply->body.size() : 0)
                           .arg(size)));
        // Three waits mean four attempts, so the cut was treated as a lost connection each time
        // and the error came out only after the last attempt.
        QCOMPARE(millisecondsOf(m_backend->waits()), kRetryWaits);
    }

    // Bodies are asked for as gzip and inflated by the client: a whole one
    // reads as sent, a compressed stream that breaks off is a broken
    // connection (tried again), and one that is not gzip, or compressed in a
    // way not asked for, a clear failure not worth repeating.
    void aCompressedBodyIsReadOrRefused_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("waits");

        const QByteArray packed = gzip(kCompressedJson);
        QTest::newRow("gzip") << QByteArray("gzip") << packed << false << QString() << QString();
        QTest::newRow("gzip in chunks") << QByteArray("gzip") << packed << true << QString() << QString();
        // Half of a gzip stream lacks its final block and checksum, so the inflater still expects
        // more when the body ends. That counts as a broken connection and brings the full set of
        // waits.
        QTest::newRow("gzip in chunks, broken off")
            << QByteArray("gzip") << packed.left(packed.size() / 2) << true
            << QStringLiteral("ended inside its compressed body") << kRetryWaits;
        QTest::newRow("not gzip") << QByteArray("gzip") << kCompressedJson << false
                                  << QStringLiteral("is not valid gzip") << QString();
        // The body is plain JSON and only the header says "br". The refusal therefore has to come
        // from the header, not from an attempt to inflate the body.
        QTest::newRow("not asked for") << QByteArray("br") << kCompressedJson << false
                                       << QStringLiteral("came compressed as br, which was not asked for") << QString();
    }

    void aCompressedBodyIsReadOrRefused()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, body);
        QFETCH(bool, chunked);
        QFETCH(QString, failure);
        QFETCH(QString, waits);
        m_platform->scriptApi("GET", "courses",
            Reply { .body = body.toStdString(), .chunked = chunked, .contentEncoding = encoding.toStdString() });
        // An empty `failure` marks the rows that must succeed. A reply in any other row is
        // reported by the first check inside the block.
        try {
            const RestResponse reply = runTask(RestApiService::get(QStringLiteral("courses")));
            QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("a reply instead of: ") + failure));
            QCOMPARE(reply.body, QString::fromUtf8(kCompressedJson));
        } catch (const RequestError &error) {
            // Every string contains the empty string, so the search alone would pass for an error
            // in a row that should have succeeded. The second condition rules that out.
            QVERIFY2(QString::fromStdString(error.what()).contains(failure) && !failure.isEmpty(), error.what());
        }
        // The header has to name gzip alone, because a server may answer with any encoding it is
        // offered and the client refuses the others.
        QCOMPARE(m_platform->apiRequests("GET", "courses").front().header("Accept-Encoding"), std::string("gzip"));
        QCOMPARE(millisecondsOf(m_backend->waits()), waits);
    }

    void slowReplyIsRequestedAgainUpToFourTimes()
    {
        // Far below the scripted 3 s, so every attempt runs into its deadline.
        m_backend->setAttemptTimeout(200ms);
        m_platform->scriptApi("POST", "login", Reply { .delay = 3s });

        QCOMPARE(failureKindOf(RestApiService::post(QStringLiteral("login"), Json { { "mobile", "5" } })),
            RequestError::Kind::Timeout);

        const auto received = m_platform->apiRequests("POST", "login");
        // A POST is repeated like any other request, and each repeat must carry the same body, not
        // an empty or half-read one.
        QCOMPARE(received.size(), size_t(4));
        for (const auto &request : received)
            QCOMPARE(request.body, std::string(R"({"mobile":"5"})"));
        QCOMPARE(millisecondsOf(m_backend->waits()), kRetryWaits);
    }

    void seventhRequestsDeadlineStartsWhenItIsSent()
    {
        // Six requests run at once; the seventh waits 1 s for a connection,
        // then needs 1 s more: past the deadline, had it run from the start.
        m_backend->setAttemptTimeout(1800ms);
        m_platform->scriptApi("GET", "courses", Reply { .body = R"({"ok":true})", .delay = 1s });
        // The seventh reply arrives about 2 s after the start. With a deadline of 1.8 s counted
        // from the call it would time out and be sent again, so exactly seven requests and no
        // waits show that the clock started at sending.
        QCOMPARE(runTask(answeredOf(7)), 7);
        QCOMPARE(m_platform->apiRequests("GET", "courses").size(), size_t(7));
        QVERIFY(m_backend->waits().empty());
    }

    void replyAfterItsTimeoutIsIgnored()
    {
        m_backend->setAttemptTimeout(200ms);
        // The first attempt is given up after 200 ms, long before its reply is due at 1.5 s, and
        // the second is answered at once. The body tells which of the two replies was returned.
        m_platform->scriptApi("GET", "courses",
            { Reply { .body = R"({"attempt":1})", .delay = 1500ms }, Reply { .body = R"({"attempt":2})" } });
        QCOMPARE(runTask(RestApiService::get(QStringLiteral("courses"))).body, QStringLiteral(R"({"attempt":2})"));
    }

    void droppedConnectionIsRetried()
    {
        // The access manager itself resends a request whose connection closed
        // before any reply, at most twice; three drops outlast that.
        const Reply drop { .drop = true };
        m_platform->scriptApi("GET", "courses", { drop, drop, drop, Reply { .body = R"({"ok":true})" } });
        QCOMPARE(runTask(RestApiService::get(QStringLiteral("courses"))).body, QStringLiteral(R"({"ok":true})"));
        QCOMPARE(m_platform->apiRequests("GET", "courses").size(), size_t(4));
        // It is checked only that the client waited at all, since some of the four requests are
        // resends by the access manager, which the client does not count as attempts.
        QVERIFY(!m_backend->waits().empty());
    }

    void connectionFailuresEndAfterFourAttempts()
    {
        m_platform->scriptApi("GET", "courses", Reply { .drop = true });
        QCOMPARE(failureKindOf(RestApiService::get(QStringLiteral("courses"))), RequestError::Kind::Connection);
        // The waits are compared and not the number of requests received, because the access
        // manager's own resends add to that number.
        QCOMPARE(millisecondsOf(m_backend->waits()), kRetryWaits);
    }

    void refusedConnectionIsRetried()
    {
        // Nothing listens on the fake platform's port once it is gone.
        const QString origin = QString::fromStdString(m_platform->origin());
        // The origin was copied above because the platform takes its own with it. The new backend
        // then points at a port where connections are refused, and cleanup() copes with the
        // platform being gone.
        m_backend.reset();
        m_platform.reset();
        m_backend = std::make_unique<BackendFixture>(origin);
        QCOMPARE(failureKindOf(RestApiService::get(QStringLiteral("courses"))), RequestError::Kind::Connection);
        QCOMPARE(millisecondsOf(m_backend->waits()), kRetryWaits);
    }

    void untrustedCertificateFailsAtOnce()
    {
        // The backend from init() points at the plain platform, so it goes before that platform is
        // replaced, and a new one is built for the TLS origin.
        m_backend.reset();
        m_platform = std::make_unique<FakePlatform>(FakePlatform::Transport::SelfSignedTls);
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_platform->origin()));
        m_platform->scriptApi("GET", "courses", Reply {});
        // Ordinary replies are scripted for both paths, so a client that accepted the certificate
        // would get an answer and the test would notice.
        m_platform->scriptApi("GET", "panel/profile-setting", Reply {});

        QCOMPARE(failureKindOf(RestApiService::get(QStringLiteral("courses"))), RequestError::Kind::Other);
        QVERIFY(m_backend->waits().empty());
        // The handshake fails before any HTTP is written, so the platform must not have seen a
        // request, nor the token and key in its headers.
        QVERIFY(m_platform->requests().empty());

        // What the student is told names the certificate (here in English).
        m_backend->localization().setLocale(QStringLiteral("en"));
        // The data source turns the thrown error into a failure with a message for the user, so
        // this part checks the wording and not the kind.
        SharedRemoteDatasources source(m_backend->connectivity());
        const FailureOr<UserModel> result = runTask(source.getUserDataDesktop());
        QVERIFY(result.isFailure());
        QVERIFY2(result.failure().message.contains(QStringLiteral("certificate"), Qt::CaseInsensitive),
            qPrintable(result.failure().message));
        QVERIFY(m_backend->waits().empty());
        QVERIFY(m_platform->requests().empty());
    }

    // Each wait is 200 ms times 2^n times the random factor: n=1 with 0.75 gives 400 * 0.75 = 300
    // ms, and n=3 with 1.25 gives 1600 * 1.25 = 2000 ms.
    void backoffGrowsAndIsCapped_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("r");
        QTest::addColumn<int>("milliseconds");
        QTest::newRow("n=1 low") << 1 << 0.75 << 300;
        QTest::newRow("n=1 high") << 1 << 1.25 << 500;
        QTest::newRow("n=2 low") << 2 << 0.75 << 600;
        QTest::newRow("n=2 high") << 2 << 1.25 << 1000;
        QTest::newRow("n=3 low") << 3 << 0.75 << 1200;
        QTest::newRow("n=3 high") << 3 << 1.25 << 2000;
        // 200 * 2^8 * 1.25 would be 64,000 ms. The result is exactly 30,000, so the cap applies
        // after the random factor; the other way round it would be 37,500.
        QTest::newRow("capped") << 8 << 1.25 << 30000;
    }

    void backoffGrowsAndIsCapped()
    {
        QFETCH(int, n);
        QFETCH(double, r);
        QFETCH(int, milliseconds);
        QCOMPARE(RetryPolicy {}.delayBeforeAttempt(n, r), std::chrono::milliseconds(milliseconds));
    }

    void randomFactorStaysInItsRange()
    {
        // The draws are random, so many are taken to make a value outside the range likely to
        // show. Both ends of the range are allowed.
        for (int i = 0; i < 1000; ++i) {
            const double r = RetryPolicy::uniformFactor();
            QVERIFY(r >= 0.75 && r <= 1.25);
        }
    }

    void exchangeLogMasksCredentials_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("secrets");
        QTest::addColumn<QStringList>("kept");

        // These two go out in the headers of every request, so each row looks for them besides the
        // secrets in its own bodies.
        const QStringList always { QStringLiteral("7|storedSECRET"), BackendFixture::kApiKey };
        // The reply's token is searched for without its "12|" prefix, so a log that hid only the
        // beginning would still fail. The phone number and the names have to stay readable.
        QTest::newRow("sign-in")
            << QStringLiteral("login")
            << QByteArray(R"({"country_code":"971","mobile":"501234567","password":"hunter22","device_id":"m1"})")
            << QByteArray(R"({"success":true,"data":{"token":"12|replySECRET","user":{"id":5,"full_name":"Sara"}}})")
            << (QStringList(always) << QStringLiteral("hunter22") << QStringLiteral("replySECRET"))
            << QStringList { QStringLiteral("501234567"), QStringLiteral("Sara"), QStringLiteral("country_code") };
        QTest::newRow("one-time code") << QStringLiteral("validate-user")
                                       << QByteArray(R"({"mobile":"501234567","code":"48213"})")
                                       << QByteArray(R"({"success":true,"message":"valid"})")
                                       << (QStringList(always) << QStringLiteral("48213"))
                                       << QStringList { QStringLiteral("501234567"), QStringLiteral("valid") };
        // The password and its confirmation have the same value, so one search covers both fields:
        // masking just one of them would leave the text in the log.
        QTest::newRow("password reset")
            << QStringLiteral("reset-password-mobile")
            << QByteArray(
                   R"({"mobile":"501234567","code":"48213","password":"n3wPass!","password_confirmation":"n3wPass!"})")
            << QByteArray(R"({"success":true})")
            << (QStringList(always) << QStringLiteral("48213") << QStringLiteral("n3wPass!"))
            << QStringList { QStringLiteral("501234567") };
    }

    void exchangeLogMasksCredentials()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, secrets);
        QFETCH(QStringList, kept);
        m_backend->hive().setToken(QStringLiteral("7|storedSECRET"));
        m_platform->scriptApi("POST", path.toStdString(), Reply { .body = reply.toStdString() });

        // Created before the request, so that the entry is captured from its first line.
        const LogCapture log;
        (void)runTask(RestApiService::post(path, Json::parse(body.toStdString())));

        const QString text = log.text();
        // The whole text is searched, so a secret is found wherever it appears: in the headers,
        // the request body or the reply body.
        for (const QString &secret : secrets)
            QVERIFY2(!text.contains(secret), qPrintable(secret + QStringLiteral(" in ") + text));
        // The entry is compared in pieces because the caller's name and the masked values between
        // them are not fixed here. The locale is "ar" since this test sets no other.
        const QStringList entry { QStringLiteral("New Http Request \n    caller ["),
            QStringLiteral("\n    POST Request => \U0001F4E4\n     URL: ") + RestApiService::baseUrl() + path,
            QStringLiteral("\n     Headers: {\"Content-Type\":\"application/json; charset=utf-8\""),
            QStringLiteral("\"locale\":\"ar\""), QStringLiteral("\"app-version\":\"2.3.4\""),
            QStringLiteral("\n     Response Code: 200\n     Response Body: ") };
        // Without this loop an empty log would pass, since it contains no secrets either.
        for (const QString &part : entry + kept)
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" missing from ") + text));
    }

    void requestsInFlightEndWhenTheModuleStops()
    {
        // Slow replies, as when the window closes right after the start.
        m_platform->scriptApi("GET", "courses", Reply { .body = "{}", .delay = std::chrono::milliseconds(3000) });
        int ended = 0;
        for (int i = 0; i < 3; ++i)
            startCountingTheEnd(QStringLiteral("courses"), &ended);
        // Waits until the platform has received all three, so that the shutdown meets requests
        // that are really under way and not some still to be sent.
        QTRY_COMPARE(m_platform->apiRequests("GET", "courses").size(), std::size_t(3));
        QCOMPARE(RestApiService::pendingRequests(), 3);

        // No event loop runs after this: every request ends inside it.
        shutdownModule();
        // Compared without waiting: a request that needed another turn of the event loop to end
        // would not be counted yet.
        QCOMPARE(ended, 3);
        QCOMPARE(RestApiService::pendingRequests(), 0);
    }

    // The push relay's requests too: its registration under way and the token
    // asked for meanwhile, which waits on that registration.
    void relayRequestsInFlightEndWhenTheModuleStops()
    {
        // It listens but never reads or answers, so connections succeed and the relay's request
        // stays open until the shutdown.
        QTcpServer silentRelay;
        QVERIFY(silentRelay.listen(QHostAddress::LocalHost));
        auto &relay = registry().put(std::make_unique<PushRelayClient>(
            QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silentRelay.serverPort())),
            registry().find<MyHttpOverrides>().createHttpClient()));
        // Both callbacks share ownership of the counter, so it is still there if one of them runs
        // after this function has returned.
        const auto ended = std::make_shared<int>(0);
        // The order matters: this call starts the registration, and newToken() then finds it under
        // way and waits on it. The test needs both kinds of waiting.
        QCoro::connect(relay.subscriptionId(), QCoreApplication::instance(), [ended] { ++*ended; });
        QCoro::connect(relay.newToken(), QCoreApplication::instance(), [ended] { ++*ended; });
        // Once the connection has arrived, the registration is in flight and can no longer end
        // before the shutdown.
        QTRY_VERIFY(silentRelay.hasPendingConnections());

        shutdownModule();
        QCOMPARE(*ended, 2);
    }

    // A reply destroyed before it finished (its access manager deleted first)
    // never says so; the requests waiting on such replies still end, and the
    // six request slots they held serve the next requests.
    void requestsWhoseReplyIsDestroyedStillEnd()
    {
        m_platform->scriptApi("GET", "courses", Reply { .body = "{}", .delay = std::chrono::milliseconds(3000) });
        m_platform->scriptApi("GET", "profile", Reply { .body = R"({"ok":true})" });
        int ended = 0;
        // Six is the number of requests that run at once, so these take every slot and none is
        // left for a seventh.
        constexpr int kRequests = 6;
        for (int i = 0; i < kRequests; ++i)
            startCountingTheEnd(QStringLiteral("courses"), &ended);
        QTRY_COMPARE(m_platform->apiRequests("GET", "courses").size(), std::size_t(kRequests));

        // Despite its name, the call has to return the manager the client already uses: the
        // replies to be deleted are looked up among its children.
        QNetworkAccessManager &manager = merdiva::registry().find<MyHttpOverrides>().createHttpClient();
        // Deleted outright, the replies never emit finished(), so the client has to notice their
        // destruction by other means.
        qDeleteAll(manager.findChildren<QNetworkReply *>());
        QTRY_COMPARE(ended, kRequests);
        QCOMPARE(RestApiService::pendingRequests(), 0);
        // Had the six slots not been given back, this request would wait for one and never be
        // sent.
        QCOMPARE(runTask(RestApiService::get(QStringLiteral("profile"))).statusCode, 200);
    }

private:
    // Starts a GET of `path` that adds one to `ended` when it ends, whichever way.
    static void startCountingTheEnd(QString path, int *ended)
    {
        // The path and the counter are passed as arguments because a coroutine keeps copies of its
        // parameters in its own frame. Captures would live in the lambda object, which is gone
        // when this function returns while the request is still running.
        const auto request = [](QString requested, int *counter) -> QCoro::Task<> {
            try {
                (void)co_await RestApiService::get(requested);
            } catch (const RequestError &) {
            }
            // Placed after the try block, so a reply and a RequestError both count once. The
            // counter has to outlive the request, since only its address is kept.
            ++*counter;
        };
        // The counting happens inside the coroutine, so the callback has nothing left to do.
        QCoro::connect(request(std::move(path), ended), QCoreApplication::instance(), [] {});
    }

    // Declared before the backend and so destroyed after it, the same order that cleanup() keeps.
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<BackendFixture> m_backend;
};

// Gives the tests a QCoreApplication, whose event loop the network code needs, without requiring a
// display.
QTEST_GUILESS_MAIN(TestRestApiService)
#include "test_rest_api_service.moc"
