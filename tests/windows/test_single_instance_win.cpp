// One instance per user on Windows, over a named pipe: a second start (a
// process of its own) hands its links to the running one and ends; without a
// running one, or once it has ended, a start becomes the running one.

#include "platform/app_link_service.h"
#include "support/child_process.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

using namespace merdiva;
using merdiva::test::ChildCases;

namespace {

// A second start in a child process: its links come from the parent; the
// exit code says what became of them.
void secondStart()
{
    const QStringList links = qEnvironmentVariable("MERDIVA_TEST_LINKS").split(QLatin1Char('\n'));
    AppLinkService service(qEnvironmentVariable("MERDIVA_TEST_INSTANCE_KEY"));
    const AppLinkService::Start start = service.startOrHandOver(links);
    std::fflush(stdout);
    std::_Exit(start == AppLinkService::Start::HandedOver ? 0 : start == AppLinkService::Start::Running ? 10 : 11);
}

const ChildCases kChildCases { { QStringLiteral("secondStart"), secondStart } };

QString freshKey()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(24);
}

// The exit code of a second start handing `links` to the instance of `key`.
int runSecondStart(const QString &key, const QStringList &links)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("MERDIVA_TEST_INSTANCE_KEY"), key);
    environment.insert(QStringLiteral("MERDIVA_TEST_LINKS"), links.join(QLatin1Char('\n')));
    auto child = merdiva::test::startChildCase(QStringLiteral("secondStart"), environment);
    // The running instance answers on this thread's event loop while it waits.
    if (!QTest::qWaitFor([&] { return child->state() == QProcess::NotRunning; }, 60'000))
        return -1;
    return child->exitStatus() == QProcess::NormalExit ? child->exitCode() : -2;
}

} // namespace

class TestSingleInstanceWin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aSecondStartHandsItsLinksToTheRunningOne()
    {
        const QString key = freshKey();
        AppLinkService running(key);
        QCOMPARE(running.startOrHandOver({}), AppLinkService::Start::Running);
        // A bare name: a pipe of the user's session, no folder.
        QCOMPARE(running.serverName(), QStringLiteral("merdiva-") + key);
        QVERIFY(running.takePending().isEmpty());
        QSignalSpy received(&running, &AppLinkService::linkReceived);
        const QStringList links { QStringLiteral("merdiva://open#/dektop-nav"),
            QStringLiteral("merdiva://open#/dektop-course-videos?title=\u0641\u064a\u0632\u064a\u0627\u0621") };
        QCOMPARE(runSecondStart(key, links), 0);
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(received.at(0).at(0).toString(), links.at(0));
        QCOMPARE(received.at(1).at(0).toString(), links.at(1));
    }

    void withoutARunningOneTheStartRuns()
    {
        const QString key = freshKey();
        QCOMPARE(runSecondStart(key, { QStringLiteral("merdiva://open#/dektop-nav") }), 10);
    }

    void onceTheRunningOneHasEndedTheNextStartRuns()
    {
        const QString key = freshKey();
        {
            AppLinkService first(key);
            QCOMPARE(first.startOrHandOver({}), AppLinkService::Start::Running);
        }
        AppLinkService next(key);
        QCOMPARE(next.startOrHandOver({}), AppLinkService::Start::Running);
    }

    void aSecondListenLeavesTheRunningInstanceAlone()
    {
        const QString key = freshKey();
        AppLinkService running(key);
        QVERIFY(running.listen());
        AppLinkService other(key);
        QVERIFY(!other.listen());
        QSignalSpy received(&running, &AppLinkService::linkReceived);
        (void)running.takePending();
        QCOMPARE(runSecondStart(key, { QStringLiteral("merdiva://open#/dektop-nav") }), 0);
        QTRY_COMPARE(received.size(), 1);
    }
};

MERDIVA_TEST_MAIN_WITH_CHILD_CASES(TestSingleInstanceWin, QCoreApplication, kChildCases)
#include "test_single_instance_win.moc"
