// The theme that the real start-up puts on screen, for each stored theme
// preference: the controller reports the preference, the screens keep the
// light theme.

#include "config/settings.h"
#include "core/services/hive_services.h"
#include "core/services/key_value_box.h"
#include "core/utils/toast_utils.h"
#include "core/widgets/start_assets.h"
#include "di/service_registry.h"
#include "features/session/theme_controller.h"
#include "module_interface.h"
#include "platform/app_link_service.h"
#include "startup/app.h"
#include "startup/startup.h"
#include "support/backend_fixture.h"
#include "support/fake_platform.h"
#include "support/own_home.h"
#include "support/run_task.h"
#include "support/screen_actions.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace merdiva;
using namespace merdiva::test;
using namespace std::chrono_literals;

namespace {

// The host's side of the window: the window shows once the module says so.
class TestWindowService : public host::WindowService
{
public:
    explicit TestWindowService(QQuickWindow &window)
        : m_window(window)
    {
    }
    void setTitle(const QString &title) override { m_window.setTitle(title); }
    void setMinimumSize(QSize size) override { m_window.setMinimumSize(size); }
    void releaseFirstFrame() override { m_window.show(); }

private:
    QQuickWindow &m_window;
};

} // namespace

class TestStartTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The start opens the settings store in the home's documents folder.
        QVERIFY(m_home.isValid());
        moveHomeInto(m_home);
        // As the module's entry does: the start screen's assets are read on a worker thread.
        StartAssets::beginLoading();
    }

    void storedPreference_data()
    {
        QTest::addColumn<std::optional<bool>>("stored");
        QTest::addColumn<ThemeController::ThemeMode>("mode");
        QTest::newRow("absent") << std::optional<bool>() << ThemeController::ThemeMode::light;
        QTest::newRow("light") << std::optional<bool>(false) << ThemeController::ThemeMode::light;
        QTest::newRow("dark") << std::optional<bool>(true) << ThemeController::ThemeMode::dark;
    }

    void storedPreference()
    {
        QFETCH(std::optional<bool>, stored);
        QFETCH(ThemeController::ThemeMode, mode);
        const QString documents = m_home.filePath(QStringLiteral("Documents"));
        QDir(documents).removeRecursively();
        QVERIFY(QDir().mkpath(documents));
        if (stored)
            KeyValueBox(documents + QLatin1Char('/') + QString::fromLatin1(HiveServices::kBoxFileName))
                .write(QString::fromLatin1(HiveServices::kDarkModeKey), *stored);

        startModule();

        QCOMPARE(registry().find<ThemeController>().themeMode(), mode);
        // What every screen reads, and the root's own background.
        QQmlComponent probe(m_engine.get());
        probe.setData("import QtQuick\nimport Merdiva\n"
                      "QtObject { property color primary: Theme.primary;"
                      " property color background: Theme.scaffoldBackground }",
            QUrl(QStringLiteral("qrc:/test/ThemeProbe.qml")));
        const std::unique_ptr<QObject> seen(probe.create());
        QVERIFY2(seen, qPrintable(probe.errorString()));
        QCOMPARE(seen->property("primary").value<QColor>(), QColor::fromRgba(0xFF0D45D0));
        QCOMPARE(seen->property("background").value<QColor>(), QColor::fromRgba(0xFFFFFFFF));
        QVERIFY(findInTree(m_window->contentItem(), "appRoot") != nullptr);

        // The start screen's background: the window's own colour until the
        // first frame is shown, then a rectangle of that colour over the
        // window's, which is the pages' background from then on.
        const QColor primary = QColor::fromRgba(0xFF0D45D0);
        QQuickItem *background = findInTree(m_window->contentItem(), "startBackground");
        QVERIFY(background != nullptr);
        QTRY_VERIFY(m_firstFrame.has_value());
        QCOMPARE(m_firstFrame->windowColor, primary);
        QVERIFY(!m_firstFrame->backgroundDrawn);
        QTRY_COMPARE(background->height(), 750.0);
        QTRY_VERIFY(background->isVisible());
        QCOMPARE(m_window->color(), QColor::fromRgba(0xFFFFFFFF));
        QCOMPARE(m_window->grabWindow().pixelColor(1270, 740), primary);

        // The start screen's logo, read beforehand; its shimmer, built once the first frame is shown.
        QQuickItem *logo = findInTree(m_window->contentItem(), "startLogo");
        QVERIFY(logo != nullptr);
        QCOMPARE(logo->property("status").toInt(), 1 /* Image.Ready */);
        QCOMPARE(logo->property("sourceSize").toSize(), QSize(512, 512));
        QQuickItem *shimmer = findInTree(m_window->contentItem(), "startShimmer");
        QVERIFY(shimmer != nullptr);
        QTRY_VERIFY(shimmer->property("item").value<QQuickItem *>() != nullptr);
    }

    // The first toast's view is made when the toast comes, and the toast
    // still slides in from below the window.
    void firstToastSlidesIn()
    {
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("Documents"))));
        startModule();
        QVERIFY(findInTree(m_window->contentItem(), "toastView") == nullptr);

        QTRY_COMPARE(m_window->contentItem()->height(), 750.0);
        ToastUtils::showError(QStringLiteral("Wrong password."));
        auto *toast = findInTree(m_window->contentItem(), "toast");
        QVERIFY(toast != nullptr);
        auto *message = findInTree(m_window->contentItem(), "toastMessage");
        QVERIFY(message != nullptr);
        QCOMPARE(message->property("text").toString(), QStringLiteral("Wrong password."));
        const qreal below = toast->parentItem()->height();
        QCOMPARE(below, 750.0);
        QVERIFY2(toast->y() > below, "the toast starts below the window");
        const qreal shownAt = below - toast->height() - 10;
        QTRY_COMPARE(toast->y(), shownAt);
        QVERIFY(toast->isVisible());
    }

    // As the host ends: the window and the engine first, then the services.
    void cleanup()
    {
        m_window.reset();
        m_windowService.reset();
        m_engine.reset();
        registry().reset();
        m_platform.reset();
        delete &ToastUtils::instance();
    }

private:
    // The real start-up against a fake platform, in a window of its own.
    void startModule()
    {
        m_platform = std::make_unique<FakePlatform>();
        // The start screen stays while the version check waits for its reply.
        m_platform->scriptApi("GET", "min-app-version",
            FakePlatform::Reply { .body = R"({"data":{"ios":"1.0.0","android":"1.0.0"}})", .delay = 1500ms });
        const QString origin = QString::fromStdString(m_platform->origin());
        auto settings = std::make_unique<Settings>();
        settings->serviceOrigin = origin;
        settings->apiKey = BackendFixture::kApiKey;
        settings->webOrigin = origin;
        registry().put(std::move(settings), { .permanent = true });
        registry().put(std::make_unique<AppLinkService>(QStringLiteral("test-start-theme")), { .permanent = true });
        m_engine = std::make_unique<QQmlEngine>();
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(1280, 750);
        m_firstFrame.reset();
        QObject::connect(
            m_window.get(), &QQuickWindow::frameSwapped, m_window.get(),
            [this] {
                if (m_firstFrame)
                    return;
                const QQuickItem *background = findInTree(m_window->contentItem(), "startBackground");
                m_firstFrame = FirstFrame { m_window->color(), background != nullptr && background->isVisible() };
            },
            Qt::DirectConnection);
        m_windowService = std::make_unique<TestWindowService>(*m_window);
        // Kept: the start-up's after-first-frame steps read it.
        m_context = host::HostContext {};
        m_context.window = m_window.get();
        m_context.engine = m_engine.get();
        m_context.windowService = m_windowService.get();
        runTask(merdiva::main(m_context, App::rootDocument()));
    }

    QTemporaryDir m_home;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<TestWindowService> m_windowService;
    host::HostContext m_context;
    // What the window was drawn with the first time.
    struct FirstFrame
    {
        QColor windowColor;
        bool backgroundDrawn = false;
    };
    std::optional<FirstFrame> m_firstFrame;
};

QTEST_MAIN(TestStartTheme)
#include "test_start_theme.moc"
