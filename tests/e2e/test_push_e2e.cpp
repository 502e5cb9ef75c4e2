// A push message from the demo platform's relay to a signed-in student, all
// the way to the desktop's notification service: the device registers at
// start, the relay reaches it through the student, and the notification
// server on a private session bus receives the Notify call. The relay stream
// dropped and restored still delivers the next message, once; a hundred
// messages in one second are each shown once, in order.

#include "config/settings.h"
#include "core/network/rest_api_service.h"
#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "demo_platform.h"
#include "di/notification_click_hook.h"
#include "di/service_registry.h"
#include "di/session_start_hooks.h"
#include "features/auth/d_auth_controller.h"
#include "features/push/notification_service.h"
#include "features/push/push_handlers.h"
#include "features/push/push_messaging.h"
#include "features/push/push_relay_client.h"
#include "features/session/current_user_controller.h"
#include "push_relay.h"
#include "startup/desktop_router.h"
#include "support/backend_fixture.h"
#include "support/private_session_bus.h"
#include "support/quiet_demo.h"
#include "support/run_task.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QtTest>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <thread>

using namespace merdiva;
using namespace merdiva::test;

namespace {

// The desktop's notification server as far as the client uses it.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call
    {
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };
    std::vector<Call> calls;
    QStringList capabilities { QStringLiteral("body"), QStringLiteral("body-markup") };
    // Where the signals go out from: the connection that serves this object.
    std::function<QDBusConnection()> connection;

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }

    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
        const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        calls.push_back({ summary, body, actions, hints, timeout });
        return uint(calls.size());
    }

public:
    // What the desktop sends when the student clicks a notification or it closes.
    void emitAction(uint id, const QString &action) { emitSignal(QStringLiteral("ActionInvoked"), { id, action }); }
    void emitClosed(uint id) { emitSignal(QStringLiteral("NotificationClosed"), { id, 2U }); }

    [[nodiscard]] int count(const QString &summary) const
    {
        return int(
            std::count_if(calls.begin(), calls.end(), [&](const Call &call) { return call.summary == summary; }));
    }

private:
    void emitSignal(const QString &name, const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"), name);
        message.setArguments(arguments);
        if (!connection().send(message))
            qFatal("the fake notification server could not send %s", qPrintable(name));
    }
};

// A body as a hostile sender would write it.
const char *const kMarkedUpBody
    = R"(<a href="https://other.test">Open</a> <img src="file:///etc/hostname"/> <u>now</u> & later)";
const char *const kMarkedUpBodyEscaped
    = R"(&lt;a href="https://other.test"&gt;Open&lt;/a&gt; )"
      R"(&lt;img src="file:///etc/hostname"/&gt; &lt;u&gt;now&lt;/u&gt; &amp; later)";

nlohmann::ordered_json notification(const std::string &title, const std::string &body)
{
    return { { "notification", { { "title", title }, { "body", body } } }, { "data", { { "course_id", "104" } } } };
}

} // namespace

class TestPushE2e : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_bus.start(), "dbus-daemon did not start");
        QVERIFY(m_bus.serve(QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"), &m_server));
        m_server.connection = [this] { return m_bus.servedConnection(0); };

        m_platform = std::make_unique<demo::DemoPlatform>(quietDemoOptions());
        m_platform->start();
    }

    void cleanupTestCase()
    {
        m_backend.reset();
        m_platform.reset();
    }

    // A student who signs in (no session to resume at start) gets messages
    // from then on: the start-up's registration went out without a session,
    // the one after the sign-in carries its token. Runs first: it makes the
    // session that the other cases use.
    void aFreshSignInRegistersTheDeviceAndMessagesArrive()
    {
        QVERIFY(!m_backend);
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_platform->serviceOrigin()));
        registry().find<Settings>().pushRelayUrl = QString::fromStdString(m_platform->pushRelayUrl());
        // What start-up does, nobody signed in.
        QVERIFY(runTask(PushMessaging::initializeApp({})) != nullptr);
        installPushHandlers();
        registry().put(std::make_unique<SessionStartHooks>(
                           SessionStartHooks { [] { NotificationService::_instance().notificationInitializer(); } }),
            { .permanent = true });
        NotificationService::_instance().notificationInitializer();
        QTRY_VERIFY_WITH_TIMEOUT(registrations() >= 1, 10000);
        QCOMPARE(registered(), false); // no session yet: the platform refuses it

        Navigator &navigator
            = registry().put(std::make_unique<Navigator>(registry(), DesktopRouter::routes()), { .permanent = true });
        navigator.replaceAllWith(QStringLiteral("/dektop-login"));
        runTask(registry().find<DAuthController>().login(QStringLiteral("501234567"), QStringLiteral("demo1234")));
        QCOMPARE(navigator.currentRouteName(), QStringLiteral("/dektop-nav"));
        QTRY_VERIFY_WITH_TIMEOUT(registered(), 10000);
        m_student = *registry().find<CurrentUserController>().desktopUser()->id;

        QTRY_VERIFY_WITH_TIMEOUT(registry().find<PushRelayClient>().isStreamOpen(), 10000);
        QCOMPARE(m_platform->pushRelay().sendToStudent(m_student, notification("Welcome", "First lesson today")), 1U);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.count(QStringLiteral("Welcome")), 1, 10000);
    }

    void messageToTheStudentReachesTheDesktopOnce()
    {
        openStream();
        const std::int64_t student = m_student;
        auto &relay = registry().find<PushRelayClient>();

        QCOMPARE(m_platform->pushRelay().sendToStudent(student, notification("Live class", "Starts at 5")), 1U);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.count(QStringLiteral("Live class")), 1, 10000);
        const auto &shown = m_server.calls.back();
        QCOMPARE(shown.body, QStringLiteral("Starts at 5"));
        QCOMPARE(shown.actions, (QStringList { QStringLiteral("default"), QStringLiteral("Open notification") }));
        QCOMPARE(shown.hints.value(QStringLiteral("x-merdiva-channel")).toString(),
            QStringLiteral("high_importance_channel"));
        QCOMPARE(shown.hints.value(QStringLiteral("x-merdiva-payload")).toString(),
            QStringLiteral(R"({"course_id":"104"})"));
        QCOMPARE(shown.timeout, -1);

        // The stream drops; a message sent meanwhile arrives after the
        // reconnection, and only once. (Every event so far was a notification.)
        const std::string lastSeen = std::to_string(m_server.calls.size());
        m_platform->pushRelay().dropStreams();
        QTRY_VERIFY(!relay.isStreamOpen());
        QCOMPARE(m_platform->pushRelay().sendToStudent(student, notification("Homework", "Page 12")), 1U);
        QTRY_VERIFY_WITH_TIMEOUT(relay.isStreamOpen(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.count(QStringLiteral("Homework")), 1, 10000);
        QTest::qWait(500);
        QCOMPARE(m_server.count(QStringLiteral("Homework")), 1);
        QCOMPARE(m_server.count(QStringLiteral("Live class")), 1);
        // The reconnection said where the stream had stopped.
        const auto requests = m_platform->received();
        QVERIFY(std::any_of(requests.begin(), requests.end(), [&lastSeen](const demo::ReceivedRequest &request) {
            return request.path == "/push/events" && request.header("Last-Event-ID") == lastSeen;
        }));
    }

    void aHundredMessagesInOneSecondEachShownOnce()
    {
        openStream();
        auto &relay = registry().find<PushRelayClient>();
        const std::size_t before = m_server.calls.size();
        constexpr int kMessages = 100;
        // Sent from another thread over one second, while this one runs the client.
        std::thread sender([this] {
            for (int index = 0; index < kMessages; ++index) {
                m_platform->pushRelay().sendToStudent(
                    m_student, notification("Burst " + std::to_string(index), "Message " + std::to_string(index)));
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        // The client keeps answering meanwhile: a request of the session completes.
        const RestResponse profile = runTask(RestApiService::get(QStringLiteral("panel/profile-setting")));
        sender.join();
        QCOMPARE(profile.statusCode, 200);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.calls.size(), before + kMessages, 20000);

        // The stream drops after the burst: the reconnection replays none of it.
        m_platform->pushRelay().dropStreams();
        QTRY_VERIFY(!relay.isStreamOpen());
        QTRY_VERIFY_WITH_TIMEOUT(relay.isStreamOpen(), 10000);
        QTest::qWait(500);
        QCOMPARE(m_server.calls.size(), before + kMessages);
        for (int index = 0; index < kMessages; ++index) {
            const QString title = QStringLiteral("Burst %1").arg(index);
            QCOMPARE(m_server.count(title), 1);
        }
        // In the order sent.
        for (int index = 0; index < kMessages; ++index)
            QCOMPARE(m_server.calls[before + std::size_t(index)].body, QStringLiteral("Message %1").arg(index));
    }

    // A click on the shown notification (its "default" action) runs the click
    // hook once; another program's notification, or another action, nothing.
    void aClickOnTheNotificationRunsTheClickHook()
    {
        openStream();
        int clicks = 0;
        registry().put(std::make_unique<NotificationClickHook>(NotificationClickHook { [&clicks] { ++clicks; } }),
            { .permanent = true });
        const auto hookGone = qScopeGuard([] { registry().remove<NotificationClickHook>(); });
        QCOMPARE(m_platform->pushRelay().sendToStudent(m_student, notification("Click me", "Now")), 1U);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.count(QStringLiteral("Click me")), 1, 10000);
        const uint shown = uint(m_server.calls.size()); // the fake server's id of it

        m_server.emitAction(shown + 100, QStringLiteral("default")); // not ours
        m_server.emitAction(shown, QStringLiteral("snooze"));
        m_server.emitAction(shown, QStringLiteral("default"));
        QTRY_COMPARE(clicks, 1);
        QTest::qWait(200);
        QCOMPARE(clicks, 1);

        // Closed, it is forgotten: a late action on its id does nothing.
        m_server.emitClosed(shown);
        m_server.emitAction(shown, QStringLiteral("default"));
        QTest::qWait(300);
        QCOMPARE(clicks, 1);
    }

    // A message's body is text: a server that reads markup gets it escaped,
    // so no tag becomes a hidden link or a picture loaded from a file.
    void markupInABodyReachesTheDesktopAsText_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("shown");
        const QString body = QString::fromUtf8(kMarkedUpBody);
        QTest::newRow("a server that reads markup")
            << QStringList { QStringLiteral("body"), QStringLiteral("body-markup"), QStringLiteral("body-hyperlinks") }
            << QString::fromUtf8(kMarkedUpBodyEscaped);
        QTest::newRow("a server that shows text as it is") << QStringList { QStringLiteral("body") } << body;
    }

    void markupInABodyReachesTheDesktopAsText()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, shown);
        openStream();
        m_server.capabilities = capabilities;
        const auto capabilitiesBack = qScopeGuard([this] {
            m_server.capabilities = QStringList { QStringLiteral("body"), QStringLiteral("body-markup") };
        });
        const QString title = QStringLiteral("Markup %1").arg(QTest::currentDataTag());
        QCOMPARE(
            m_platform->pushRelay().sendToStudent(m_student, notification(title.toStdString(), kMarkedUpBody)), 1U);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.count(title), 1, 10000);
        const auto shownCall = std::find_if(m_server.calls.begin(), m_server.calls.end(),
            [&](const FakeNotificationServer::Call &call) { return call.summary == title; });
        QCOMPARE(shownCall->body, shown);
    }

private:
    // A signed-in student whose device registered and whose relay stream is
    // open, as start-up leaves it; made once for the test case.
    void openStream()
    {
        if (m_backend)
            return;
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_platform->serviceOrigin()));
        registry().find<Settings>().pushRelayUrl = QString::fromStdString(m_platform->pushRelayUrl());
        m_student = signIn();

        // What start-up does: the project, the handlers, the initialiser.
        QVERIFY(runTask(PushMessaging::initializeApp({})) != nullptr);
        installPushHandlers();
        NotificationService::_instance().notificationInitializer();
        QTRY_VERIFY_WITH_TIMEOUT(registered(), 10000);
        QTRY_VERIFY(registry().find<PushRelayClient>().isStreamOpen());
    }

    // Signs the demo student in as an earlier run would have, and returns its id.
    std::int64_t signIn()
    {
        httplib::Client client(m_platform->serviceOrigin());
        const auto reply
            = client.Post("/api/development/login", httplib::Headers { { "x-api-key", m_platform->apiKey() } },
                R"({"username":"501234567","password":"demo1234","country_code":"971"})", "application/json");
        if (!reply || reply->status != 200)
            qFatal("the demo student could not sign in");
        const auto body = nlohmann::json::parse(reply->body);
        registry().find<HiveServices>().setToken(
            QString::fromStdString(body.at("data").at("token").get<std::string>()));
        return body.at("data").at("user").at("id").get<std::int64_t>();
    }

    // Device registrations the platform has answered, whatever it said.
    int registrations() const
    {
        const auto requests = m_platform->received();
        return int(std::count_if(requests.begin(), requests.end(), [](const demo::ReceivedRequest &request) {
            return request.method == "PUT" && request.path == "/api/development/panel/users/fcm";
        }));
    }

    bool registered() const
    {
        const auto requests = m_platform->received();
        return std::any_of(requests.begin(), requests.end(), [](const demo::ReceivedRequest &request) {
            return request.method == "PUT" && request.path == "/api/development/panel/users/fcm"
                && request.status == 200;
        });
    }

    PrivateSessionBus m_bus;
    FakeNotificationServer m_server;
    std::unique_ptr<demo::DemoPlatform> m_platform;
    std::unique_ptr<BackendFixture> m_backend;
    std::int64_t m_student = 0;
};

QTEST_GUILESS_MAIN(TestPushE2e)
#include "test_push_e2e.moc"
