// Links handed to the program: at start, and forwarded by a second start.

#include "app_state.h"
#include "core/routes/navigator.h"
#include "platform/app_link_service.h"
#include "support/child_process.h"

#include <QDataStream>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace merdiva;
using namespace merdiva::test;

namespace {

// One start of the program in a child process: the instance key, its link
// and the number of starts come from the parent, and it claims the instance
// when the parent writes a line, so that the starts meet there. The running
// one prints every link it got, its own included, once the others' arrived.
void oneStart()
{
    // Blocks until the parent writes its line. The service is built only afterwards, so the time
    // this process took to start does not spread the claims apart.
    std::string go;
    std::getline(std::cin, go);
    AppLinkService links(qEnvironmentVariable("MERDIVA_TEST_INSTANCE_KEY"));
    // Every start sends exactly one link, so the number of starts is also the number of links the
    // running one waits for.
    const qsizetype starts = qEnvironmentVariableIntValue("MERDIVA_TEST_STARTS");
    const QStringList own { qEnvironmentVariable("MERDIVA_TEST_LINK") };
    // Each outcome prints one fixed line, which the parent compares as a whole; a change of
    // wording here has to be made there too.
    switch (links.startOrHandOver(own)) {
    case AppLinkService::Start::HandedOver:
        std::printf("handed over\n");
        break;
    case AppLinkService::Start::Alone:
        std::printf("alone\n");
        break;
    case AppLinkService::Start::Running: {
        links.addLinks(own); // as the start-up does
        // Takes the own link and those that arrived before this point. The connection on the next
        // line collects the later ones, and no event is handled between the two, so none falls
        // into a gap.
        QStringList received = links.takePending();
        QObject::connect(&links, &AppLinkService::linkReceived, [&received](const QString &link) { received << link; });
        (void)QTest::qWaitFor([&] { return received.size() >= starts; }, 10'000);
        // The others arrive in no fixed order; sorting gives the parent one text to compare with.
        received.sort();
        std::printf("running with %s\n", qPrintable(received.join(QLatin1Char(' '))));
        break;
    }
    }
    // _Exit does not flush the C streams, so without this the parent could read an empty output.
    std::fflush(stdout);
    // Ends the process without running destructors or static clean-up.
    std::_Exit(0);
}

// The parent passes this name to startChildCase to choose what the child runs.
const ChildCases kChildCases { { QStringLiteral("oneStart"), oneStart } };

} // namespace

class TestDeepLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A fresh key for each row keeps the tests from reaching each other's instance or one that
        // is really running.
        m_key = QUuid::createUuid().toString(QUuid::Id128);
        m_running = std::make_unique<AppLinkService>(m_key);
        // Only these two routes exist, so every other name in a link is an unknown route.
        m_navigator = std::make_unique<Navigator>(m_registry,
            QList<RouteDefinition> { { QStringLiteral("/"), QStringLiteral("UserState"), {} },
                { QStringLiteral("/dektop-nav"), QStringLiteral("DHomeScreen"), {} } });
        // Every test starts at depth 1 on the root; a link that opens a route shows as depth 2.
        m_navigator->replaceAllWith(QStringLiteral("/"));
        m_state = std::make_unique<AppState>(*m_running, *m_navigator);
    }

    // Reverse order of creation: the state refers to the navigator and the link service and has to
    // go before both.
    void cleanup()
    {
        m_state.reset();
        m_navigator.reset();
        m_running.reset();
    }

    void startLinksOpenOnceTheRootSubscribes()
    {
        // Added before anyone subscribes, the link has to wait: the depth stays 1 until
        // initDeepLinks picks it up.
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
        // The link arrives through the event loop, so the depth is polled rather than read once.
        QTRY_COMPARE(m_navigator->depth(), 2);
        QCOMPARE(m_navigator->currentRouteName(), QStringLiteral("/dektop-nav"));
        // The root is still at the bottom, which shows that the route was pushed and did not
        // replace the stack.
        QCOMPARE(m_navigator->stack().first().name, QStringLiteral("/"));
    }

    void noRunningInstanceMeansThisOneRuns()
    {
        // Nobody listens under a new random key. The false result is what tells a start that it
        // has to run itself.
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
        // All five links carry the same existing route in the fragment, so only the scheme can
        // make the difference; it is matched without regard to case.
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
        // The two forms leave different stacks: the page replaces everything, the dialog lies on
        // top of the root. The depth is therefore read afterwards and compared with itself.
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
        // The socket's place is derived from XDG_RUNTIME_DIR, so this comes before the service.
        // Being declared after the temporary folder, it also restores the variable before that
        // folder is deleted.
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
        // The same name the service will listen on, so the stale file lies exactly in its way.
        const QByteArray path = AppLinkService::serverNameFor(m_key).toLocal8Bit();
        // A bound socket whose process is gone: the file stays, nobody answers.
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // The structure was zeroed and one byte is held back, so the path stays terminated.
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        QCOMPARE(::bind(stale, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ::close(stale);

        AppLinkService running(m_key);
        // Nobody answers on the stale file, so the hand-over must report failure instead of taking
        // the file's existence for a running instance.
        QVERIFY(!running.forwardToRunningInstance({ QStringLiteral("merdiva://open#/") }));
        // Binding to an existing path fails on its own, so listen() has to clear the dead file
        // first.
        QVERIFY(running.listen());
        QVERIFY(secondStartReaches(running));
    }

    void aSecondListenLeavesTheRunningInstanceAlone()
    {
        const QTemporaryDir runtime;
        const RuntimeFolder folder(runtime.path());
        AppLinkService running(m_key);
        QVERIFY(running.listen());
        // A start that missed the running one must not take its socket away.
        AppLinkService late(m_key);
        QVERIFY(!late.listen());
        QVERIFY(secondStartReaches(running));
    }

    void startsAtTheSameMomentMakeOneInstance_data()
    {
        QTest::addColumn<int>("starts");
        QTest::newRow("two starts") << 2;
        QTest::newRow("four starts") << 4;
    }

    void startsAtTheSameMomentMakeOneInstance()
    {
        QFETCH(int, starts);
        const QTemporaryDir runtime;
        // The race depends on timing and a single round may miss it. Each round uses a new key and
        // so begins without an instance.
        for (int round = 0; round < 5; ++round) {
            QProcessEnvironment environment;
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
            environment.insert(QStringLiteral("MERDIVA_TEST_INSTANCE_KEY"), QUuid::createUuid().toString(QUuid::Id128));
            environment.insert(QStringLiteral("MERDIVA_TEST_STARTS"), QString::number(starts));
            std::vector<std::unique_ptr<QProcess>> children;
            QStringList sent;
            for (int start = 0; start < starts; ++start) {
                sent << QStringLiteral("merdiva://open#/link-%1").arg(start);
                // The one environment object is reused, with the link overwritten before each
                // child is started.
                environment.insert(QStringLiteral("MERDIVA_TEST_LINK"), sent.last());
                children.push_back(startChildCase(QStringLiteral("oneStart"), environment));
            }
            // All children must be up before the first gets its line; releasing them one by one as
            // they start would let the first finish claiming before the others exist.
            for (auto &child : children)
                QVERIFY(child->waitForStarted());
            for (auto &child : children) {
                child->write("go\n");
                QVERIFY(child->waitForBytesWritten());
            }
            QStringList outcomes;
            for (auto &child : children) {
                // The running child gives up waiting for links after 10 seconds, well inside this
                // limit, so a lost link shows as a wrong output rather than as a timeout here.
                QVERIFY(child->waitForFinished(30'000));
                QCOMPARE(child->exitCode(), 0);
                outcomes << QString::fromUtf8(child->readAllStandardOutput()).trimmed();
            }
            // One runs and has every link; the others handed theirs over.
            sent.sort();
            const QString running = QStringLiteral("running with ") + sent.join(QLatin1Char(' '));
            const QByteArray seen = outcomes.join(QStringLiteral(" | ")).toUtf8();
            // The text must match completely, so a running start that lacks a link is not counted.
            // With four starts, one such line and three hand-overs are needed; an "alone" breaks
            // the count.
            QVERIFY2(outcomes.count(running) == 1, seen.constData());
            QVERIFY2(outcomes.count(QStringLiteral("handed over")) == starts - 1, seen.constData());
        }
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
        // Writes the count 0xFFFFFFF0 and no link after it, so a receiver that trusted the number
        // would reserve room for 4294967280 entries or wait for data that never comes.
        QDataStream(&message, QIODevice::WriteOnly) << quint32(0xFFFFFFF0);
        sender.write(message);
        sender.flush();
        // The test never closes the connection itself, so this state means the receiving side
        // ended it.
        QTRY_COMPARE(sender.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(m_navigator->depth(), 1);

        // A proper link afterwards still gets through: refusing one sender must not stop the
        // service from listening.
        const AppLinkService secondStart(m_key);
        QVERIFY(secondStart.forwardToRunningInstance({ QStringLiteral("merdiva://open#/dektop-nav") }));
        QTRY_COMPARE(m_navigator->depth(), 2);
    }

private:
    // True when a second start's link arrives at `running`.
    [[nodiscard]] bool secondStartReaches(AppLinkService &running) const
    {
        // Set up before the link is sent, so that a signal emitted during the hand-over is
        // recorded as well.
        QSignalSpy received(&running, &AppLinkService::linkReceived);
        // Clears links that were already queued; from here on only the signal counts.
        running.takePending();
        if (!AppLinkService(m_key).forwardToRunningInstance({ QStringLiteral("merdiva://open#/dektop-nav") }))
            return false;
        // wait() only sees signals emitted while it waits. If the link came in during the
        // hand-over, it times out after 5 seconds and the recorded count still gives the right
        // answer.
        return received.wait(5000) || received.size() == 1;
    }

    // Points XDG_RUNTIME_DIR at `path` while alive.
    class RuntimeFolder
    {
    public:
        // Keeps both the old value and whether there was one, because qgetenv returns an empty
        // array for an unset variable and for an empty one alike.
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
        // A copy would restore the variable a second time, at the end of its own life.
        RuntimeFolder(const RuntimeFolder &) = delete;
        RuntimeFolder &operator=(const RuntimeFolder &) = delete;

    private:
        QByteArray m_previous;
        bool m_wasSet;
    };

    QString m_key;
    // The navigator is built on this registry, which is declared earlier and so outlives it.
    ServiceRegistry m_registry;
    std::unique_ptr<AppLinkService> m_running;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<AppState> m_state;
};

// Hands the child cases to the program's main, so that the processes started by
// startsAtTheSameMomentMakeOneInstance run oneStart instead of the tests.
MERDIVA_TEST_MAIN_WITH_CHILD_CASES(TestDeepLinks, QCoreApplication, kChildCases)
#include "test_deep_links.moc"
