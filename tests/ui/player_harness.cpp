// The lesson player alone in a window, against an in-process demo platform:
// for screenshots under Xvfb and for timing the first frame before the
// content screen exists around it. Not a test.
//
// player_harness [--locale ar|en] [--lesson SLUG] [--show speed|quality|fullscreen|none]
//                [--measure N] [--switch-to SLUG] [--seek]
// Prints "ready" once the picture plays and the asked-for state shows; with
// --measure, opens the lesson N times and prints each first-frame time; with
// --switch-to, plays the lesson, then gives the same player the other one, as
// the course screen does, and prints both first-frame times; with --seek,
// plays the lesson, presses Right (5 s on) and prints the time to the first
// frame drawn at the new position.

#include "config/settings.h"
#include "core/services/localization.h"
#include "demo_session.h"
#include "di/service_registry.h"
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

#include <cstdio>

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
    function show(lesson) { loader.active = false; url = lesson; loader.active = lesson !== "" }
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
    options.addOption({ "switch-to", "after the lesson, time the first frame of this one in the same player", "slug" });
    options.addOption({ "seek", "time Right (5 s on) to the first frame after it" });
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
    const QString url = web + "/hls/" + options.value("lesson") + "/master.m3u8";
    const auto open = [&] {
        QMetaObject::invokeMethod(host, "show", Q_ARG(QVariant, url));
        auto *player = findItem(qml.window->contentItem(), "hlsVideoPlayer");
        return qobject_cast<HlsVideoPlayerState *>(player->property("lesson").value<QObject *>());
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

    if (options.isSet("switch-to")) {
        HlsVideoPlayerState *lesson = open();
        if (!QTest::qWaitFor([&] { return lesson->firstFrameMilliseconds() >= 0; }, 30000))
            return 1;
        std::printf("first lesson %d ms\n", lesson->firstFrameMilliseconds());
        QTest::qWait(1000);
        // The binding hands the player its next lesson, which resets the time.
        host->setProperty("url", web + "/hls/" + options.value("switch-to") + "/master.m3u8");
        if (!QTest::qWaitFor([&] { return lesson->firstFrameMilliseconds() >= 0; }, 30000))
            return 1;
        std::printf("second lesson %d ms\n", lesson->firstFrameMilliseconds());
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
