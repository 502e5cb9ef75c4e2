// merdiva_bench_home_grid: the purchased courses' grid of a student with
// 1,000 purchases, in a real window against an in-process demo platform: from
// the moment the purchases reply has arrived (its records not yet read) to the
// first frame on screen that holds the grid's cards. Prints one line:
// "purchases N ms T frames F", F being T in 60 Hz frames. Run it on a display
// (a virtual one with OpenGL under `make bench`).

#include "config/settings.h"
#include "core/network/my_http_overrides.h"
#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "demo_session.h"
#include "di/service_registry.h"
#include "many_purchases.h"
#include "startup/app.h"
#include "startup/desktop_router.h"
#include "support/backend_fixture.h"
#include "support/own_home.h"
#include "support/qml_fixture.h"
#include "support/quiet_demo.h"
#include "support/screen_actions.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <mutex>

using namespace merdiva;
using namespace merdiva::test;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPurchases = 1000;
constexpr double kFrameMilliseconds = 1000.0 / 60;

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    moveHomeInto(home);
    demo::DemoOptions demoOptions = quietDemoOptions();
    demoOptions.manyPurchases = true;
    demoOptions.manyPurchasesCount = kPurchases;
    DemoSession demo(std::move(demoOptions));
    BackendFixture backend(QString::fromStdString(demo.platform.serviceOrigin()));
    backend.hive().setToken(QString::fromStdString(demo.signIn("971", demo::kManyPurchasesLogin)));
    registry().find<Settings>().webOrigin = QString::fromStdString(demo.platform.webOrigin());
    registry().put(std::make_unique<Navigator>(registry(), DesktopRouter::routes(), DesktopRouter::screenSources()),
        { .permanent = true });

    QmlFixture view(QmlFixture::OnRegistry {});
    App::attach(*view.engine, *view.window);
    view.window->show();
    if (!QTest::qWaitForWindowExposed(view.window.get()))
        qFatal("the window was not shown");

    std::mutex mutex;
    Clock::time_point receivedAt {};
    bool received = false;
    bool filled = false; // the grid has its rows; set on the GUI thread
    bool filledSynced = false;
    double drawnAfter = -1;
    QNetworkAccessManager &network = registry().find<MyHttpOverrides>().createHttpClient();
    QObject::connect(&network, &QNetworkAccessManager::finished, &app, [&](QNetworkReply *reply) {
        if (!received && reply->url().path().endsWith(QLatin1String("/panel/webinars/purchases"))) {
            const std::lock_guard lock(mutex);
            receivedAt = Clock::now();
            received = true;
        }
    });
    // Frames are synchronised and swapped on the render thread under the
    // threaded loop: the grid counts as drawn in the first frame synchronised
    // after its rows were there.
    QObject::connect(
        view.window.get(), &QQuickWindow::afterSynchronizing, &app,
        [&] {
            const std::lock_guard lock(mutex);
            filledSynced = filledSynced || filled;
        },
        Qt::DirectConnection);
    QObject::connect(
        view.window.get(), &QQuickWindow::frameSwapped, &app,
        [&] {
            const std::lock_guard lock(mutex);
            if (filledSynced && received && drawnAfter < 0)
                drawnAfter = std::chrono::duration<double, std::milli>(Clock::now() - receivedAt).count();
        },
        Qt::DirectConnection);

    backend.navigator().replaceAllWith(QStringLiteral("/dektop-nav"));
    backend.navigator().pushScreen(QStringLiteral("DesktopCourseScreen"));
    QQuickItem *grid = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (grid = findInTree(view.window->contentItem(), "courseGrid")) != nullptr; }, 30000))
        qFatal("no course grid on screen");
    // Read on the GUI thread as each frame begins, before the polish that
    // makes the cards of rows already there.
    QObject::connect(
        view.window.get(), &QQuickWindow::afterAnimating, &app,
        [&] {
            if (grid->property("count").toInt() >= kPurchases) {
                const std::lock_guard lock(mutex);
                filled = true;
            }
        },
        Qt::DirectConnection);
    if (!QTest::qWaitFor(
            [&] {
                const std::lock_guard lock(mutex);
                return drawnAfter >= 0;
            },
            60000))
        qFatal("the grid was not drawn");
    std::printf("purchases %d ms %.1f frames %.2f\n", grid->property("count").toInt(), drawnAfter,
        drawnAfter / kFrameMilliseconds);
    return 0;
}
