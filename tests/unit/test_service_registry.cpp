// The service registry and the navigator's route bindings.

#include "core/routes/navigator.h"
#include "di/service_registry.h"
#include "support/child_process.h"

#include <QtTest>

using namespace merdiva;

namespace {

// Counts the hooks that the registry runs, across instances.
struct HookLog
{
    // Raised by the LoginController constructor, which also takes its serial from it.
    int made = 0;
    int created = 0;
    int ready = 0;
    int closed = 0;
};

class LoginController : public Controller
{
public:
    // The pre-increment makes the first controller after init() number 1. The log is held by
    // reference and must outlive the controller.
    explicit LoginController(HookLog &log)
        : serial(++log.made)
        , m_log(log)
    {
    }
    // Tells instances apart where an address could not, since a new object may reuse the memory of
    // a closed one.
    const int serial;
    void onInit() override { ++m_log.created; }
    void onReady() override { ++m_log.ready; }
    void onClose() override { ++m_log.closed; }

private:
    HookLog &m_log;
};

struct LoginDatasource
{
};

struct PermanentService
{
    int value = 42;
};

// The missing-lookup test searches the child's error output for this type's name, so a rename must
// be made there too.
struct NeverRegistered
{
};

} // namespace

// Drives a real ServiceRegistry and Navigator together. Entering a route runs its binding, which
// registers factories; find() creates the instance; leaving the route removes what the binding
// registered. HookLog shows when each of these steps reached a controller. Lookups that end the
// process run in a child process.
class TestServiceRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function, so counts, registrations and route history
    // start afresh every time.
    void init()
    {
        m_log = {};
        m_registry = std::make_unique<ServiceRegistry>();
        // The navigator is given a reference to the registry, so the registry has to exist first.
        m_navigator = std::make_unique<Navigator>(*m_registry,
            QList<RouteDefinition> {
                { QStringLiteral("/"), QStringLiteral("UserState"), {} },
                { QStringLiteral("/dektop-login"), QStringLiteral("AuthScreenD"),
                    [this] {
                        // Runs on every entry to the route and only hands over factories; no
                        // controller is made here.
                        m_registry->lazyPut<LoginController>(
                            [this] { return std::make_unique<LoginController>(m_log); });
                        m_registry->lazyPut<LoginDatasource>([] { return std::make_unique<LoginDatasource>(); });
                    } },
                { QStringLiteral("/dektop-nav"), QStringLiteral("DHomeScreen"), {} },
            });
    }

    void cleanup()
    {
        // Reverse of the order in init(): the navigator goes while the registry it refers to is
        // still alive.
        m_navigator.reset();
        m_registry.reset();
    }

    void eagerRegistrationRunsItsHooks()
    {
        m_registry->put(std::make_unique<LoginController>(m_log));
        QCOMPARE(m_log.created, 1);
        QCOMPARE(m_log.ready, 0);
        // onReady() does not run inside put(), as the zero above shows. QTRY_COMPARE keeps
        // processing events until the count reaches 1 or the wait times out.
        QTRY_COMPARE(m_log.ready, 1);
        m_registry->remove<LoginController>();
        QCOMPARE(m_log.closed, 1);
        QVERIFY(!m_registry->isRegistered<LoginController>());
    }

    void lazyRegistrationCreatesOnceAtFirstLookup()
    {
        int made = 0;
        m_registry->lazyPut<PermanentService>([&made] {
            ++made;
            return std::make_unique<PermanentService>();
        });
        QCOMPARE(made, 0);
        QVERIFY(!m_registry->isCreated<PermanentService>());
        PermanentService *first = &m_registry->find<PermanentService>();
        // Comparing addresses proves that both lookups return the same object, not an equal one.
        QCOMPARE(&m_registry->find<PermanentService>(), first);
        QCOMPARE(made, 1);
    }

    void reenteringARouteMakesANewController()
    {
        m_navigator->replaceAllWith(QStringLiteral("/dektop-login"));
        QVERIFY(!m_registry->isCreated<LoginController>()); // nothing until the screen looks it up
        QCOMPARE(m_registry->find<LoginController>().serial, 1);
        QCOMPARE(m_log.created, 1);

        m_navigator->replaceAllWith(QStringLiteral("/dektop-nav"));
        QCOMPARE(m_log.closed, 1);
        QVERIFY(!m_registry->isRegistered<LoginController>());
        // The datasource was never looked up, yet its registration leaves with the route as well.
        QVERIFY(!m_registry->isRegistered<LoginDatasource>());

        m_navigator->push(QStringLiteral("/dektop-login"));
        // Serial 2 shows that the binding ran again and its factory made a new object.
        QCOMPARE(m_registry->find<LoginController>().serial, 2);
        QCOMPARE(m_log.created, 2);
        m_navigator->back();
        QCOMPARE(m_log.closed, 2);
    }

    void replacingARouteWithItselfBindsAfresh()
    {
        m_navigator->replaceAllWith(QStringLiteral("/dektop-login"));
        (void)m_registry->find<LoginController>();
        // Going to the route already shown still ends the old one: its controller is closed, and
        // the new registration waits uncreated.
        m_navigator->replaceAllWith(QStringLiteral("/dektop-login"));
        QCOMPARE(m_log.closed, 1);
        QVERIFY(m_registry->isRegistered<LoginController>());
        QVERIFY(!m_registry->isCreated<LoginController>());
    }

    void removalHooksRunOnceAndNeverForUncreatedInstances()
    {
        m_navigator->replaceAllWith(QStringLiteral("/dektop-login"));
        m_navigator->back();
        QCOMPARE(m_log.closed, 0); // the lazy controller was never made

        m_navigator->push(QStringLiteral("/dektop-login"));
        (void)m_registry->find<LoginController>();
        m_navigator->back();
        QVERIFY(!m_navigator->back());
        m_registry->reset();
        // Checked after leaving the route, a refused back() and a registry reset, so a hook run
        // twice would read 2 here.
        QCOMPARE(m_log.closed, 1);
    }

    void permanentAndUnownedRegistrationsSurviveReplaceAll()
    {
        // Registered before any route is entered, so no route owns it.
        m_registry->put(std::make_unique<PermanentService>(), { .permanent = true });
        m_navigator->replaceAllWith(QStringLiteral("/dektop-login"));
        {
            // A permanent registration made by a binding outlives its route.
            const ServiceRegistry::OwnerScope scope(*m_registry, m_navigator->currentRoute()->id);
            // The route's own binding has already registered this type lazily, so this put() meets
            // an entry that has not been created yet.
            m_registry->put(std::make_unique<LoginDatasource>(), { .permanent = true });
        }
        m_navigator->replaceAllWith(QStringLiteral("/dektop-nav"));
        QCOMPARE(m_registry->find<PermanentService>().value, 42);
        QVERIFY(m_registry->isRegistered<LoginDatasource>());
    }

    void navigatorReportsTheCurrentRoute()
    {
        QCOMPARE(m_navigator->currentRouteName(), QString());
        m_navigator->replaceAllWith(QStringLiteral("/"));
        m_navigator->push(QStringLiteral("/dektop-nav"), 7);
        QCOMPARE(m_navigator->currentRouteName(), QStringLiteral("/dektop-nav"));
        QCOMPARE(m_navigator->currentArgument(), QVariant(7));
        // Pushed by screen name and not by route, so it adds to the depth but leaves the current
        // route name empty.
        m_navigator->pushScreen(QStringLiteral("ContactSheet"), RouteKind::BottomSheet);
        QCOMPARE(m_navigator->depth(), 3);
        QCOMPARE(m_navigator->currentRoute()->kind, RouteKind::BottomSheet);
        QCOMPARE(m_navigator->currentRouteName(), QString());
        QVERIFY(m_navigator->back());
        QCOMPARE(m_navigator->currentRouteName(), QStringLiteral("/dektop-nav"));
    }

    void missingLookupDiesWithTheTypeName()
    {
        // The failed lookup ends its process, so it runs in a child and leaves this test run
        // alive. The string must match a name in kChildCases.
        const test::ChildOutcome outcome = test::runChildCase(QStringLiteral("missing-lookup"));
        QVERIFY(outcome.died());
        QVERIFY2(outcome.standardError.contains(QStringLiteral("NeverRegistered")), qPrintable(outcome.standardError));
    }

    void unknownRouteIsAProgrammingError()
    {
        const test::ChildOutcome outcome = test::runChildCase(QStringLiteral("unknown-route"));
        QVERIFY(outcome.died());
        QVERIFY2(outcome.standardError.contains(QStringLiteral("/no-such-route")), qPrintable(outcome.standardError));
    }

private:
    // Declared before the registry and so destroyed after it, which keeps the log valid for
    // controllers that still refer to it.
    HookLog m_log;
    std::unique_ptr<ServiceRegistry> m_registry;
    std::unique_ptr<Navigator> m_navigator;
};

// Each case builds its own registry and uses nothing from the test class, so it does not depend on
// init().
static const merdiva::test::ChildCases kChildCases {
    { QStringLiteral("missing-lookup"), [] { (void)ServiceRegistry().find<NeverRegistered>(); } },
    { QStringLiteral("unknown-route"),
        [] {
            ServiceRegistry registry;
            // With an empty route list every name is unknown, so push() is sure to fail.
            Navigator(registry, {}).push(QStringLiteral("/no-such-route"));
        } },
};

MERDIVA_TEST_MAIN_WITH_CHILD_CASES(TestServiceRegistry, QCoreApplication, kChildCases)
#include "test_service_registry.moc"
