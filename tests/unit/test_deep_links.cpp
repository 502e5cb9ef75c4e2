// Links handed to the program: at start, and forwarded by a second start.

#include "core/routes/navigator.h"
#include "platform/app_link_service.h"
#include "platform/link_message.h"
#include "startup/app_state.h"
#include "support/child_process.h"
#include "support/log_capture.h"

#include <QDataStream>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
    // Blocks until the parent's line arrives. The parent writes it only after every child has
    // started, which brings the claims close together.
    std::string go;
    std::getline(std::cin, go);
    AppLinkService links(qEnvironmentVariable("MERDIVA_TEST_INSTANCE_KEY"));
    const qsizetype starts = qEnvironmentVariableIntValue("MERDIVA_TEST_STARTS");
    const QStringList own { qEnvironmentVariable("MERDIVA_TEST_LINK") };
    switch (links.startOrHandOver(own)) {
    case AppLinkService::Start::HandedOver:
        std::printf("handed over\n");
        break;
    case AppLinkService::Start::Alone:
        std::printf("alone\n");
        break;
    case AppLinkService::Start::Running: {
        links.addLinks(own); // as the start-up does
        // Takes the links held so far, the child's own among them. Later ones come through the
        // signal and are added to the same list, so its size can be compared with the number of
        // starts.
        QStringList received = links.takePending();
        QObject::connect(&links, &AppLinkService::linkReceived, [&received](const QString &link) { received << link; });
        (void)QTest::qWaitFor([&] { return received.size() >= starts; }, 10'000);
        // Links arrive in no fixed order, so the list is sorted here and the parent sorts its own
        // list the same way before comparing the text.
        received.sort();
        std::printf("running with %s\n", qPrintable(received.join(QLatin1Char(' '))));
        break;
    }
    }
    // _Exit runs no destructors and does not flush stdio, so without this flush the printed
    // outcome could be lost before the parent reads it.
    std::fflush(stdout);
    std::_Exit(0);
}

// The parent names a case by this string when it calls startChildCase, so the two spellings must
// stay the same.
const ChildCases kChildCases { { QStringLiteral("oneStart"), oneStart } };

const QString kForwardedLink = QStringLiteral("merdiva://open#/dektop-nav");

// A message as QDataStream writes it, from its parts.
QByteArray streamed(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    write(stream);
    return bytes;
}

// A text's bytes in the message: its byte count, then UTF-16.
QByteArray textOf(const QString &text)
{
    // For the 26 characters of kForwardedLink this gives 56 bytes: 4 for the count and 52 for the
    // text.
    return streamed([&text](QDataStream &stream) { stream << text; });
}

} // namespace

// Most tests play both sides in one process: m_running is the instance that listens, and a second
// AppLinkService with the same key, or a bare QLocalSocket, is the later start. Links that reach
// m_running go through m_state to m_navigator, where the depth of the stack shows whether a route
// was opened. Only the test of simultaneous starts uses real child processes.
class TestDeepLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A fresh key for each test gives it a socket name of its own, so neither an earlier test
        // nor another run of the program can answer in its place.
        m_key = QUuid::createUuid().toString(QUuid::Id128);
        m_running = std::make_unique<AppLinkService>(m_key);
        m_navigator = std::make_unique<Navigator>(m_registry,
            QList<RouteDefinition> { { QStringLiteral("/"), QStringLiteral("UserState"), {} },
                { QStringLiteral("/dektop-nav"), QStringLiteral("DHomeScreen"), {} } });
        // Puts the root alone on the stack. The depth of 1 is the starting point for the tests: 2
        // means that a link opened its route, 1 that it did not.
        m_navigator->replaceAllWith(QStringLiteral("/"));
        m_state = std::make_unique<AppState>(*m_running, *m_navigator);
    }

    // Undoes init in reverse, because the AppState was built on references to the service and the
    // navigator and must go before them.
    void cleanup()
    {
        m_state.reset();
        m_navigator.reset();
        m_running.reset();
    }

    // A link added before initDeepLinks is held and leaves the depth at 1. The call to
    // initDeepLinks then delivers it, with no event loop needed in between.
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
        // The link travels through a socket that this same thread reads, so it arrives only while
        // QTRY_COMPARE lets events run. A plain QCOMPARE would look too early.
        QTRY_COMPARE(m_navigator->depth(), 2);
        QCOMPARE(m_navigator->currentRouteName(), QStringLiteral("/dektop-nav"));
        QCOMPARE(m_navigator->stack().first().name, QStringLiteral("/"));
    }

    // The key was made just now, so nobody listens under its name. The false result is what tells
    // a start that it has to run itself.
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
        // addLinks acts within the call once initDeepLinks has subscribed, so the checks can
        // follow directly without waiting for events.
        m_running->addLinks({ link });
        QCOMPARE(m_navigator->depth(), 1);
        QCOMPARE(m_navigator->currentRouteName(), QStringLiteral("/"));
    }

    // A depth of 2 means the link opened its route and 1 that it was ignored. Every row carries
    // the fragment of a known route, so only what stands before the fragment decides, and the case
    // of the scheme's letters does not matter.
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
        // The dialog is pushed on top of the root while the page replaces the whole stack, so the
        // depth is noted here instead of being assumed to be the same for both.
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
        // Must be set before the service is made, since the folder of the socket follows from it.
        // It also has to last until secondStartReaches is done, because the second service works
        // out the same name from the same environment.
        const EnvironmentVariable folder("XDG_RUNTIME_DIR", runtime.path());
        AppLinkService running(m_key);
        QVERIFY(running.listen());
        const QFileInfo socket(running.serverName());
        QVERIFY2(socket.isAbsolute(), qPrintable(running.serverName()));
        QCOMPARE(socket.absolutePath(), QDir::cleanPath(runtime.path()));
        QVERIFY(socket.exists());

        QVERIFY(secondStartReaches(running));
    }

    void withoutARuntimeFolderTheSocketIsInAFolderOfOurOwn()
    {
        const QTemporaryDir temporary;
        const QTemporaryDir cache;
        const WithoutRuntimeFolder environment(temporary, cache);
        AppLinkService running(m_key);
        const QFileInfo socket(running.serverName());
        QVERIFY2(socket.isAbsolute(), qPrintable(running.serverName()));
        QVERIFY2(socket.absolutePath().startsWith(temporary.path() + QLatin1Char('/')), qPrintable(socket.filePath()));
        // The folder below the temporary one must be a real folder with mode 0700 and our user as
        // owner, and it must already exist before listen is called.
        QVERIFY2(isPrivateFolderOfOurs(socket.absolutePath()), qPrintable(socket.absolutePath()));
        QVERIFY(running.listen());
        QVERIFY(socket.exists());

        QVERIFY(secondStartReaches(running));
    }

    // A folder made first under the name the socket's folder would take, by
    // another user or open to others, is not used.
    void aFolderNotPrivateToUsIsNotUsed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("open to others") << QStringLiteral("open to others");
        QTest::newRow("open to the group") << QStringLiteral("open to the group");
        QTest::newRow("a link to a private folder") << QStringLiteral("link");
        QTest::newRow("another user's") << QStringLiteral("another user's");
    }

    // Asks for the name first to learn which folder would be used, then puts an unsuitable one in
    // its place. The service must move to another private folder, leave the planted one untouched
    // and still be reachable by a second start.
    void aFolderNotPrivateToUsIsNotUsed()
    {
        QFETCH(QString, kind);
        if (kind == QStringLiteral("another user's") && ::geteuid() != 0)
            QSKIP("only root can make a folder that another user owns");
        const QTemporaryDir temporary;
        const QTemporaryDir cache;
        const QTemporaryDir elsewhere;
        const WithoutRuntimeFolder environment(temporary, cache);
        const QString first = AppLinkService::serverNameFor(m_key);
        QVERIFY2(QDir::isAbsolutePath(first), qPrintable(first));
        const QString taken = QFileInfo(first).absolutePath();
        // Asking for the name has already created the folder. rmdir removes only an empty one, so
        // this also checks that nothing was put into it yet.
        QVERIFY(QDir().rmdir(taken));
        QVERIFY(makeFolderNotPrivateToUs(taken, kind, elsewhere.filePath(QStringLiteral("target"))));
        struct stat before
        {
        };
        // lstat describes the entry itself and does not follow a link, so in the row with the link
        // it is the link that is compared before and after, not its target.
        QCOMPARE(::lstat(QFile::encodeName(taken).constData(), &before), 0);

        AppLinkService running(m_key);
        const QFileInfo socket(running.serverName());
        QVERIFY2(socket.isAbsolute(), qPrintable(running.serverName()));
        QVERIFY2(socket.absolutePath() != taken, qPrintable(socket.filePath()));
        QVERIFY2(isPrivateFolderOfOurs(socket.absolutePath()), qPrintable(socket.absolutePath()));
        QVERIFY(running.listen());
        // Neither the mode nor the owner would show a socket placed in the planted folder, so its
        // absence is checked by name.
        QVERIFY(!QFileInfo::exists(taken + QLatin1Char('/') + socket.fileName()));
        // Left as it was found.
        struct stat after
        {
        };
        QCOMPARE(::lstat(QFile::encodeName(taken).constData(), &after), 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);

        QVERIFY(secondStartReaches(running));
    }

    void withNoPrivateFolderTheNameIsBareAndSaidSo()
    {
        const QTemporaryDir temporary;
        const QTemporaryDir cache;
        const WithoutRuntimeFolder environment(temporary, cache);
        // Each folder the socket would take, taken first in turn.
        for (int taken = 0; taken < 2; ++taken) {
            // Asked anew on each pass: once the first folder is taken, the name moves to the
            // second, and that one is taken on the next pass. After both, no private folder is
            // left to choose.
            const QString serverName = AppLinkService::serverNameFor(m_key);
            QVERIFY2(QDir::isAbsolutePath(serverName), qPrintable(serverName));
            const QString folder = QFileInfo(serverName).absolutePath();
            QVERIFY(QDir().rmdir(folder));
            QVERIFY(makeFolderNotPrivateToUs(folder, QStringLiteral("open to others"), {}));
        }

        // Capturing starts before the service is made, so that a warning given while it chooses
        // its name is caught.
        const LogCapture logs;
        AppLinkService running(m_key);
        // With no folder to use, the name is only the prefix and the key, without a path.
        // Listening and forwarding must still work with it.
        QCOMPARE(running.serverName(), QStringLiteral("merdiva-") + m_key);
        QVERIFY2(logs.text().contains(QStringLiteral("No private folder for the single-instance socket")),
            qPrintable(logs.text()));
        QVERIFY(running.listen());
        QVERIFY(secondStartReaches(running));
    }

    void socketLeftByAKilledStartIsReplaced()
    {
        const QTemporaryDir runtime;
        const EnvironmentVariable folder("XDG_RUNTIME_DIR", runtime.path());
        const QByteArray path = AppLinkService::serverNameFor(m_key).toLocal8Bit();
        // A bound socket whose process is gone: the file stays, nobody answers.
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // The address starts out zeroed and at most one byte less than the array holds is copied,
        // so the path always ends with a null byte.
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        // bind creates the socket file and closing the descriptor does not remove it, which gives
        // the same leftover as a start that was killed.
        QCOMPARE(::bind(stale, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ::close(stale);

        AppLinkService running(m_key);
        // The file exists but a connection to it is refused, so this counts as no running
        // instance. Only then may listen put a new socket in its place.
        QVERIFY(!running.forwardToRunningInstance({ QStringLiteral("merdiva://open#/") }));
        QVERIFY(running.listen());
        QVERIFY(secondStartReaches(running));
    }

    void aSecondListenLeavesTheRunningInstanceAlone()
    {
        const QTemporaryDir runtime;
        const EnvironmentVariable folder("XDG_RUNTIME_DIR", runtime.path());
        AppLinkService running(m_key);
        QVERIFY(running.listen());
        // A start that missed the running one must not take its socket away.
        AppLinkService late(m_key);
        // The counterpart of the leftover socket: here the first service still answers, so listen
        // has to fail, and the check after it shows that the first one kept its socket.
        QVERIFY(!late.listen());
        QVERIFY(secondStartReaches(running));
    }

    void startsAtTheSameMomentMakeOneInstance_data()
    {
        QTest::addColumn<int>("starts");
        QTest::addColumn<bool>("runtimeFolder");
        QTest::newRow("two starts") << 2 << true;
        QTest::newRow("four starts") << 4 << true;
        QTest::newRow("four starts without a runtime folder") << 4 << false;
    }

    // Each round starts all children, releases them together and compares what they print. Exactly
    // one may run, holding the links of all, and the others must report that they handed theirs
    // over. Several rounds give the starts more chances to meet in different orders.
    void startsAtTheSameMomentMakeOneInstance()
    {
        QFETCH(int, starts);
        QFETCH(bool, runtimeFolder);
        const QTemporaryDir runtime;
        for (int round = 0; round < 5; ++round) {
            QProcessEnvironment environment;
            // Without one, the socket and its lock go into a folder of ours in the temporary folder.
            environment.insert(
                runtimeFolder ? QStringLiteral("XDG_RUNTIME_DIR") : QStringLiteral("TMPDIR"), runtime.path());
            // One key is shared by the children of a round and none between rounds, so whatever a
            // finished round leaves behind cannot affect the next.
            environment.insert(QStringLiteral("MERDIVA_TEST_INSTANCE_KEY"), QUuid::createUuid().toString(QUuid::Id128));
            environment.insert(QStringLiteral("MERDIVA_TEST_STARTS"), QString::number(starts));
            std::vector<std::unique_ptr<QProcess>> children;
            QStringList sent;
            for (int start = 0; start < starts; ++start) {
                sent << QStringLiteral("merdiva://open#/link-%1").arg(start);
                // Replaces the link of the child before, so each start carries its own, link-0,
                // link-1 and so on, while key and count stay the same for all.
                environment.insert(QStringLiteral("MERDIVA_TEST_LINK"), sent.last());
                children.push_back(startChildCase(QStringLiteral("oneStart"), environment));
            }
            // All children must be up before the first gets its line. With both steps in one loop,
            // the first could have claimed the instance before the last was started.
            for (auto &child : children)
                QVERIFY(child->waitForStarted());
            for (auto &child : children) {
                child->write("go\n");
                QVERIFY(child->waitForBytesWritten());
            }
            QStringList outcomes;
            for (auto &child : children) {
                // Longer than the 10 seconds a running child waits for links, so one that misses
                // some still ends by itself and its output shows which arrived.
                QVERIFY(child->waitForFinished(30'000));
                QCOMPARE(child->exitCode(), 0);
                outcomes << QString::fromUtf8(child->readAllStandardOutput()).trimmed();
            }
            // One runs and has every link; the others handed theirs over.
            sent.sort();
            const QString running = QStringLiteral("running with ") + sent.join(QLatin1Char(' '));
            const QByteArray seen = outcomes.join(QStringLiteral(" | ")).toUtf8();
            QVERIFY2(outcomes.count(running) == 1, seen.constData());
            // For four starts this asks for three that handed over. A child that printed "alone",
            // or a second running one, breaks one of the two counts.
            QVERIFY2(outcomes.count(QStringLiteral("handed over")) == starts - 1, seen.constData());
        }
    }

    // A start waits for the turn of another that holds it (here a second
    // opening of the lock file, which the system sees as another holder),
    // and goes on without it once it has waited long enough.
    void startWaitsForTheTurnOfAnother_data()
    {
        QTest::addColumn<bool>("releasedWhileWaiting");
        QTest::newRow("released while waiting") << true;
        QTest::newRow("held beyond the wait") << false;
    }

    void startWaitsForTheTurnOfAnother()
    {
        QFETCH(bool, releasedWhileWaiting);
        AppLinkService start(QUuid::createUuid().toString(QUuid::Id128));
        QVERIFY(QDir::isAbsolutePath(start.serverName()));
        const QByteArray lockPath = QFile::encodeName(start.serverName() + QStringLiteral(".lock"));
        // Opens the same file the service locks, its server name with ".lock" added, and creates
        // it if it is not there yet.
        const int holder = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
        std::thread release;
        if (releasedWhileWaiting)
            release = std::thread([holder] {
                // The release has to come from another thread, because startOrHandOver keeps this
                // one busy while it waits. Closing the only descriptor of this opening gives up
                // the lock.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                ::close(holder);
            });

        const LogCapture logs;
        // The start must end up running in both rows. Only the warning in the log tells whether it
        // got the lock or gave up waiting for it.
        QCOMPARE(start.startOrHandOver({}), AppLinkService::Start::Running);
        const bool waitedInVain = logs.text().contains(QStringLiteral("The single-instance lock cannot be taken"));
        if (release.joinable())
            release.join();
        else
            ::close(holder);
        QCOMPARE(waitedInVain, !releasedWhileWaiting);
        // The turn ends with the claim: the next start gets it at once.
        const int next = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(next >= 0);
        QCOMPARE(::flock(next, LOCK_EX | LOCK_NB), 0);
        ::close(next);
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
        // The sender never closes the connection itself, so this state can only come from the
        // running instance dropping it.
        QTRY_COMPARE(sender.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(m_navigator->depth(), 1);

        const AppLinkService secondStart(m_key);
        QVERIFY(secondStart.forwardToRunningInstance({ QStringLiteral("merdiva://open#/dektop-nav") }));
        QTRY_COMPARE(m_navigator->depth(), 2);
    }

    // However a second start's message is split across reads, the running
    // instance waits for the rest and opens the route once it is whole.
    void aMessageInPiecesOpensItsRouteOnceWhole_data()
    {
        QTest::addColumn<qsizetype>("split");
        const qsizetype size = linkMessage({ kForwardedLink }).size();
        // Stops one short of the full size so that both pieces hold at least one byte. The splits
        // therefore also fall inside the counts, not only inside the text.
        for (qsizetype split = 1; split < size; ++split)
            QTest::addRow("first %lld of %lld bytes", qlonglong(split), qlonglong(size)) << split;
    }

    void aMessageInPiecesOpensItsRouteOnceWhole()
    {
        QFETCH(qsizetype, split);
        QVERIFY(m_running->listen());
        m_state->initDeepLinks();
        const QByteArray message = linkMessage({ kForwardedLink });
        QLocalSocket sender;
        sender.connectToServer(m_running->serverName());
        QVERIFY(sender.waitForConnected(5000));

        sender.write(message.left(split));
        QVERIFY(sender.flush());
        // Without this wait the depth of 1 would prove nothing, since the running instance might
        // not have read the first piece yet.
        QVERIFY(takenByTheRunningInstance(sender));
        QCOMPARE(m_navigator->depth(), 1);

        sender.write(message.mid(split));
        QVERIFY(sender.flush());
        QTRY_COMPARE(m_navigator->depth(), 2);
        QCOMPARE(m_navigator->currentRouteName(), QStringLiteral("/dektop-nav"));
    }

    // A message that more bytes cannot mend is refused as soon as it is
    // read: the sender is dropped without waiting for more, nothing opens,
    // and the next start is heard.
    void aDamagedMessageIsRefusedAtOnce_data()
    {
        QTest::addColumn<QByteArray>("message");
        // UTF-16 takes two bytes for each unit, so a count of 3 can never be a whole text, even
        // though the three bytes it declares are all there.
        const QByteArray oddText = streamed([](QDataStream &stream) { stream << quint32(3); }) + "abc";
        QTest::newRow("a link of an odd byte count")
            << streamed([](QDataStream &stream) { stream << quint32(1); }) + oddText;
        // Only the two counts are sent, 8 bytes in all. The odd one must be refused by itself,
        // without waiting for the text it announces.
        QTest::newRow("an odd byte count before its bytes arrive")
            << streamed([](QDataStream &stream) { stream << quint32(1) << quint32(3); });
        // The first link is whole and valid, yet it must not open: the message is taken or refused
        // as one, so the depth stays at 1.
        QTest::newRow("an odd byte count after a whole link")
            << streamed([](QDataStream &stream) { stream << quint32(2); }) + textOf(kForwardedLink) + oddText;
        QTest::newRow("one link more than a start passes")
            << streamed([](QDataStream &stream) { stream << quint32(257); });
        // A link declared longer than any message may be, sent past that size.
        constexpr quint32 kDeclaredBytes = 128 * 1024;
        QTest::newRow("larger than any message") << streamed([](QDataStream &stream) {
            stream << quint32(1) << kDeclaredBytes;
        }) + QByteArray(64 * 1024 + 1, 'a');
    }

    void aDamagedMessageIsRefusedAtOnce()
    {
        QFETCH(QByteArray, message);
        QVERIFY(m_running->listen());
        m_state->initDeepLinks();
        QLocalSocket sender;
        sender.connectToServer(m_running->serverName());
        QVERIFY(sender.waitForConnected(5000));

        sender.write(message);
        QVERIFY(sender.flush());
        QTRY_COMPARE(sender.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(m_navigator->depth(), 1);

        // Shows that the refusal cost the sender its connection and nothing more: the instance
        // still listens and takes a proper message.
        QVERIFY(AppLinkService(m_key).forwardToRunningInstance({ kForwardedLink }));
        QTRY_COMPARE(m_navigator->depth(), 2);
    }

private:
    // A folder itself (not a link), owned by this user, open to this user only.
    [[nodiscard]] static bool isPrivateFolderOfOurs(const QString &path)
    {
        // lstat reports a link as a link, so S_ISDIR turns it down even when it leads to a private
        // folder. The mode must be exactly 0700, not merely closed to others.
        struct stat status
        {
        };
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)
            && status.st_uid == ::geteuid() && (status.st_mode & 0777) == 0700;
    }

    // Makes a folder at `path` as someone could have made it before the
    // program: open to others or to the group, a link (to `target`, a private
    // folder of ours), or private to another user.
    [[nodiscard]] static bool makeFolderNotPrivateToUs(const QString &path, const QString &kind, const QString &target)
    {
        const QByteArray native = QFile::encodeName(path);
        if (kind == QStringLiteral("link")) {
            const QByteArray targetPath = QFile::encodeName(target);
            return ::mkdir(targetPath.constData(), 0700) == 0
                && ::symlink(targetPath.constData(), native.constData()) == 0;
        }
        // Made private first and opened by chmod afterwards, because the umask takes bits away
        // from the mode given to mkdir: with a umask of 022, 0770 would become 0750. chmod sets
        // the mode as given.
        if (::mkdir(native.constData(), 0700) != 0)
            return false;
        if (kind == QStringLiteral("open to others"))
            return ::chmod(native.constData(), 0755) == 0;
        if (kind == QStringLiteral("open to the group"))
            return ::chmod(native.constData(), 0770) == 0;
        if (kind == QStringLiteral("another user's")) {
            constexpr uid_t nobody = 65534;
            return ::chown(native.constData(), nobody, nobody) == 0;
        }
        // qFatal does not return, so a mistyped kind stops the run instead of passing as some
        // other case.
        qFatal("no such kind of folder: %s", qPrintable(kind));
    }

    // True once the running instance has read every byte `sender` wrote:
    // nothing is left in the socket's queue, so its reader has run.
    [[nodiscard]] static bool takenByTheRunningInstance(const QLocalSocket &sender)
    {
        const auto queued = [&sender] {
            int bytes = -1;
            // A failed call gives -1, which never equals the 0 waited for, so an error ends in a
            // timeout and not in a false success.
            return ::ioctl(int(sender.socketDescriptor()), SIOCOUTQ, &bytes) == 0 ? bytes : -1;
        };
        // qWaitFor handles events between its checks, and the running instance needs them to read,
        // since it lives in this same thread.
        return QTest::qWaitFor([&queued] { return queued() == 0; }, 5000);
    }

    // True when a second start's link arrives at `running`.
    [[nodiscard]] bool secondStartReaches(AppLinkService &running) const
    {
        // Set up before the link is sent, so that no emission can be missed. `running` must have
        // been made with m_key, otherwise the second start looks for another name.
        QSignalSpy received(&running, &AppLinkService::linkReceived);
        // From now on links come through the signal.
        (void)running.takePending();
        if (!AppLinkService(m_key).forwardToRunningInstance({ QStringLiteral("merdiva://open#/dektop-nav") }))
            return false;
        // wait only notices a signal emitted while it waits. The count covers a link that had
        // already arrived before the wait began.
        return received.wait(5000) || received.size() == 1;
    }

    // Sets the environment variable `name` to `value` (unset without one) while alive.
    class EnvironmentVariable
    {
    public:
        // The old value is read in the initialisers, before the body changes the variable.
        // m_wasSet is needed besides it because qgetenv gives an empty result both for an unset
        // variable and for an empty one.
        EnvironmentVariable(const char *name, const std::optional<QString> &value)
            : m_name(name)
            , m_previous(qgetenv(name))
            , m_wasSet(qEnvironmentVariableIsSet(name))
        {
            if (value)
                qputenv(name, QFile::encodeName(*value));
            else
                qunsetenv(name);
        }
        ~EnvironmentVariable()
        {
            if (m_wasSet)
                qputenv(m_name, m_previous);
            else
                qunsetenv(m_name);
        }
        // A copy would restore the variable a second time when it is destroyed, possibly over a
        // value set in the meantime.
        EnvironmentVariable(const EnvironmentVariable &) = delete;
        EnvironmentVariable &operator=(const EnvironmentVariable &) = delete;

    private:
        // Only the pointer is kept, so the name must outlive the object. The callers here pass
        // string literals.
        const char *m_name;
        QByteArray m_previous;
        bool m_wasSet;
    };

    // No runtime folder, and the temporary and cache folders in `temporary`
    // and `cache`, while alive.
    struct WithoutRuntimeFolder
    {
        WithoutRuntimeFolder(const QTemporaryDir &temporary, const QTemporaryDir &cache)
            : runtime("XDG_RUNTIME_DIR", std::nullopt)
            , temporaryFolder("TMPDIR", temporary.path())
            , cacheFolder("XDG_CACHE_HOME", cache.path())
        {
        }
        EnvironmentVariable runtime;
        EnvironmentVariable temporaryFolder;
        EnvironmentVariable cacheFolder;
    };

    QString m_key;
    // Shared by all tests of the class and declared before the navigator that is built on it, so
    // it is destroyed after it.
    ServiceRegistry m_registry;
    std::unique_ptr<AppLinkService> m_running;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<AppState> m_state;
};

// Hands over the table of child cases, so that this same program can act as the test or, when
// started as a child, as one start of the application.
MERDIVA_TEST_MAIN_WITH_CHILD_CASES(TestDeepLinks, QCoreApplication, kChildCases)
#include "test_deep_links.moc"
