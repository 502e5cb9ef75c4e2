// merdiva_bench_course_scroll [--step PX] [--software-backend]: the course
// content screen in a real window, on the demo platform's course of 10,000
// items with every chapter and group opened, scrolled from top to bottom by
// STEP pixels a frame (100 unless given). For each frame it records the time
// from the scroll step to the frame on screen, which holds the new rows'
// delegates, the layout and the drawing; the frame's own work in it (the GUI
// thread's polish and the synchronisation, the render thread's recording);
// and the swap after it. It prints one line: "rows R frames F median M p90 P
// p99 Q worst W work-p99 K swap-p99 S" (milliseconds).
// Run it on a display (a virtual one with OpenGL under `make bench`).

#include "config/settings.h"
#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "demo_session.h"
#include "di/service_registry.h"
#include "features/course_content/course_tree_model.h"
#include "features/course_content/d_purchased_course_videos_controller.h"
#include "features/courses/purchase_list_model.h"
#include "large_course.h"
#include "platform/mpv_player.h"
#include "startup/app.h"
#include "startup/desktop_router.h"
#include "support/backend_fixture.h"
#include "support/own_home.h"
#include "support/qml_fixture.h"
#include "support/quiet_demo.h"
#include "support/screen_actions.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>

using namespace merdiva;
using namespace merdiva::test;

namespace {

using Clock = std::chrono::steady_clock;

// Opens every chapter and group, top to bottom: opening one inserts its rows
// below it, where the walk goes on.
void openEverything(DPurchasedCourseVideosController &controller, CourseTreeModel &tree)
{
    for (int row = 0; row < tree.count(); ++row) {
        const int key = tree.keyAt(row);
        const auto kind = tree.kind(key);
        if ((kind == CourseTreeModel::Kind::Chapter || kind == CourseTreeModel::Kind::Group) && !tree.isExpanded(key))
            controller.activateItem(key);
    }
}

double percentile(std::vector<double> sorted, double fraction)
{
    return sorted[std::min(sorted.size() - 1, std::size_t(fraction * double(sorted.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser options;
    options.addOption({ "step", "pixels scrolled per frame", "px", "100" });
    options.process(app);
    const double step = options.value("step").toDouble();

    QTemporaryDir home;
    moveHomeInto(home);
    initializeVideoEngine();
    demo::DemoOptions demoOptions = quietDemoOptions();
    demoOptions.largeCourse = true;
    DemoSession demo(std::move(demoOptions));
    BackendFixture backend(QString::fromStdString(demo.platform.serviceOrigin()));
    backend.hive().setToken(QString::fromStdString(demo.signIn("971", "509876543")));
    registry().find<Settings>().webOrigin = QString::fromStdString(demo.platform.webOrigin());
    registry().put(std::make_unique<Navigator>(registry(), DesktopRouter::routes(), DesktopRouter::screenSources()),
        { .permanent = true });

    QmlFixture view(QmlFixture::OnRegistry {});
    App::attach(*view.engine, *view.window);
    view.window->show();
    if (!QTest::qWaitForWindowExposed(view.window.get()))
        qFatal("the window was not shown");
    backend.navigator().replaceAllWith(QStringLiteral("/dektop-nav"));
    const auto purchase = PurchaseCourseModel::fromJson(
        nlohmann::ordered_json::parse(R"({"id":1,"webinar":{"id":190,"title":"Performance: 10,000 lessons"}})"));
    backend.navigator().push(QStringLiteral("/dektop-course-videos"), QVariant::fromValue(purchase));

    auto &controller = registry().find<DPurchasedCourseVideosController>();
    CourseTreeModel &tree = *controller.tree();
    if (!QTest::qWaitFor([&] { return !controller.isLoading() && tree.count() > 0; }, 60000))
        qFatal("the course did not open");
    openEverything(controller, tree);
    QQuickItem *list = findInTree(view.window->contentItem(), "courseTree");
    if (list == nullptr)
        qFatal("no course tree on screen");
    // The first lesson plays meanwhile, as it does for a student.
    QTest::qWait(2000);
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    QTest::qWait(500);
    const double top = list->property("contentY").toDouble();
    // The list estimates the height of the rows it has not built yet, so the
    // bottom is read again at every step.
    const auto bottom = [list] {
        return list->property("originY").toDouble() + list->property("contentHeight").toDouble() - list->height();
    };

    std::mutex mutex;
    std::vector<double> frames;
    std::vector<double> work;
    std::vector<double> swaps;
    Clock::time_point stepAt {};
    // The current frame's marks: polish starts after the animations have run.
    Clock::time_point animatedAt {};
    Clock::time_point syncedAt {};
    Clock::time_point renderingAt {};
    Clock::time_point renderedAt {};
    bool stepPending = false;
    bool done = false;
    const auto scrollOn = [&] {
        const double y = list->property("contentY").toDouble();
        if (list->property("atYEnd").toBool() || y >= bottom()) {
            done = true;
            return;
        }
        {
            const std::lock_guard lock(mutex);
            stepAt = Clock::now();
            stepPending = true;
        }
        list->setProperty("contentY", std::min(bottom(), y + step));
    };
    // Synchronising and swapping happen on the render thread under the
    // threaded loop. A frame counts once it was synchronised after the step
    // (the GUI thread waits during that), so a frame already being drawn when
    // the step came, such as a video frame, is not taken for it. The next
    // step is queued to the list's thread.
    bool stepSynced = false;
    const auto mark = [&](Clock::time_point &at) {
        return [&] {
            const std::lock_guard lock(mutex);
            at = Clock::now();
        };
    };
    QObject::connect(view.window.get(), &QQuickWindow::afterAnimating, list, mark(animatedAt), Qt::DirectConnection);
    QObject::connect(view.window.get(), &QQuickWindow::beforeRendering, list, mark(renderingAt), Qt::DirectConnection);
    QObject::connect(view.window.get(), &QQuickWindow::afterRendering, list, mark(renderedAt), Qt::DirectConnection);
    QObject::connect(
        view.window.get(), &QQuickWindow::afterSynchronizing, list,
        [&] {
            const std::lock_guard lock(mutex);
            syncedAt = Clock::now();
            stepSynced = stepPending;
        },
        Qt::DirectConnection);
    QObject::connect(
        view.window.get(), &QQuickWindow::frameSwapped, list,
        [&] {
            {
                const std::lock_guard lock(mutex);
                if (!stepSynced)
                    return;
                stepSynced = false;
                stepPending = false;
                const Clock::time_point now = Clock::now();
                const auto ms
                    = [](Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); };
                frames.push_back(ms(now - stepAt));
                work.push_back(ms(syncedAt - std::max(animatedAt, stepAt)) + ms(renderedAt - renderingAt));
                swaps.push_back(ms(now - renderedAt));
            }
            QMetaObject::invokeMethod(list, scrollOn, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    list->setProperty("contentY", top);
    scrollOn();
    if (!QTest::qWaitFor([&] { return done; }, 15 * 60 * 1000))
        qFatal("the scroll did not reach the bottom");

    const std::lock_guard lock(mutex);
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    std::sort(work.begin(), work.end());
    std::sort(swaps.begin(), swaps.end());
    std::printf("rows %d frames %zu median %.2f p90 %.2f p99 %.2f worst %.2f work-p99 %.2f swap-p99 %.2f\n",
        tree.count(), sorted.size(), percentile(sorted, 0.5), percentile(sorted, 0.9), percentile(sorted, 0.99),
        sorted.back(), percentile(work, 0.99), percentile(swaps, 0.99));
    return 0;
}
