// The connectivity monitor with an injected service: one toast when no link
// is left, none on return, none before the first route; NetworkMixin.

#include "core/network/network_controller.h"
#include "core/network/network_mixin.h"
#include "core/routes/navigator.h"
#include "core/services/translations.h"
#include "core/utils/toast_utils.h"
#include "di/service_registry.h"
#include "support/backend_fixture.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;

using Links = QList<ConnectivityResult>;

// Each test drives the fixture's connectivity service and reads the result from the shared toast
// instance or the captured log. A change() is handled before it returns, so its effect is checked
// at once. The answer to a controller's first question comes through the event loop and has to be
// waited for.
class TestNetworkController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_backend = std::make_unique<BackendFixture>(QStringLiteral("http://127.0.0.1:1"));
        // Left in the queue, this answer would be handled in the middle of a test.
        QCoreApplication::processEvents(); // the first answer: wired
        QVERIFY(!ToastUtils::instance().isVisible());
    }

    void cleanup()
    {
        // The backend goes first, so nothing it owns can reach the toast instance once that is
        // deleted. Deleting it keeps a toast from one test out of the next, and init() checks that
        // none is visible.
        m_backend.reset();
        delete &ToastUtils::instance();
    }

    void lostLinkShowsOneErrorToast()
    {
        ToastUtils &toasts = ToastUtils::instance();
        // Counts the notifications of the toast: a second toast, or the same one shown twice,
        // would make it 2.
        QSignalSpy changed(&toasts, &ToastUtils::changed);
        m_backend->connectivity().change({ ConnectivityResult::None });
        QVERIFY(toasts.isVisible());
        QCOMPARE(toasts.kind(), ToastUtils::Kind::Error);
        QCOMPARE(toasts.message(), translate(QStringLiteral("noInternet")));
        QCOMPARE(changed.size(), 1);
    }

    void returnOfALinkIsNotAnnounced()
    {
        ToastUtils &toasts = ToastUtils::instance();
        m_backend->connectivity().change({ ConnectivityResult::None });
        // The toast for the loss is cleared first, so one that is visible at the end could only
        // come from the returning link.
        QVERIFY(toasts.dismiss());
        m_backend->connectivity().change({ ConnectivityResult::Wireless });
        QVERIFY(!toasts.isVisible());
    }

    void oneOfTwoLinksGoingDownIsNoLoss()
    {
        // The list shrinks from two links to one but does not hold None, so a shorter list alone
        // must not count as a loss.
        m_backend->connectivity().change({ ConnectivityResult::Wired, ConnectivityResult::Wireless });
        m_backend->connectivity().change({ ConnectivityResult::Wireless });
        QVERIFY(!ToastUtils::instance().isVisible());
    }

    void beforeTheFirstRouteALossIsOnlyLogged()
    {
        // The fixture starts with one route. Taking it off gives the empty stack that exists
        // before the first route.
        QVERIFY(m_backend->navigator().back());
        QCOMPARE(m_backend->navigator().depth(), 0);
        const LogCapture log;
        m_backend->connectivity().change({ ConnectivityResult::None });
        QVERIFY(!ToastUtils::instance().isVisible());
        QVERIFY2(log.text().contains(QStringLiteral("merdiva.dev: No internet connection")), qPrintable(log.text()));
        QVERIFY2(log.text().contains(QStringLiteral("Connectivity Status: [ConnectivityResult.none]")),
            qPrintable(log.text()));
    }

    void firstAnswerIsHandledLikeAChange()
    {
        // Only the stored links are set, without change(), so the loss can reach the new
        // controller only as the answer to its first question.
        m_backend->connectivity().links = { ConnectivityResult::None };
        registry().put(std::make_unique<NetworkController>(m_backend->connectivity()), { .permanent = true });
        QTRY_VERIFY(ToastUtils::instance().isVisible());
    }

    void failedFirstQuestionStillReportsChanges()
    {
        m_backend->connectivity().failChecks = true;
        const LogCapture log;
        registry().put(std::make_unique<NetworkController>(m_backend->connectivity()), { .permanent = true });
        // Waiting for this line makes sure that the question has already failed when the change
        // below arrives.
        QTRY_VERIFY(
            log.text().contains(QStringLiteral("Couldn't check connectivity status: the links cannot be read")));
        QVERIFY(!ToastUtils::instance().isVisible());
        m_backend->connectivity().change({ ConnectivityResult::None });
        QVERIFY(ToastUtils::instance().isVisible());
    }

    void removalEndsTheSubscription()
    {
        // The connectivity service lives on in the fixture, so a subscription left behind would
        // still react to the change below.
        registry().remove<NetworkController>();
        m_backend->connectivity().change({ ConnectivityResult::None });
        QVERIFY(!ToastUtils::instance().isVisible());
    }

    void isConnectedUnlessTheListHoldsNone_data()
    {
        QTest::addColumn<Links>("links");
        QTest::addColumn<bool>("connected");
        QTest::newRow("wired") << Links { ConnectivityResult::Wired } << true;
        QTest::newRow("wired and wireless")
            << Links { ConnectivityResult::Wired, ConnectivityResult::Wireless } << true;
        QTest::newRow("vpn") << Links { ConnectivityResult::Vpn } << true;
        // The list has one entry and still means not connected: what counts is the None in it, not
        // whether the list is empty.
        QTest::newRow("none") << Links { ConnectivityResult::None } << false;
    }

    void isConnectedUnlessTheListHoldsNone()
    {
        QFETCH(Links, links);
        QFETCH(bool, connected);
        m_backend->connectivity().links = links;
        // The mixin asks the service itself when isConnected() runs, so setting the links is
        // enough and no change has to be reported.
        const NetworkMixin mixin(m_backend->connectivity());
        QCOMPARE(runTask(mixin.isConnected()), connected);
    }

private:
    // Held by pointer so that cleanup() can end it before the toast instance and init() can build
    // a new one for each test.
    std::unique_ptr<BackendFixture> m_backend;
};

QTEST_GUILESS_MAIN(TestNetworkController)
#include "test_network_controller.moc"
