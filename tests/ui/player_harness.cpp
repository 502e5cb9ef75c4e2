// The lesson player alone in a window, against an in-process demo platform:
// for screenshots under Xvfb and for timing the first frame before the
// content screen exists around it. Not a test.
//
// player_harness [--locale ar|en] [--lesson SLUG] [--show speed|quality|fullscreen|none]
//                [--measure N] [--switch-to SLUG] [--seek] [--offline N] [--engine-log PREFIX]
// Prints "ready" once the picture plays and the asked-for state shows; with
// --measure, opens the lesson N times and prints each first-frame time; with
// --switch-to, plays the lesson to its end, waits out the next lesson's offer
// and gives the other lesson to the same player, as the course screen does,
// and prints both first-frame times (and the second's steps); with --seek,
// plays the lesson, presses Right (5 s on) and prints the time to the first
// frame drawn at the new position; with --offline, times the lesson's first
// frame streamed N times, downloads it, times it N times from the sealed copy,
// then plays that copy for 20 s and prints the share of one core that
// unsealing took, as measured and for a 720p lesson's bytes a second. With
// --engine-log, each player's engine writes its own verbose log, with its
// clock, to PREFIX-1.log, PREFIX-2.log, ... (in the order of the lessons opened).

#include "config/settings.h"
#include "core/services/localization.h"
#include "core/utils/fire_and_forget.h"
#include "demo_session.h"
#include "di/service_registry.h"
#include "features/course_content/d_purchased_course_videos_controller.h"
#include "features/offline/download_progress.h"
#include "features/offline/offline_lessons.h"
#include "features/player/hls_video_player_state.h"
#include "features/session/current_user_controller.h"
#include "platform/mpv_player.h"
#include "platform/wake_lock.h"
#include "support/backend_fixture.h"
#include "support/qml_fixture.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSGRendererInterface>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

using namespace merdiva;
using namespace merdiva::test;

namespace {

const QByteArray kHost = R"(
import QtQuick
import Merdiva
Rectangle {
    width: 960; height: 620
    color: "#F2F4F7"
    property string url
    function show(lesson) { if (lesson === "") loader.active = false; url = lesson; loader.active = lesson !== "" }
    LayoutMirroring.enabled: Translations.locale === "ar"
    LayoutMirroring.childrenInherit: true
    Text {
        anchors.left: parent.left
        anchors.leftMargin: 24
        y: 16
        text: Translations.locale === "ar" ? "الدرس الأول" : "First lesson"
        font.pixelSize: 20
    }
    Item {
        id: pane
        x: 24; y: 56; width: parent.width - 48; height: parent.height - 80
        Loader { id: loader; objectName: "lessonLoader"; width: pane.width; active: false
                 sourceComponent: HlsVideoPlayer { videoUrl: url } }
    }
}
)";

// A 720p lesson's stream, in bytes a second (about 2.5 Mbit/s).
constexpr double k720pBytesPerSecond = 2.5e6 / 8;

// The time the engine's reads of a downloaded lesson take (unsealing, with
// the file's reads), and the bytes they give.
struct ReadCost
{
    std::atomic<std::int64_t> nanoseconds { 0 };
    std::atomic<std::int64_t> bytes { 0 };
};

class TimedSource final : public LessonByteSource
{
public:
    TimedSource(std::unique_ptr<LessonByteSource> source, ReadCost &cost)
        : m_source(std::move(source))
        , m_cost(cost)
    {
    }
    [[nodiscard]] std::uint64_t size() const override { return m_source->size(); }
    std::size_t read(std::uint64_t offset, std::span<char> out) override
    {
        const auto start = std::chrono::steady_clock::now();
        const std::size_t read = m_source->read(offset, out);
        m_cost.nanoseconds += std::chrono::nanoseconds(std::chrono::steady_clock::now() - start).count();
        m_cost.bytes += std::int64_t(read);
        return read;
    }

private:
    std::unique_ptr<LessonByteSource> m_source;
    ReadCost &m_cost;
};

// Depth first through the visual tree, the root included. A null root falls into the first return
// and comes back as null.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root == nullptr || root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (auto *found = findItem(child, name))
            return found;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser options;
    options.addOption({ "locale", "ar or en", "locale", "ar" });
    options.addOption({ "lesson", "demo lesson slug", "slug", "py-intro" });
    options.addOption({ "show", "speed, quality, fullscreen or none", "what", "none" });
    options.addOption({ "measure", "open the lesson N times and print the first-frame times", "n", "0" });
    options.addOption(
        { "switch-to", "after the lesson and its offer, time the first frame of this one in a new player", "slug" });
    options.addOption({ "seek", "time Right (5 s on) to the first frame after it" });
    options.addOption({ "offline", "time the first frame streamed and downloaded N times each, and unsealing", "n" });
    options.addOption({ "engine-log", "each player's engine logs verbosely to PREFIX-N.log", "prefix" });
    options.process(app);

    initializeVideoEngine();
    DemoSession demo;
    BackendFixture backend(QString::fromStdString(demo.platform.serviceOrigin()));
    const QString web = QString::fromStdString(demo.platform.webOrigin());
    registry().find<Settings>().webOrigin = web;
    registry().find<Localization>().setLocale(options.value("locale"));
    registry().put(createWakeLock(), { .permanent = true });
    UserModel student;
    student.id = 41;
    student.full_name = options.value("locale") == "ar" ? "عمر المنصوري" : "Omar Al Mansouri";
    student.mobile = "971501234567";
    registry().find<CurrentUserController>().setDesktopUser(student);

    QmlFixture qml(QmlFixture::OnRegistry {});
    QQuickItem *host = qml.load(kHost);
    qml.window->resize(960, 620);
    qml.window->setTitle(QStringLiteral("Player harness"));
    qml.window->show();
    if (!QTest::qWaitForWindowExposed(qml.window.get()))
        return 1;
    QString url = web + "/hls/" + options.value("lesson") + "/master.m3u8";
    int players = 0;
    const auto open = [&] {
        QMetaObject::invokeMethod(host, "show", Q_ARG(QVariant, url));
        auto *player = findItem(qml.window->contentItem(), "hlsVideoPlayer");
        auto *lesson = qobject_cast<HlsVideoPlayerState *>(player->property("lesson").value<QObject *>());
        if (options.isSet("engine-log") && lesson->player() != nullptr) {
            mpv_handle *handle = lesson->player()->core()->handle();
            const QByteArray file
                = QStringLiteral("%1-%2.log").arg(options.value("engine-log")).arg(++players).toUtf8();
            mpvLibrary().set_property_string(handle, "msg-level", "all=v");
            mpvLibrary().set_property_string(handle, "log-file", file.constData());
        }
        return lesson;
    };
    const bool openGl = qml.window->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL;

    if (const int rounds = options.value("measure").toInt(); rounds > 0) {
        for (int i = 0; i < rounds; ++i) {
            HlsVideoPlayerState *lesson = open();
            if (!QTest::qWaitFor([&] { return lesson->firstFrameMilliseconds() >= 0; }, 30000))
                return 1;
            std::printf("first frame %d ms (%s)\n", lesson->firstFrameMilliseconds(), openGl ? "OpenGL" : "software");
            std::fflush(stdout);
            QMetaObject::invokeMethod(host, "show", Q_ARG(QVariant, QString()));
            QTest::qWait(300);
        }
        return 0;
    }

    if (const int rounds = options.value("offline").toInt(); rounds > 0) {
        const auto firstFrames = [&](const char *what) {
            for (int i = 0; i < rounds; ++i) {
                HlsVideoPlayerState *lesson = open();
                if (!QTest::qWaitFor([&] { return lesson->firstFrameMilliseconds() >= 0; }, 30000))
                    return false;
                std::printf("%s first frame %d ms\n", what, lesson->firstFrameMilliseconds());
                std::fflush(stdout);
                QMetaObject::invokeMethod(host, "show", Q_ARG(QVariant, QString()));
                QTest::qWait(300);
            }
            return true;
        };
        if (!firstFrames("streamed"))
            return 1;
        auto &lessons = registry().find<OfflineLessons>();
        const QString studentKey = registry().find<CurrentUserController>().studentKey();
        LessonDownload &download = lessons.download(studentKey, url);
        download.start();
        if (!QTest::qWaitFor([&] { return download.status() != LessonDownload::Status::Running; }, 120000)
            || download.status() != LessonDownload::Status::Finished) {
            std::fprintf(stderr, "the download failed: %s\n", qPrintable(download_text::failure(download.failure())));
            return 1;
        }
        if (!firstFrames("downloaded"))
            return 1;
        // The downloaded copy again, its reads timed, for 20 s of playing.
        HlsVideoPlayerState *lesson = open();
        if (!QTest::qWaitFor([&] { return lesson->firstFrameMilliseconds() >= 0; }, 30000))
            return 1;
        ReadCost cost;
        LessonSourceOpener sealed = lessons.localSource(studentKey, url);
        QElapsedTimer playing;
        playing.start();
        fireAndForget(lesson->player()->openLocal(
            [sealed, &cost]() -> std::unique_ptr<LessonByteSource> {
                return std::make_unique<TimedSource>(sealed(), cost);
            },
            0));
        // Every read from the opening on, the engine's read-ahead with them.
        if (!QTest::qWaitFor([&] { return lesson->player()->position() > 20; }, 60000))
            return 1;
        const double seconds = double(playing.nsecsElapsed()) / 1e9;
        const double spent = double(cost.nanoseconds) / 1e9;
        const double bytes = double(cost.bytes);
        std::printf(
            "unsealing %.4f %% of a core over %.1f s (%.0f bytes read)\n", 100 * spent / seconds, seconds, bytes);
        std::printf("unsealing-720p %.4f %%\n", bytes > 0 ? 100 * spent / bytes * k720pBytesPerSecond : 0.0);
        return 0;
    }

    if (options.isSet("switch-to")) {
        HlsVideoPlayerState *lesson = open();
        if (!QTest::qWaitFor([&] { return lesson->firstFrameMilliseconds() >= 0; }, 30000))
            return 1;
        std::printf("first lesson %d ms\n", lesson->firstFrameMilliseconds());
        // As the course screen goes on: the lesson plays to its end, the next
        // one is offered for its countdown, and once chosen (after the
        // selection's delay) its URL goes to the same player and engine.
        bool finished = false;
        QObject::connect(lesson, &HlsVideoPlayerState::lessonFinished, lesson, [&] { finished = true; });
        QTest::qWait(500);
        lesson->player()->seekTo(lesson->player()->duration() - 1);
        if (!QTest::qWaitFor([&] { return finished; }, 30000))
            return 1;
        QTest::qWait(DPurchasedCourseVideosController::kNextLessonSeconds * 1000
            + int(DPurchasedCourseVideosController::kSelectionDelay.count()));
        QElapsedTimer sinceUrl;
        sinceUrl.start();
        // Whether the UI thread or the render thread was held up: the longest
        // gap between ticks of a 5 ms timer, and the frames swapped.
        qint64 lastTick = 0;
        qint64 longestGap = 0;
        qint64 longestGapEnd = 0;
        QTimer ticks;
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout, &ticks, [&] {
            const qint64 now = sinceUrl.elapsed();
            if (now - lastTick > longestGap) {
                longestGap = now - lastTick;
                longestGapEnd = now;
            }
            lastTick = now;
        });
        ticks.start();
        std::mutex swappedMutex;
        std::vector<qint64> swapped;
        QObject::connect(
            qml.window.get(), &QQuickWindow::frameSwapped, qml.window.get(),
            [&] {
                std::lock_guard lock(swappedMutex);
                swapped.push_back(sinceUrl.elapsed());
            },
            Qt::DirectConnection);
        url = web + "/hls/" + options.value("switch-to") + "/master.m3u8";
        HlsVideoPlayerState *next = open();
        // Where the time goes: the engine's render context (-1: the one kept
        // from the first lesson), the stream loaded (opened, probed, decoders
        // set up), the first frame drawn.
        qint64 renderContext = -1;
        qint64 loaded = -1;
        QObject::connect(
            next->player(), &MpvPlayer::renderContextReady, next, [&] { renderContext = sinceUrl.elapsed(); });
        QObject::connect(next->player(), &MpvPlayer::loadedChanged, next, [&] {
            if (loaded < 0 && next->player()->loaded())
                loaded = sinceUrl.elapsed();
        });
        if (!QTest::qWaitFor([&] { return next->firstFrameMilliseconds() >= 0; }, 30000))
            return 1;
        std::printf("second lesson %d ms\n", next->firstFrameMilliseconds());
        std::printf("second lesson's steps: render context %lld ms, loaded %lld ms, first frame %lld ms\n",
            renderContext, loaded, sinceUrl.elapsed());
        std::printf(
            "the UI thread during the second's start: longest gap %lld ms, ending at %lld ms; frames swapped at",
            longestGap, longestGapEnd);
        {
            std::lock_guard lock(swappedMutex);
            for (const qint64 at : swapped)
                std::printf(" %lld", at);
        }
        std::printf(" ms\n");
        QObject::disconnect(qml.window.get(), &QQuickWindow::frameSwapped, nullptr, nullptr);
        return 0;
    }

    HlsVideoPlayerState *lesson = open();
    if (!QTest::qWaitFor([&] { return lesson->player()->position() > 1.5; }, 30000))
        return 1;
    if (options.isSet("seek")) {
        MpvPlayer *player = lesson->player();
        findItem(qml.window->contentItem(), "playerStage")->forceActiveFocus();
        QTest::qWait(500);
        const double target = player->position() + 5;
        QElapsedTimer sinceKey;
        bool arrived = false;
        qint64 frameAt = -1;
        // The position is the engine's once it plays again from the new place;
        // the next frame swapped after that shows it.
        QObject::connect(player, &MpvPlayer::positionChanged, player,
            [&] { arrived = arrived || player->position() >= target - 0.3; });
        QObject::connect(qml.window.get(), &QQuickWindow::frameSwapped, player, [&] {
            if (arrived && frameAt < 0)
                frameAt = sinceKey.elapsed();
        });
        sinceKey.start();
        QTest::keyClick(qml.window.get(), Qt::Key_Right);
        if (!QTest::qWaitFor([&] { return frameAt >= 0; }, 30000))
            return 1;
        std::printf("seek %lld ms\n", frameAt);
        return 0;
    }
    const QString show = options.value("show");
    const auto clickCentre = [&](const char *name) {
        QQuickItem *target = findItem(qml.window->contentItem(), name);
        QTest::mouseClick(qml.window.get(), Qt::LeftButton, {},
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    };
    if (show == "speed") {
        lesson->_setPlaybackSpeed(1.5);
        clickCentre("speedButton");
    } else if (show == "quality") {
        clickCentre("qualityButton");
    } else if (show == "fullscreen") {
        lesson->setFullScreen(true);
    }
    // Stop on a frame, so the picture holds still for the screenshot.
    QTest::qWait(800);
    lesson->player()->setPause(true);
    QTest::qWait(300);
    std::printf("ready (%s)\n", openGl ? "OpenGL" : "software");
    std::fflush(stdout);
    return app.exec();
}
