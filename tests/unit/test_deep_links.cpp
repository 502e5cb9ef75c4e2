// Links handed to the program: at start, and forwarded by a second start.

#include "app_state.h"
#include "core/routes/navigator.h"
#include "platform/app_link_service.h"

#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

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

private:
    QString m_key;
    ServiceRegistry m_registry;
    std::unique_ptr<AppLinkService> m_running;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<AppState> m_state;
};

QTEST_GUILESS_MAIN(TestDeepLinks)
#include "test_deep_links.moc"
