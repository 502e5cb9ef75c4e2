// The lesson player against the demo platform's streams: the Referer rule,
// a decoded picture, the speed and quality menus, the tap on the picture, the
// keyboard, the remembered position, keeping the display awake over a private
// session bus, and the watermark's moves.
// Under Xvfb (ctest's *_opengl run) the same cases draw through OpenGL.

#include "config/settings.h"
#include "core/services/hive_services.h"
#include "core/services/translations.h"
#include "demo_session.h"
#include "di/service_registry.h"
#include "features/player/hls_video_player_state.h"
#include "features/player/watermark_overlay_state.h"
#include "features/session/current_user_controller.h"
#include "platform/mpv_player.h"
#include "platform/wake_lock.h"
#include "support/backend_fixture.h"
#include "support/fake_platform.h"
#include "support/fake_timers.h"
#include "support/lesson_host.h"
#include "support/log_capture.h"
#include "support/private_session_bus.h"
#include "support/qml_fixture.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QtTest>

#include <filesystem>
#include <thread>

using namespace merdiva;
using namespace merdiva::test;
using namespace std::chrono_literals;

namespace {

constexpr int kLoadTimeout = 30000; // a loaded machine decodes slowly
// Paths on the demo platform's web site. show() puts m_web in front of them, and the joined
// address is also the key under which a lesson's position is looked up.
const char *const kShortLesson = "/hls/py-intro/master.m3u8";
const char *const kOtherLesson = "/hls/web-css/master.m3u8";
const char *const kLongLesson = "/hls/player-long/master.m3u8";

// org.freedesktop.ScreenSaver as a desktop offers it, recording its calls.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    // Kept in order of arrival. Cases compare the whole list, so an extra, missing or misplaced
    // call fails them too.
    QStringList calls;

public Q_SLOTS:
    // The cookie goes back to 0 along with the list, so the first Inhibit of each case returns 1
    // and a case can expect "UnInhibit 1" by number.
    void reset()
    {
        calls.clear();
        m_cookie = 0;
    }

    // Increments before returning, so the cookies after a reset are 1, 2 and so on. UnInhibit
    // records the cookie it is given, which shows which of several inhibitions was released.
    uint Inhibit(const QString &application, const QString &reason)
    {
        calls << QStringLiteral("Inhibit %1: %2").arg(application, reason);
        return ++m_cookie;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }

private:
    uint m_cookie = 0;
};

// Depth-first search that tests an item before its children and returns the first match, or null.
// It walks the visual tree (childItems), not QObject ownership, so an item moved to another visual
// parent is found under the new one.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root == nullptr)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (auto *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Share of pixels in `area` that are clearly not black.
double litShare(const QImage &image, QRect area)
{
    // Looks at every fourth pixel in both directions, about one in sixteen. QRect::bottom() and
    // right() are the last row and column inside the area, hence the <= in the loops.
    int lit = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); y += 4) {
        for (int x = area.left(); x <= area.right(); x += 4) {
            const QColor pixel = image.pixelColor(x, y);
            // The three channels are added up, at most 765. A grey of 50, 50, 50 gives 150 and
            // counts as lit; 40, 40, 40 gives exactly 120 and does not.
            lit += pixel.red() + pixel.green() + pixel.blue() > 120 ? 1 : 0;
            ++all;
        }
    }
    // An empty area gives 0 instead of a division by zero, so a caller asking for a minimum share
    // fails.
    return all == 0 ? 0 : double(lit) / all;
}

// Pixels of the stream's yellow clock (top left of the picture when upright).
int yellowPixels(const QImage &image, QRect area)
{
    // Samples every second pixel both ways, so the result is roughly a quarter of the yellow
    // pixels. It is a raw count, not a share: compare it only between areas of the same size.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QColor pixel = image.pixelColor(x, y);
            count += pixel.red() > 180 && pixel.green() > 180 && pixel.blue() < 90 ? 1 : 0;
        }
    }
    return count;
}

QByteArray readFile(const std::filesystem::path &path)
{
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts instead of testing for presence, so a Referer sent twice shows up as 2. Header names are
// compared without regard to case.
int countReferers(const demo::ReceivedRequest &request)
{
    return int(std::count_if(request.headers.begin(), request.headers.end(), [](const auto &header) {
        return QString::fromStdString(header.first).compare("referer", Qt::CaseInsensitive) == 0;
    }));
}

} // namespace

class TestHlsVideoPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A session bus of our own, where the fake screensaver lives.
        QVERIFY2(m_bus.start(), "dbus-daemon did not start");
        QVERIFY(m_bus.serve(QStringLiteral("org.freedesktop.ScreenSaver"),
            QStringLiteral("/org/freedesktop/ScreenSaver"), &m_screenSaver));
        // Asks through this process's own sessionBus(), which proves that the process is connected
        // to the bus where the fake is registered.
        QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.ScreenSaver")));
    }

    void init()
    {
        // The platform comes first because the backend fixture and m_web are both made from its
        // origins.
        m_demo = std::make_unique<DemoSession>();
        m_web = QString::fromStdString(m_demo->platform.webOrigin());
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_demo->platform.serviceOrigin()));
        // The first case expects exactly this value in the Referer of the stream requests.
        registry().find<Settings>().webOrigin = m_web;
        registry().put(createWakeLock(), { .permanent = true });
        m_timers = std::make_unique<FakeTimers>();
        // The watermark takes its timers from m_timers, so a case can move a whole minute on
        // without waiting. The date remains the real one. This has to be registered before the
        // window is loaded below.
        registry().put(std::make_unique<WatermarkClock>(WatermarkClock { m_timers->factory(), &QDate::currentDate }),
            { .permanent = true });
        UserModel student;
        // The id comes back as "41" in the position lookups, and the name and mobile number in the
        // expected watermark text. Change them together.
        student.id = 41;
        student.full_name = "Sara Ali";
        student.mobile = "971501234567";
        registry().find<CurrentUserController>().setDesktopUser(student);
        m_qml = std::make_unique<QmlFixture>(QmlFixture::OnRegistry {});
        m_host = m_qml->load(kLessonHostQml);
        m_qml->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_qml->window.get()));
        // Calls of the previous case still on the bus arrive before the reset.
        QTest::qWait(200);
        m_screenSaver.reset();
    }

    void cleanup()
    {
        // The window goes first, while the backend, the timers and the platform behind its items
        // still exist. The platform, from which the backend was made, goes last. m_host must not
        // be used again until init() sets it.
        m_qml.reset();
        m_backend.reset();
        m_timers.reset();
        m_demo.reset();
    }

    void decodedFrameArrivesWithTheRefererAlone()
    {
        auto *lesson = show(kShortLesson);
        QVERIFY(lesson);
        auto *view = findItem(m_qml->window->contentItem(), QStringLiteral("videoView"));
        QVERIFY(view);
        const bool openGl = m_qml->window->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL;
        QCOMPARE(QString::fromLatin1(view->metaObject()->className()),
            openGl ? QStringLiteral("merdiva::MpvOpenGlVideoItem") : QStringLiteral("merdiva::MpvSoftwareVideoItem"));
        // The variable says which renderer the run is meant to test. Without this line an OpenGL
        // run that fell back to software would pass, since the check above accepts either item
        // with its matching renderer.
        QCOMPARE(openGl, qEnvironmentVariableIsSet("MERDIVA_EXPECT_OPENGL"));
        QTRY_VERIFY_WITH_TIMEOUT(view->property("framesDrawn").toInt() >= 3, kLoadTimeout);
        QVERIFY(lesson->firstFrameMilliseconds() > 0);

        // The picture is the test pattern, not black: 960 x 540 is 16:9 already.
        const QImage image = m_qml->window->grabWindow();
        // Leaves out 60 pixels at the top and 100 at the bottom. In an image 600 high the area
        // covers rows 60 to 499.
        const QRect picture(0, 60, image.width(), image.height() - 160);
        QVERIFY2(litShare(image, picture) > 0.3, qPrintable(QString::number(litShare(image, picture))));
        // Upright: the clock is at the top left, not the bottom left.
        const int width = image.width() * 3 / 10;
        // Two corner areas of equal size are compared. For an image of 960 x 540 they are 288 wide
        // and 108 high: rows 0 to 107 at the top and 432 to 539 at the bottom.
        const int band = image.height() / 5;
        const int top = yellowPixels(image, QRect(0, 0, width, band));
        const int bottom = yellowPixels(image, QRect(0, image.height() - band, width, band));
        // The top needs more than 50 samples and more than four times the bottom's count: 60
        // against 14 passes, 60 against 15 does not. The ratio catches a flipped picture even when
        // both corners hold some yellow.
        QVERIFY2(top > 50 && top > 4 * bottom, qPrintable(QStringLiteral("%1 / %2").arg(top).arg(bottom)));

        // The loop below skips requests that are not for the stream, so it would also pass if
        // there were none. These counters make sure a playlist and a segment were really checked.
        int master = 0;
        int segments = 0;
        for (const auto &request : m_demo->platform.received()) {
            if (request.site != "web" || !request.path.starts_with("/hls/"))
                continue;
            const QString what = QString::fromStdString(request.path);
            QCOMPARE(countReferers(request), 1);
            QCOMPARE(QString::fromStdString(request.header("Referer")), m_web);
            QVERIFY2(!request.hasHeader("x-api-key"), qPrintable(what));
            QVERIFY2(!request.hasHeader("Authorization"), qPrintable(what));
            // 206 is the normal answer to a request for a byte range.
            QVERIFY2(request.status == 200 || request.status == 206, qPrintable(what));
            master += request.path.ends_with("/master.m3u8") ? 1 : 0;
            segments += request.path.ends_with(".ts") ? 1 : 0;
        }
        QVERIFY(master >= 1);
        QVERIFY(segments >= 1);
    }

    void speedMenuMarksAndSetsTheSpeed()
    {
        auto *lesson = show(kShortLesson);
        QTRY_VERIFY_WITH_TIMEOUT(lesson->player()->loaded(), kLoadTimeout);
        auto *button = item("speedButton");
        QCOMPARE(button->property("label").toString(), QStringLiteral("1.0x"));
        QCOMPARE(button->property("toolTip").toString(), QStringLiteral("Playback speed"));

        // Set on the lesson's state and not through the menu, so this half checks that the button
        // and the check mark follow the state. The click further down checks the other direction.
        lesson->_setPlaybackSpeed(1.5);
        QCOMPARE(button->property("label").toString(), QStringLiteral("1.5x"));
        click(button);
        QTRY_VERIFY(button->property("menuOpen").toBool());
        QStringList marked;
        // isVisible() is also false while a parent is hidden, so the marks can only be read with
        // the menu open. Collecting all marked entries catches a second mark as well as a wrong
        // one.
        for (int i = 0; i < 4; ++i) {
            auto *choice = item(qPrintable(QStringLiteral("speedButtonChoice%1").arg(i)));
            QVERIFY(choice);
            if (findItem(choice, QStringLiteral("checkMark"))->isVisible())
                marked << choice->property("modelData").toString();
        }
        QCOMPARE(marked, QStringList { QStringLiteral("1.5x") });

        clickChoice("speedButtonChoice", 0);
        // Only the engine's speed is waited for; the label and the lesson's own value must already
        // agree once it has changed.
        QTRY_COMPARE(lesson->player()->speed(), 0.5);
        QCOMPARE(button->property("label").toString(), QStringLiteral("0.5x"));
        QCOMPARE(lesson->playbackSpeed(), 0.5);
    }

    // The next lesson, after the last one's end as the course goes on, plays
    // on the same engine and starts as a new player would.
    void aNewLessonStartsAsOnANewPlayer()
    {
        auto *first = show(kLongLesson);
        MpvPlayer *engine = first->player();
        QTRY_VERIFY_WITH_TIMEOUT(engine->loaded() && engine->videoVariants().size() == 2, kLoadTimeout);
        mpv_handle *const handle = engine->core()->handle();
        first->_setPlaybackSpeed(2.0);
        engine->setVolume(50);
        engine->setMute(true);
        first->_toggleControls();
        first->setQuality(1);
        QTRY_VERIFY(engine->speed() == 2.0 && engine->volume() == 50 && engine->mute() && first->qualityIndex() == 1);
        QSignalSpy ended(engine, &MpvPlayer::endReached);
        engine->seekTo(engine->duration() - 1);
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty() && engine->pause(), kLoadTimeout);
        m_timers->advance(5s);
        auto *watermark = item("watermarkOverlay")->findChild<WatermarkOverlayState *>();
        QSignalSpy moves(watermark, &WatermarkOverlayState::alignmentChanged);
        QSignalSpy finished(first, &HlsVideoPlayerState::lessonFinished);
        const std::size_t requestsBefore = m_demo->platform.received().size();

        auto *second = show(kShortLesson);
        QCOMPARE(second, first);
        QCOMPARE(second->player(), engine);
        QCOMPARE(engine->core()->handle(), handle);
        // Nothing of the last lesson is reported as the new one's.
        QVERIFY(!engine->loaded());
        QCOMPARE(engine->position(), 0.0);
        QCOMPARE(engine->duration(), 0.0);
        QCOMPARE(second->firstFrameMilliseconds(), -1);
        QTRY_VERIFY_WITH_TIMEOUT(second->firstFrameMilliseconds() >= 0, kLoadTimeout);
        // It plays, though the last one stopped paused at its end, its own
        // stream of 6 s, not the last one's 75.
        QTRY_VERIFY_WITH_TIMEOUT(!engine->pause() && engine->position() > 0.2, kLoadTimeout);
        QTRY_VERIFY(std::abs(engine->duration() - 6) < 0.5);
        QVERIFY(finished.isEmpty());
        const auto requests = m_demo->platform.received();
        QVERIFY(std::any_of(requests.begin() + std::ptrdiff_t(requestsBefore), requests.end(),
            [](const demo::ReceivedRequest &request) { return request.path.starts_with("/hls/py-intro/"); }));

        QCOMPARE(item("speedButton")->property("label").toString(), QStringLiteral("1.0x"));
        QTRY_COMPARE(engine->speed(), 1.0);
        QTRY_COMPARE(engine->volume(), 100.0);
        QVERIFY(!engine->mute());
        QVERIFY(second->showControls());
        QVERIFY(item("playerButtons")->isVisible());
        QCOMPARE(second->qualityIndex(), 0);
        QCOMPARE(engine->videoVariant(), 0);
        // The watermark is placed anew and keeps its own 10 s from now.
        QCOMPARE(moves.size(), 1);
        QCOMPARE(m_timers->live(), std::size_t(1));
        m_timers->advance(5s);
        QCOMPARE(moves.size(), 1);
        m_timers->advance(5s);
        QCOMPARE(moves.size(), 2);
    }

    // The student picks another lesson while one plays past its finishing
    // share: what the engine still reports of the last one (its place, its
    // end) is not taken for the new one's.
    void theLastLessonsEventsNeverReachTheNext()
    {
        auto *lesson = show(kLongLesson);
        MpvPlayer *engine = lesson->player();
        QTRY_VERIFY_WITH_TIMEOUT(engine->loaded() && engine->duration() > 60, kLoadTimeout);
        QSignalSpy finished(lesson, &HlsVideoPlayerState::lessonFinished);
        engine->seekTo(engine->duration() - 3);
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 1 && !engine->pause(), kLoadTimeout);
        // The engine's reports of the playing lesson pile up unread, then the
        // next lesson is given before any of them is read.
        std::this_thread::sleep_for(300ms);
        const QString next = m_web + QLatin1String(kShortLesson);
        show(kShortLesson);
        finished.clear();
        double furthest = 0;
        connect(engine, &MpvPlayer::positionChanged, this, [&] { furthest = std::max(furthest, engine->position()); });
        // The new lesson's own stream, 6 s long, playing.
        QTRY_VERIFY_WITH_TIMEOUT(
            engine->loaded() && std::abs(engine->duration() - 6) < 0.5 && engine->position() > 1, kLoadTimeout);
        QVERIFY2(finished.isEmpty(), "the last lesson's place or end finished the new one");
        // The controls never showed the last lesson's place as the new one's.
        QVERIFY2(furthest < 7, qPrintable(QString::number(furthest)));
        const auto stored = registry().find<HiveServices>().getLessonPosition(QStringLiteral("41"), next);
        QVERIFY2(!stored || *stored < 5, qPrintable(QString::number(stored.value_or(-1))));
        // Its own end finishes it, once.
        QSignalSpy ended(engine, &MpvPlayer::endReached);
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), kLoadTimeout);
        QCOMPARE(finished.size(), 1);
    }

    // Lessons picked one after another faster than the UI thread reads the
    // engine's reports: the last one plays, and the player reports it alone,
    // not the failure of the one before.
    void lessonsPickedInQuickSuccessionPlayTheLast()
    {
        auto *lesson = show(kShortLesson);
        MpvPlayer *engine = lesson->player();
        QTRY_VERIFY_WITH_TIMEOUT(engine->loaded(), kLoadTimeout);
        QSignalSpy failed(engine, &MpvPlayer::playbackFailed);
        // A lesson whose stream is missing (404) fails while nobody reads the
        // engine, and one that plays starts, unread too.
        show("/hls/missing/master.m3u8");
        std::this_thread::sleep_for(500ms);
        show(kOtherLesson);
        std::this_thread::sleep_for(500ms);
        show(kLongLesson);
        QTRY_VERIFY_WITH_TIMEOUT(lesson->firstFrameMilliseconds() >= 0, kLoadTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(engine->loaded() && engine->position() > 0.5, kLoadTimeout);
        QVERIFY2(std::abs(engine->duration() - 75) < 1, qPrintable(QString::number(engine->duration())));
        QVERIFY(!engine->pause());
        QCOMPARE(failed.size(), 0);
    }

    void aTapHidesAndShowsTheSpeedButton()
    {
        auto *lesson = show(kShortLesson);
        auto *buttons = item("playerButtons");
        QVERIFY(buttons->isVisible());
        auto *stage = item("playerStage");
        // Half way across and a third of the way down: (450, 200) on a stage of 900 x 600.
        // mouseClick() takes window coordinates, hence the mapping from the stage.
        const QPoint middle = stage->mapToScene(QPointF(stage->width() / 2, stage->height() / 3)).toPoint();
        QTest::mouseClick(m_qml->window.get(), Qt::LeftButton, {}, middle);
        QTRY_VERIFY(!buttons->isVisible());
        QVERIFY(!lesson->showControls());
        QTest::mouseClick(m_qml->window.get(), Qt::LeftButton, {}, middle);
        QTRY_VERIFY(buttons->isVisible());
        // Playing on does not hide it.
        QTRY_VERIFY_WITH_TIMEOUT(lesson->player()->position() > 2, kLoadTimeout);
        QVERIFY(buttons->isVisible());
    }

    void qualityMenuListsTheVariants()
    {
        auto *lesson = show(kShortLesson);
        QTRY_VERIFY_WITH_TIMEOUT(lesson->player()->loaded(), kLoadTimeout);
        // "Auto" takes index 0, so label i belongs to entry i - 1 of videoVariants().
        QCOMPARE(lesson->qualityLabels(), QStringList({ "Auto", "360p", "240p" }));
        QCOMPARE(lesson->qualityIndex(), 0);
        auto *button = item("qualityButton");
        QVERIFY(button->isVisible());
        // Shown once the variants are known: wait for the row to place it.
        QTRY_VERIFY(button->x() + button->width() < item("speedButton")->x());
        click(button);
        QTRY_VERIFY(button->property("menuOpen").toBool());
        clickChoice("qualityButtonChoice", 2);
        QTRY_COMPARE(lesson->qualityIndex(), 2);
        QCOMPARE(button->property("label").toString(), QStringLiteral("240p"));
        // Label 2, "240p", is therefore variant 1. Comparing its id with the engine's shows that
        // the choice reached the engine and not just the button.
        const int chosen = lesson->player()->videoVariants().at(1).toMap().value("id").toInt();
        QCOMPARE(lesson->player()->videoVariant(), chosen);
    }

    void keysDriveTheEngine_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("property"); // of the engine, or "fullScreen" of the lesson
        // The type matters here: the comparison in the test allows a tolerance for doubles and
        // demands equality for everything else, such as the booleans of "pause" and "mute".
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after");
        // Each case starts paused at 0:30 with the volume at 50.
        QTest::newRow("Space plays") << int(Qt::Key_Space) << "pause" << QVariant(true) << QVariant(false);
        QTest::newRow("K plays") << int(Qt::Key_K) << "pause" << QVariant(true) << QVariant(false);
        QTest::newRow("Right: 5 s on") << int(Qt::Key_Right) << "position" << QVariant(30.0) << QVariant(35.0);
        QTest::newRow("Left: 5 s back") << int(Qt::Key_Left) << "position" << QVariant(30.0) << QVariant(25.0);
        QTest::newRow("L: 10 s on") << int(Qt::Key_L) << "position" << QVariant(30.0) << QVariant(40.0);
        QTest::newRow("J: 10 s back") << int(Qt::Key_J) << "position" << QVariant(30.0) << QVariant(20.0);
        QTest::newRow("Up: louder") << int(Qt::Key_Up) << "volume" << QVariant(50.0) << QVariant(55.0);
        QTest::newRow("Down: quieter") << int(Qt::Key_Down) << "volume" << QVariant(50.0) << QVariant(45.0);
        QTest::newRow("M mutes") << int(Qt::Key_M) << "mute" << QVariant(false) << QVariant(true);
        QTest::newRow("F: full screen") << int(Qt::Key_F) << "fullScreen" << QVariant(false) << QVariant(true);
    }

    void keysDriveTheEngine()
    {
        QFETCH(int, key);
        QFETCH(QString, property);
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        auto *lesson = showPausedAtHalfAMinute();
        QVERIFY(lesson);
        MpvPlayer *player = lesson->player();
        QObject *target = property == QLatin1String("fullScreen") ? static_cast<QObject *>(lesson) : player;
        const auto value = [&] { return target->property(qPrintable(property)); };
        const auto near = [](const QVariant &a, const QVariant &b) {
            return a.typeId() == QMetaType::Double ? std::abs(a.toDouble() - b.toDouble()) < 0.3 : a == b;
        };
        QVERIFY(near(value(), before));

        item("playerStage")->forceActiveFocus();
        QTest::keyClick(m_qml->window.get(), Qt::Key(key));
        QTRY_VERIFY2(near(value(), after), qPrintable(value().toString()));
    }

    // Tab goes from the picture through every control in order, each marked
    // where the keyboard is and named as a screen reader reads it.
    void tabReachesEveryControl()
    {
        auto *lesson = show(kLongLesson);
        MpvPlayer *player = lesson->player();
        QTRY_VERIFY_WITH_TIMEOUT(player->loaded(), kLoadTimeout);
        player->setPause(true);
        QTRY_VERIFY(player->pause());
        QTRY_VERIFY(item("qualityButton")->isVisible());
        item("playerStage")->forceActiveFocus();
        QStringList names;
        for (int stop = 0; stop < 7; ++stop) {
            QTest::keyClick(m_qml->window.get(), Qt::Key_Tab);
            QQuickItem *focused = m_qml->window->activeFocusItem();
            QVERIFY(focused != nullptr && item("playerStage")->isAncestorOf(focused));
            QVERIFY2(findItem(focused, QStringLiteral("focusMark"))->isVisible(), qPrintable(focused->objectName()));
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(focused);
            names << (accessible != nullptr ? accessible->text(QAccessible::Name) : QString());
        }
        QCOMPARE(names,
            (QStringList { translate(QStringLiteral("playerPlay")), translate(QStringLiteral("playerSeek")),
                translate(QStringLiteral("playerMute")), translate(QStringLiteral("playerVolume")),
                translate(QStringLiteral("playerFullScreen")),
                translate(QStringLiteral("playerQuality")) + QLatin1Char(' ')
                    + translate(QStringLiteral("playerQualityAuto")),
                QStringLiteral("Playback speed 1.0x") }));
    }

    // The keys run the control that Tab has reached as a click does; a menu
    // opens on its current choice, the arrow keys move in it.
    void theKeysRunTheControlTabReached_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("property"); // of the engine, or of the lesson
        QTest::addColumn<QVariant>("after");
        // Each case starts paused at 0:30 with the volume at 50.
        QTest::newRow("Space on play") << "playPauseButton" << QList<int> { Qt::Key_Space } << "pause"
                                       << QVariant(false);
        QTest::newRow("Right on the seek bar: 5 s on")
            << "seekBar" << QList<int> { Qt::Key_Right } << "position" << QVariant(35.0);
        QTest::newRow("Return on mute") << "muteButton" << QList<int> { Qt::Key_Return } << "mute" << QVariant(true);
        QTest::newRow("Left on the volume: quieter")
            << "volumeSlider" << QList<int> { Qt::Key_Left } << "volume" << QVariant(45.0);
        QTest::newRow("Enter on full screen")
            << "fullScreenButton" << QList<int> { Qt::Key_Enter } << "fullScreen" << QVariant(true);
        QTest::newRow("Return on quality, Down, Return")
            << "qualityButton" << QList<int> { Qt::Key_Return, Qt::Key_Down, Qt::Key_Return } << "qualityIndex"
            << QVariant(1);
        QTest::newRow("Space on speed, Down, Down, Space")
            << "speedButton" << QList<int> { Qt::Key_Space, Qt::Key_Down, Qt::Key_Down, Qt::Key_Space }
            << "playbackSpeed" << QVariant(2.0);
    }

    void theKeysRunTheControlTabReached()
    {
        QFETCH(QString, control);
        QFETCH(QList<int>, keys);
        QFETCH(QString, property);
        QFETCH(QVariant, after);
        auto *lesson = showPausedAtHalfAMinute();
        QVERIFY(lesson);
        MpvPlayer *player = lesson->player();
        QTRY_VERIFY(item("qualityButton")->isVisible());
        item("playerStage")->forceActiveFocus();
        for (int stop = 0; stop < 8 && m_qml->window->activeFocusItem()->objectName() != control; ++stop)
            QTest::keyClick(m_qml->window.get(), Qt::Key_Tab);
        QCOMPARE(m_qml->window->activeFocusItem()->objectName(), control);

        QTest::keyClick(m_qml->window.get(), Qt::Key(keys.first()));
        if (keys.size() > 1) {
            // The menu open, its current choice with the keyboard.
            QTRY_VERIFY(item(qPrintable(control))->property("menuOpen").toBool());
            QTRY_COMPARE(m_qml->window->activeFocusItem()->objectName(),
                control + QStringLiteral("Choice%1").arg(item(qPrintable(control))->property("currentIndex").toInt()));
        }
        for (const int key : keys.mid(1))
            QTest::keyClick(m_qml->window.get(), Qt::Key(key));
        const bool ofTheLesson = lesson->metaObject()->indexOfProperty(qPrintable(property)) >= 0;
        QObject *target = ofTheLesson ? static_cast<QObject *>(lesson) : player;
        const auto value = [&] { return target->property(qPrintable(property)); };
        QTRY_VERIFY2(value().typeId() == QMetaType::Double ? std::abs(value().toDouble() - after.toDouble()) < 0.3
                                                           : value() == after,
            qPrintable(value().toString()));
    }

    // A lesson played to its end is not a dead end: play starts it again,
    // seeking back goes back.
    void theEndOfALessonAnswersTheControls_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("from"); // 0: the start
        QTest::addColumn<double>("to"); // seconds before the end
        QTest::newRow("Space plays from the start") << int(Qt::Key_Space) << 0.0 << 0.0;
        QTest::newRow("K plays from the start") << int(Qt::Key_K) << 0.0 << 0.0;
        QTest::newRow("Left: 5 s back") << int(Qt::Key_Left) << -1.0 << 5.0;
        QTest::newRow("J: 10 s back") << int(Qt::Key_J) << -1.0 << 10.0;
    }

    void theEndOfALessonAnswersTheControls()
    {
        QFETCH(int, key);
        QFETCH(double, from);
        QFETCH(double, to);
        auto *lesson = show(kLongLesson);
        MpvPlayer *player = lesson->player();
        QTRY_VERIFY_WITH_TIMEOUT(player->loaded() && player->duration() > 0, kLoadTimeout);
        QSignalSpy ended(player, &MpvPlayer::endReached);
        QSignalSpy finished(lesson, &HlsVideoPlayerState::lessonFinished);
        player->seekTo(player->duration() - 1);
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), kLoadTimeout);
        QVERIFY(player->pause());
        const double duration = player->duration();
        // Finished once, though both the share and the end were passed.
        QCOMPARE(finished.size(), 1);

        item("playerStage")->forceActiveFocus();
        QTest::keyClick(m_qml->window.get(), Qt::Key(key));
        if (from == 0) {
            QTRY_VERIFY_WITH_TIMEOUT(
                !player->pause() && player->position() > 0 && player->position() < 5, kLoadTimeout);
        } else {
            QTRY_VERIFY2_WITH_TIMEOUT(std::abs(player->position() - (duration - to)) < 1.5,
                qPrintable(QStringLiteral("%1 of %2").arg(player->position()).arg(duration)), kLoadTimeout);
            // And it plays on from there when asked.
            QTest::keyClick(m_qml->window.get(), Qt::Key_Space);
            QTRY_VERIFY_WITH_TIMEOUT(!player->pause(), kLoadTimeout);
            QVERIFY2(player->position() > duration - to - 1.5 && player->position() < duration - 0.2,
                qPrintable(QString::number(player->position())));
        }
    }

    // N / P and the two buttons ask the course screen for the next or the
    // previous lesson, only where the course has one.
    void nextAndPreviousAskTheCourse()
    {
        auto *lesson = show(kShortLesson);
        QSignalSpy next(lesson, &HlsVideoPlayerState::nextLessonRequested);
        QSignalSpy previous(lesson, &HlsVideoPlayerState::previousLessonRequested);
        QVERIFY(!item("nextLessonButton")->isVisible());
        QVERIFY(!item("previousLessonButton")->isVisible());
        item("playerStage")->forceActiveFocus();
        QTest::keyClick(m_qml->window.get(), Qt::Key_N);
        QTest::keyClick(m_qml->window.get(), Qt::Key_P);
        QCOMPARE(next.size() + previous.size(), 0);

        lesson->setHasNextLesson(true);
        QTRY_VERIFY(item("nextLessonButton")->isVisible());
        QVERIFY(!item("previousLessonButton")->isVisible());
        QVERIFY(item("nextLessonButton")->property("tip").toString().endsWith(QStringLiteral(" (N)")));
        QTest::keyClick(m_qml->window.get(), Qt::Key_N);
        QTest::keyClick(m_qml->window.get(), Qt::Key_P);
        QCOMPARE(next.size(), 1);
        QCOMPARE(previous.size(), 0);
        click(item("nextLessonButton"));
        QCOMPARE(next.size(), 2);

        lesson->setHasPreviousLesson(true);
        QTRY_VERIFY(item("previousLessonButton")->isVisible());
        item("playerStage")->forceActiveFocus();
        QTest::keyClick(m_qml->window.get(), Qt::Key_P);
        QCOMPARE(previous.size(), 1);
    }

    void escapeLeavesFullScreen()
    {
        auto *lesson = show(kShortLesson);
        item("playerStage")->forceActiveFocus();
        QTest::keyClick(m_qml->window.get(), Qt::Key_F);
        // The state must change with the key press itself, while moving the stage to its new
        // parent may take a few turns of the event loop and is waited for.
        QVERIFY(lesson->fullScreen());
        // The stage covers the window, the watermark with it.
        QTRY_COMPARE(item("playerStage")->parentItem(), m_qml->window->contentItem());
        QCOMPARE(item("watermarkOverlay")->parentItem(), item("playerStage"));
        QTest::keyClick(m_qml->window.get(), Qt::Key_Escape);
        QVERIFY(!lesson->fullScreen());
        QTRY_VERIFY(item("playerStage")->parentItem() != m_qml->window->contentItem());
    }

    void aLessonContinuesWhereTheStudentLeftIt()
    {
        auto *lesson = show(kLongLesson);
        QTRY_VERIFY_WITH_TIMEOUT(lesson->player()->loaded(), kLoadTimeout);
        lesson->player()->seekTo(60);
        QTRY_VERIFY(std::abs(lesson->player()->position() - 60) < 0.5);
        lesson->player()->setPause(true);
        QTRY_VERIFY(lesson->player()->pause());
        // Disposes of the player. The position is read from storage straight after this, so it
        // must have been saved by the time show() returns.
        show("");
        const QString url = m_web + QLatin1String(kLongLesson);
        const auto stored = registry().find<HiveServices>().getLessonPosition(QStringLiteral("41"), url);
        QVERIFY(stored);
        QVERIFY2(std::abs(*stored - 60) < 1, qPrintable(QString::number(*stored)));

        lesson = show(kLongLesson);
        QTRY_VERIFY_WITH_TIMEOUT(lesson->player()->loaded(), kLoadTimeout);
        // Waits for a position above 0, so that a value read before playback reports its place is
        // not compared with 60.
        QTRY_VERIFY(lesson->player()->position() > 0);
        QVERIFY2(
            std::abs(lesson->player()->position() - 60) < 1, qPrintable(QString::number(lesson->player()->position())));
        show("");

        // Signed out and in again: from the start.
        auto &users = registry().find<CurrentUserController>();
        // A copy, because the user is signed out on the next line and this value signs the same
        // student in again.
        const UserModel student = *users.desktopUser();
        users.logUserOut();
        // Signing out must remove the stored position, not merely ignore it.
        QVERIFY(!registry().find<HiveServices>().getLessonPosition(QStringLiteral("41"), url));
        users.setDesktopUser(student);
        lesson = show(kLongLesson);
        QTRY_VERIFY_WITH_TIMEOUT(lesson->player()->loaded(), kLoadTimeout);
        // The limit is 5 and not 0 because the lesson may already have played a little by the time
        // it is seen as loaded. It is still far from the 60 stored earlier.
        QVERIFY2(lesson->player()->position() < 5, qPrintable(QString::number(lesson->player()->position())));
    }

    void theDisplayStaysAwakeWhilePlaying()
    {
        auto *lesson = show(kLongLesson);
        const QString inhibit = QStringLiteral("Inhibit Merdiva Academy: Playing a lesson");
        // The first call comes only once the stream is under way, hence the long timeout; the
        // later calls follow at once and use the default one.
        QTRY_COMPARE_WITH_TIMEOUT(m_screenSaver.calls, QStringList { inhibit }, kLoadTimeout);
        QVERIFY(registry().find<WakeLock>().held());

        lesson->player()->setPause(true);
        QTRY_COMPARE(m_screenSaver.calls, QStringList({ inhibit, "UnInhibit 1" }));
        lesson->player()->setPause(false);
        // The second Inhibit receives cookie 2, so the release at the end must name 2. Releasing 1
        // again would leave the display inhibited.
        QTRY_COMPARE(m_screenSaver.calls, QStringList({ inhibit, "UnInhibit 1", inhibit }));

        // Going back from the content screen disposes of the player.
        show("");
        // The lock's own state is checked without waiting, since it must be free when show()
        // returns. The call needs time to cross the bus, so the list below is waited for.
        QVERIFY(!registry().find<WakeLock>().held());
        QTRY_COMPARE(m_screenSaver.calls, QStringList({ inhibit, "UnInhibit 1", inhibit, "UnInhibit 2" }));
    }

    void playbackPausesInTheBackgroundAndStaysPaused()
    {
        auto *lesson = show(kLongLesson);
        QTRY_VERIFY_WITH_TIMEOUT(lesson->player()->playing(), kLoadTimeout);
        m_qml->window->showMinimized();
        QTRY_VERIFY(lesson->player()->pause());
        m_qml->window->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(m_qml->window.get()));
        // Gives events still queued from restoring the window a chance to resume playback before
        // the pause is checked.
        QCoreApplication::processEvents();
        QVERIFY(lesson->player()->pause());
        QVERIFY(!registry().find<WakeLock>().held());
    }

    void theWatermarkMovesSixTimesAMinutePlayingOrPaused()
    {
        auto *lesson = show(kLongLesson);
        QTRY_VERIFY_WITH_TIMEOUT(lesson->player()->playing(), kLoadTimeout);
        auto *overlay = item("watermarkOverlay");
        auto *watermark = overlay->findChild<WatermarkOverlayState *>();
        QVERIFY(watermark);
        QCOMPARE(overlay->property("watermarkText").toString(),
            QStringLiteral("Sara Ali\n971501234567\n") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        QSignalSpy moves(watermark, &WatermarkOverlayState::alignmentChanged);

        // Six moves in 60 seconds is one every ten. The time is simulated, so the count is exact
        // and can be compared without a retry.
        m_timers->advance(60s);
        QCOMPARE(moves.size(), 6);
        // The pause has to reach the engine before time moves on, or the second minute would not
        // test the paused state.
        lesson->player()->setPause(true);
        QTRY_VERIFY(!lesson->player()->playing());
        m_timers->advance(60s);
        QCOMPARE(moves.size(), 12);
        const QPointF place = overlay->property("alignment").toPointF();
        QVERIFY(std::abs(place.x()) <= 0.9 && std::abs(place.y()) <= 0.9);

        show("");
        // No timer may outlive the player. The spy keeps its count after the watermark is gone, so
        // the last comparison also shows that nothing moved afterwards.
        QCOMPARE(m_timers->live(), std::size_t(0));
        m_timers->advance(60s);
        QCOMPARE(moves.size(), 12);
    }

    void aStreamThatBreaksMidLessonLeavesTheLessonUsable_data()
    {
        QTest::addColumn<int>("status"); // 0: the segment never comes
        QTest::addColumn<QString>("logged"); // in the development log
        QTest::newRow("a segment answers 404") << 404 << "404";
        QTest::newRow("a segment stalls") << 0 << "";
    }

    void aStreamThatBreaksMidLessonLeavesTheLessonUsable()
    {
        QFETCH(int, status);
        QFETCH(QString, logged);
        // Starts capturing before the lesson opens, so that messages from the first requests are
        // included.
        const LogCapture log;
        // The fourth segment (6 to 8 s) of every variant breaks.
        const std::string broken = "/hls/player-long/*/seg_003.ts";
        // Set before show(), so that the player cannot fetch the segment ahead of the fault.
        m_demo->platform.setMediaFault(demo::MediaFault { broken, status });
        auto *lesson = show(kLongLesson);
        MpvPlayer *player = lesson->player();
        QTRY_VERIFY_WITH_TIMEOUT(player->loaded(), kLoadTimeout);
        const auto asked = [this] {
            // Kept in a local so that begin() and end() belong to the same list.
            const auto requests = m_demo->platform.received();
            return std::any_of(requests.begin(), requests.end(),
                [](const demo::ReceivedRequest &request) { return request.path.ends_with("/seg_003.ts"); });
        };
        // (The platform records a request once answered; a stalled one is not yet.)
        if (status != 0)
            QTRY_VERIFY_WITH_TIMEOUT(asked(), kLoadTimeout);
        // Playing; with the stall it need not get near the break (it stops early).
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > (status != 0 ? 4 : 1), kLoadTimeout);
        if (!logged.isEmpty())
            QTRY_VERIFY2_WITH_TIMEOUT(
                log.text().contains(QStringLiteral("Video engine")) && log.text().contains(logged),
                qPrintable(log.text().right(2000)), kLoadTimeout);

        // The player keeps its stage and controls, and still answers.
        QVERIFY(item("playerStage") != nullptr && item("playerStage")->isVisible());
        QVERIFY(item("videoView") != nullptr && item("videoView")->isVisible());
        QVERIFY(item("playerControls") != nullptr && item("playerControls")->isVisible());
        player->setPause(true);
        QTRY_VERIFY(player->pause());
        item("playerStage")->forceActiveFocus();
        // The mute goes through the keyboard and the pause above through the engine, so both ways
        // of control are tried after the fault.
        QTest::keyClick(m_qml->window.get(), Qt::Key_M);
        QTRY_VERIFY(player->mute());
        // Past a missing segment the lesson plays on.
        if (status != 0) {
            // 20 seconds is well past the missing stretch. Waiting for more than 20.5 shows that
            // playback moves on, as the seek alone could account for 20.
            player->seekTo(20);
            player->setPause(false);
            QTRY_VERIFY_WITH_TIMEOUT(player->position() > 20.5, kLoadTimeout);
        }

        // Another lesson opens while the broken request may still hang.
        lesson = show(kShortLesson);
        QVERIFY(lesson != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(lesson->player()->loaded(), kLoadTimeout);
        m_demo->platform.setMediaFault(std::nullopt);
    }

    // What a lesson's link names reaches the engine only when it is a plain
    // stream address; the rest is refused before the engine sees it.
    void lessonLinksOutsideTheRulesNeverReachTheEngine_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("mediaHosts");
        const QStringList anyHost;
        QTest::newRow("a filter graph") << "av://lavfi:sine=d=60" << anyHost;
        QTest::newRow("a descriptor") << "fd://3" << anyHost;
        QTest::newRow("a descriptor, closed after") << "fdclose://3" << anyHost;
        QTest::newRow("a local file") << "file:///etc/hostname" << anyHost;
        QTest::newRow("an edit list") << "edl://%14%/etc/hostname" << anyHost;
        QTest::newRow("plain http elsewhere") << "http://cdn.example.test/hls/py-intro/master.m3u8" << anyHost;
        QTest::newRow("https outside the media hosts")
            << "https://cdn.other.test/hls/py-intro/master.m3u8" << QStringList { QStringLiteral("cdn.example.test") };
    }

    void lessonLinksOutsideTheRulesNeverReachTheEngine()
    {
        QFETCH(QString, link);
        QFETCH(QStringList, mediaHosts);
        registry().find<Settings>().mediaHosts = mediaHosts;
        const auto hostsBack = qScopeGuard([] { registry().find<Settings>().mediaHosts.clear(); });
        const LogCapture log;
        auto *lesson = showLink(link);
        QVERIFY(lesson);
        QSignalSpy failed(lesson->player(), &MpvPlayer::playbackFailed);
        QTRY_VERIFY2_WITH_TIMEOUT(log.text().contains(QStringLiteral("the lesson link is refused")),
            qPrintable(log.text().right(2000)), kLoadTimeout);
        // One line says so, and the engine was handed nothing to open.
        QCOMPARE(log.text().count(QStringLiteral("the lesson link is refused")), 1);
        QVERIFY2(!log.text().contains(QStringLiteral("Video engine [")), qPrintable(log.text().right(2000)));
        QVERIFY(!lesson->player()->loaded());
        QCOMPARE(failed.size(), 0);

        // A link that keeps the rules plays in the same place afterwards.
        registry().find<Settings>().mediaHosts = { QStringLiteral("127.0.0.1") };
        lesson = show(kShortLesson);
        QVERIFY(lesson);
        QTRY_VERIFY_WITH_TIMEOUT(lesson->player()->loaded(), kLoadTimeout);
    }

    // What a stream names in turn is opened by the engine only over HTTP(S),
    // and only as a stream: no local file or filter graph as a segment, no
    // plain playlist leading elsewhere.
    void theEngineOpensOnlyNetworkStreams_data()
    {
        QTest::addColumn<QByteArray>("playlist");
        QTest::addColumn<bool>("plays");
        const QByteArray segment
            = QByteArray::fromStdString((demo::defaultMediaDir() / "hls" / "py-intro" / "v0" / "seg_000.ts").string());
        const auto media = [](const QByteArray &uri) {
            return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-PLAYLIST-TYPE:VOD\n"
                   "#EXTINF:2.0,\n"
                + uri + "\n#EXT-X-ENDLIST\n";
        };
        QTest::newRow("a segment on the web site") << media("seg_000.ts") << true;
        QTest::newRow("a segment that is a local file") << media("file://" + segment) << false;
        QTest::newRow("a segment that is a filter graph") << media("av://lavfi:testsrc2=d=5") << false;
        // ({web}: the demo web site of the case, which exists only once it runs.)
        QTest::newRow("a plain playlist naming another stream") << QByteArray("#EXTM3U\n{web}") + kShortLesson + "\n"
                                                                << false;
    }

    void theEngineOpensOnlyNetworkStreams()
    {
        QFETCH(QByteArray, playlist);
        QFETCH(bool, plays);
        playlist.replace("{web}", m_web.toUtf8());
        FakePlatform site;
        const std::string segment
            = readFile(demo::defaultMediaDir() / "hls" / "py-intro" / "v0" / "seg_000.ts").toStdString();
        site.script("GET", "/lesson/index.m3u8",
            FakePlatform::Reply { .body = playlist.toStdString(), .contentType = "application/vnd.apple.mpegurl" });
        site.script("GET", "/lesson/seg_000.ts", FakePlatform::Reply { .body = segment, .contentType = "video/mp2t" });
        auto *lesson = showLink(QString::fromStdString(site.origin()) + QStringLiteral("/lesson/index.m3u8"));
        QVERIFY(lesson);
        auto *view = item("videoView");
        QVERIFY(view);
        if (plays) {
            QTRY_VERIFY_WITH_TIMEOUT(view->property("framesDrawn").toInt() >= 1, kLoadTimeout);
            return;
        }
        QSignalSpy failed(lesson->player(), &MpvPlayer::playbackFailed);
        QTRY_VERIFY_WITH_TIMEOUT(failed.size() >= 1, kLoadTimeout);
        QCOMPARE(view->property("framesDrawn").toInt(), 0);
        // Nothing but the playlist was fetched from the web site.
        QCOMPARE(site.requests("GET", "/lesson/seg_000.ts").size(), std::size_t(0));
        const auto demoLessons = m_demo->platform.received();
        QVERIFY(std::none_of(demoLessons.begin(), demoLessons.end(),
            [](const demo::ReceivedRequest &request) { return request.path.starts_with("/hls/py-intro/"); }));
    }

    // The engine checks certificates as the REST client does: a server with
    // one that nobody vouches for gets no request.
    void anUntrustedCertificateIsRefused()
    {
        FakePlatform site(FakePlatform::Transport::SelfSignedTls);
        site.script("GET", "/lesson/index.m3u8",
            FakePlatform::Reply {
                .body = readFile(demo::defaultMediaDir() / "hls" / "py-intro" / "v0" / "index.m3u8").toStdString(),
                .contentType = "application/vnd.apple.mpegurl" });
        const LogCapture log;
        auto *lesson = showLink(QString::fromStdString(site.origin()) + QStringLiteral("/lesson/index.m3u8"));
        QVERIFY(lesson);
        QSignalSpy failed(lesson->player(), &MpvPlayer::playbackFailed);
        QTRY_VERIFY2_WITH_TIMEOUT(failed.size() >= 1, qPrintable(log.text().right(2000)), kLoadTimeout);
        QVERIFY(!lesson->player()->loaded());
        QCOMPARE(site.requests().size(), std::size_t(0));
    }

private:
    // Shows `path` of the web site in a new player, or none for "".
    HlsVideoPlayerState *show(const char *path)
    {
        return showLink(*path == '\0' ? QString() : m_web + QLatin1String(path));
    }

    // The long lesson, paused at 0:30 with the volume at 50; null when it
    // does not get there.
    HlsVideoPlayerState *showPausedAtHalfAMinute()
    {
        auto *lesson = show(kLongLesson);
        MpvPlayer *player = lesson->player();
        if (!QTest::qWaitFor([&] { return player->loaded(); }, kLoadTimeout))
            return nullptr;
        player->setPause(true);
        player->setVolume(50);
        player->seekTo(30);
        const bool there = QTest::qWaitFor(
            [&] { return player->pause() && player->volume() == 50 && std::abs(player->position() - 30) < 0.05; });
        return there ? lesson : nullptr;
    }

    // Shows the lesson at `url` in a new player, or none for "".
    HlsVideoPlayerState *showLink(const QString &url)
    {
        QMetaObject::invokeMethod(m_host, "show", Q_ARG(QVariant, url));
        // The Loader lets its item go later; the content screen's does too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (url.isEmpty())
            return nullptr;
        auto *player = item("hlsVideoPlayer");
        return player != nullptr ? qobject_cast<HlsVideoPlayerState *>(player->property("lesson").value<QObject *>())
                                 : nullptr;
    }

    QQuickItem *item(const char *name) const
    {
        // Starts at the parent of contentItem where there is one, which brings items standing
        // beside contentItem into the search as well.
        QQuickItem *root = m_qml->window->contentItem()->parentItem();
        return findItem(root != nullptr ? root : m_qml->window->contentItem(), QString::fromLatin1(name));
    }

    // A failed QVERIFY here marks the case as failed but returns only from this helper; the caller
    // goes on with its next line. The same holds for clickChoice().
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(m_qml->window.get(), Qt::LeftButton, {}, centre);
    }

    // Clicks entry `index` of an open menu once its entries stand one under
    // the other (the menu lays them out after it has opened).
    void clickChoice(const char *prefix, int index)
    {
        // Looks the entry up anew at each use, so the retry below does not hold on to a pointer.
        const auto entryAt = [&](int i) { return item(qPrintable(QStringLiteral("%1%2").arg(prefix).arg(i))); };
        // Entries 0 and 1 are needed whatever the index, because the check below measures the
        // layout by them.
        QVERIFY(entryAt(0) && entryAt(1) && entryAt(index));
        // With entry 0 at y 100 and 40 high, this waits until entry 1 is at 140 or lower. While
        // entries still lie on top of each other, a click could land on the wrong one.
        QTRY_VERIFY(
            entryAt(1)->mapToScene(QPointF()).y() >= entryAt(0)->mapToScene(QPointF()).y() + entryAt(0)->height());
        click(entryAt(index));
    }

    PrivateSessionBus m_bus;
    FakeScreenSaver m_screenSaver;
    std::unique_ptr<DemoSession> m_demo;
    QString m_web;
    std::unique_ptr<BackendFixture> m_backend;
    std::unique_ptr<FakeTimers> m_timers;
    std::unique_ptr<QmlFixture> m_qml;
    // A plain pointer that owns nothing; init() sets it from m_qml->load() for each case.
    QQuickItem *m_host = nullptr;
};

// The include that follows is needed because the Q_OBJECT classes are defined in this .cpp and not
// in a header; without it their meta-object code would be missing.
QTEST_MAIN(TestHlsVideoPlayer)
#include "test_hls_video_player.moc"
