// The Linux connectivity service on real links: inside a user and network
// namespace of its own, a veth pair is brought up, one end taken down and
// brought back.

#include "platform/connectivity_service.h"
#include "support/child_process.h"
#include "support/run_task.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <cstdio>

using namespace merdiva;
using namespace merdiva::test;

namespace {

// Splits the link test over two processes. The outer test probes whether namespaces and veth links
// can be made here, skips if not, and then runs the child case under unshare. The child changes
// links with the ip tool, waits for the service's signal after each change and also asks the
// service directly. It leaves through quit at the first step that fails, with a code and a message
// for the outer test, or with 0 at the end.
bool run(const QString &program, const QStringList &arguments)
{
    // QProcess::execute gives -2 when the program cannot be started and -1 when it crashes, so a
    // missing tool counts as a failure just like a nonzero exit code.
    return QProcess::execute(program, arguments) == 0;
}

// Ends the process on the spot, without running destructors or exit handlers, so the service and
// its monitor are not shut down in order. Being noreturn, it lets the steps below go on without an
// else.
[[noreturn]] void quit(int code, const char *message)
{
    std::fprintf(stderr, "%s\n", message);
    // The flush comes before _Exit, which need not write out buffered streams; the outer test
    // shows this text when the child fails.
    std::fflush(stderr);
    std::_Exit(code);
}

// Runs inside `unshare -rn`, where this process may add and remove links.
void linkTakenDownAndBackIsReported()
{
    auto service = createConnectivityService();
    if (!runTask(service->checkConnectivity()).contains(ConnectivityResult::None))
        quit(2, "a fresh namespace (loopback only) was not reported as none");
    // The spy is attached before the first link command, so no change made below can slip past it.
    QSignalSpy changes(service.get(), &ConnectivityService::connectivityChanged);
    // Both ends are set up because a veth end has a carrier only while its peer is up too.
    if (!run(QStringLiteral("ip"),
            { QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("v0"), QStringLiteral("type"),
                QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), QStringLiteral("v1") })
        || !run(QStringLiteral("ip"),
            { QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("v0"), QStringLiteral("up") })
        || !run(QStringLiteral("ip"),
            { QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("v1"), QStringLiteral("up") }))
        quit(3, "cannot make a veth pair");
    // Looks at the newest signal only, since bringing up two links may send several. The empty
    // check comes first because last() needs at least one entry.
    const auto isUp = [&changes] {
        return !changes.isEmpty()
            && !changes.last().first().value<QList<ConnectivityResult>>().contains(ConnectivityResult::None);
    };
    // qWaitFor keeps the event loop running while it waits, which lets the service deliver its
    // signals; it gives up after 10 seconds.
    if (!QTest::qWaitFor(isUp, 10'000))
        quit(4, "the links coming up were not reported");
    if (runTask(service->checkConnectivity()).contains(ConnectivityResult::None))
        quit(5, "links that are up were reported as none");

    if (!run(QStringLiteral("ip"),
            { QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("v0"), QStringLiteral("down") }))
        quit(6, "cannot take the link down");
    // Needs no empty check, as it is used only after isUp has found a signal. It wants None as the
    // sole entry, not merely among others.
    const auto isNone = [&changes] {
        return changes.last().first().value<QList<ConnectivityResult>>() == QList { ConnectivityResult::None };
    };
    if (!QTest::qWaitFor(isNone, 10'000))
        quit(7, "the link taken down was not reported as none");
    if (runTask(service->checkConnectivity()) != QList { ConnectivityResult::None })
        quit(8, "the question after the loss did not answer none");

    // The only link comes back, and goes and comes once more: every change is
    // reported, the monitor is not stuck on the first loss.
    for (int round = 0; round < 2; ++round) {
        // The newest recorded signal still says None here, so isUp cannot succeed on an old entry
        // and has to wait for a fresh one.
        if (!run(QStringLiteral("ip"),
                { QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("v0"), QStringLiteral("up") }))
            quit(9, "cannot bring the link back up");
        if (!QTest::qWaitFor(isUp, 10'000))
            quit(10, "the link coming back was not reported");
        if (runTask(service->checkConnectivity()).contains(ConnectivityResult::None))
            quit(11, "the link that came back was reported as none");
        // The second round stops after the link is up, so the loop runs up, down, up.
        if (round == 1)
            break;
        if (!run(QStringLiteral("ip"),
                { QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("v0"), QStringLiteral("down") }))
            quit(6, "cannot take the link down");
        if (!QTest::qWaitFor(isNone, 10'000))
            quit(12, "the second loss was not reported as none");
    }
    quit(0, "ok");
}

// The key has to match the name passed to runChildCase below. The table sits outside the class,
// where the function's name means the child's body and not the test slot.
const ChildCases kChildCases { { QStringLiteral("linkTakenDownAndBackIsReported"), linkTakenDownAndBackIsReported } };

} // namespace

class TestConnectivityLinux : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersAListInThisNamespace()
    {
        const auto service = createConnectivityService();
        const QList<ConnectivityResult> results = runTask(service->checkConnectivity());
        QVERIFY(!results.isEmpty());
        // None excludes every other result. The check holds on any machine, connected or not.
        QVERIFY(results == QList { ConnectivityResult::None } || !results.contains(ConnectivityResult::None));
    }

    void linkTakenDownAndBackIsReported()
    {
        // The first probe shows that a namespace can be made, the second that a veth pair can be
        // added in it. Each namespace goes away with its process, so the probe's v0 does not clash
        // with the one the child makes.
        if (!run(QStringLiteral("unshare"), { QStringLiteral("-rn"), QStringLiteral("true") }))
            QSKIP("this machine does not let an unprivileged user create a user and network namespace");
        if (!run(QStringLiteral("unshare"),
                { QStringLiteral("-rn"), QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("add"),
                    QStringLiteral("v0"), QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"),
                    QStringLiteral("name"), QStringLiteral("v1") }))
            QSKIP("links cannot be created inside a network namespace here (no veth support or no ip tool)");
        const ChildOutcome outcome = runChildCase(
            QStringLiteral("linkTakenDownAndBackIsReported"), { QStringLiteral("unshare"), QStringLiteral("-rn") });
        // Whether the child came to an end is checked apart from how it ended, because only the
        // second check has the child's message to show.
        QVERIFY(outcome.finished);
        QVERIFY2(!outcome.died(), qPrintable(outcome.standardError));
    }
};

MERDIVA_TEST_MAIN_WITH_CHILD_CASES(TestConnectivityLinux, QCoreApplication, kChildCases)
#include "test_connectivity_linux.moc"
