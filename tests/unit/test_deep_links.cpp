// Links handed to the program: at start, and forwarded by a second start.

#include "app_state.h"
#include "core/routes/navigator.h"
#include "platform/app_link_service.h"

#include <QDataStream>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace merdiva;

class TestDeepLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_key = QUuid::createUuid().toString(QUuid::Id128);
        m_running = std::make_unique<AppLinkService>(m_key);
        m_navigator = std::make_unique<Navigator>(m_registry,
            QList<RouteDefinition> { { QStringLiteral("/"), QStringLiteral("UserState"), {} },
                { QStringLiteral("/dektop-nav"), QStringLiteral("DHomeScreen"), {} } });
        m_navigator->replaceAllWith(QStringLiteral("/"));
        m_state = std::make_unique<AppState>(*m_running, *m_navigator);
    }

    void cleanup()
    {
        m_state.reset();
        m_navigator.reset();
        m_running.reset();
    }

    void startLinksOpenOnceTheRootSubscribes()
    {
        m_running->addLinks({ QStringLiteral("merdiva://open#/dektop-nav") });
        QCOMPARE(m_navigator->depth(), 1);
        m_state->initDeepLinks();
        QCOMPARE(m_navigator->depth(), 2);
        QCOMPARE(m_navigator->currentRouteName(), QStringLiteral("/dektop-nav"));
    }

    void forwardedLinkPushesItsRouteOnTop()
    {
        QVERIFY(m_running->listen());
        m_state->initDeepLinks();
        const AppLinkService secondStart(m_key);
        QVERIFY(secondStart.forwardToRunningInstance({ QStringLiteral("merdiva://open#/dektop-nav") }));
        QTRY_COMPARE(m_navigator->depth(), 2);
        QCOMPARE(m_navigator->currentRouteName(), QStringLiteral("/dektop-nav"));
        QCOMPARE(m_navigator->stack().first().name, QStringLiteral("/"));
    }

    void noRunningInstanceMeansThisOneRuns()
    {
        const AppLinkService nobody(QUuid::createUuid().toString(QUuid::Id128));
        QVERIFY(!nobody.forwardToRunningInstance({ QStringLiteral("merdiva://open#/") }));
    }

    void linksThatNameNoRouteChangeNothing_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("empty") << QString();
        QTest::newRow("blank") << QStringLiteral("  ");
        QTest::newRow("no fragment") << QStringLiteral("merdiva://open");
        QTest::newRow("empty fragment") << QStringLiteral("merdiva://open#");
        QTest::newRow("unknown route") << QStringLiteral("merdiva://open#/no-such-route");
    }

    void linksThatNameNoRouteChangeNothing()
    {
        QFETCH(QString, link);
        m_state->initDeepLinks();
        m_running->addLinks({ link });
        QCOMPARE(m_navigator->depth(), 1);
        QCOMPARE(m_navigator->currentRouteName(), QStringLiteral("/"));
    }

    void onlyMerdivaLinksOpenRoutes_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("depth");
        QTest::newRow("merdiva link") << QStringLiteral("merdiva://open#/dektop-nav") << 2;
        QTest::newRow("scheme in capitals") << QStringLiteral("MERDIVA://open#/dektop-nav") << 2;
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)//#/dektop-nav") << 1;
        QTest::newRow("web page") << QStringLiteral("https://elsewhere.example/#/dektop-nav") << 1;
        QTest::newRow("bare fragment") << QStringLiteral("#/dektop-nav") << 1;
    }

    void onlyMerdivaLinksOpenRoutes()
    {
        QFETCH(QString, link);
        QFETCH(int, depth);
        m_state->initDeepLinks();
        m_running->addLinks({ link });
        QCOMPARE(m_navigator->depth(), depth);
    }

    void noLinkLeadsPastARequiredUpdate_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("force-update page") << QStringLiteral("ForceUpdatePage") << false;
        QTest::newRow("force-update dialog") << QStringLiteral("ForceUpdateDialog") << true;
    }

    void noLinkLeadsPastARequiredUpdate()
    {
        QFETCH(QString, screen);
        QFETCH(bool, dialog);
        if (dialog)
            m_navigator->pushScreen(screen, RouteKind::Dialog);
        else
            m_navigator->replaceAllWithScreen(screen);
        const int depth = m_navigator->depth();
        m_state->initDeepLinks();
        m_running->addLinks({ QStringLiteral("merdiva://open#/dektop-nav") });
        QCOMPARE(m_navigator->depth(), depth);
        QCOMPARE(m_navigator->currentRoute()->screen, screen);
    }

    void socketLivesInThePrivateRuntimeFolder()
    {
        // Made 0700, as a session's runtime folder is.
        const QTemporaryDir runtime;
        const RuntimeFolder folder(runtime.path());
        AppLinkService running(m_key);
        QVERIFY(running.listen());
        const QFileInfo socket(running.serverName());
        QVERIFY2(socket.isAbsolute(), qPrintable(running.serverName()));
        QCOMPARE(socket.absolutePath(), QDir::cleanPath(runtime.path()));
        QVERIFY(socket.exists());

        QVERIFY(secondStartReaches(running));
    }

    void socketLeftByAKilledStartIsReplaced()
    {
        const QTemporaryDir runtime;
        const RuntimeFolder folder(runtime.path());
        const QByteArray path = AppLinkService::serverNameFor(m_key).toLocal8Bit();
        // A bound socket whose process is gone: the file stays, nobody answers.
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        QCOMPARE(::bind(stale, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ::close(stale);

        AppLinkService running(m_key);
        QVERIFY(!running.forwardToRunningInstance({ QStringLiteral("merdiva://open#/") }));
        QVERIFY(running.listen());
        QVERIFY(secondStartReaches(running));
    }

    void messageDeclaringTooManyLinksIsRefused()
    {
        QVERIFY(m_running->listen());
        m_state->initDeepLinks();
        // Four bytes that declare four billion links.
        QLocalSocket sender;
        sender.connectToServer(m_running->serverName());
        QVERIFY(sender.waitForConnected(5000));
        QByteArray message;
        QDataStream(&message, QIODevice::WriteOnly) << quint32(0xFFFFFFF0);
        sender.write(message);
        sender.flush();
        QTRY_COMPARE(sender.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(m_navigator->depth(), 1);

        const AppLinkService secondStart(m_key);
        QVERIFY(secondStart.forwardToRunningInstance({ QStringLiteral("merdiva://open#/dektop-nav") }));
        QTRY_COMPARE(m_navigator->depth(), 2);
    }

private:
    // True when a second start's link arrives at `running`.
    [[nodiscard]] bool secondStartReaches(AppLinkService &running) const
    {
        QSignalSpy received(&running, &AppLinkService::linkReceived);
        running.takePending();
        if (!AppLinkService(m_key).forwardToRunningInstance({ QStringLiteral("merdiva://open#/dektop-nav") }))
            return false;
        return received.wait(5000) || received.size() == 1;
    }

    // Points XDG_RUNTIME_DIR at `path` while alive.
    class RuntimeFolder
    {
    public:
        explicit RuntimeFolder(const QString &path)
            : m_previous(qgetenv("XDG_RUNTIME_DIR"))
            , m_wasSet(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        {
            qputenv("XDG_RUNTIME_DIR", path.toLocal8Bit());
        }
        ~RuntimeFolder()
        {
            if (m_wasSet)
                qputenv("XDG_RUNTIME_DIR", m_previous);
            else
                qunsetenv("XDG_RUNTIME_DIR");
        }
        RuntimeFolder(const RuntimeFolder &) = delete;
        RuntimeFolder &operator=(const RuntimeFolder &) = delete;

    private:
        QByteArray m_previous;
        bool m_wasSet;
    };

    QString m_key;
    ServiceRegistry m_registry;
    std::unique_ptr<AppLinkService> m_running;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<AppState> m_state;
};

QTEST_GUILESS_MAIN(TestDeepLinks)
#include "test_deep_links.moc"
