// Downloaded lessons against the demo platform: the chosen variant fetched
// with the streaming rules and sealed (no run of the stream's bytes on
// disk), a broken-off download going on with a Range request, pause, resume
// and cancel, and the player reading the sealed copy with the platform
// stopped: it seeks and keeps the watermark; a damaged chunk fails the
// lesson with its reason, and another student's key opens nothing.

#include "config/settings.h"
#include "core/network/my_http_overrides.h"
#include "core/services/translations.h"
#include "core/utils/toast_utils.h"
#include "demo_session.h"
#include "di/service_registry.h"
#include "features/offline/download_progress.h"
#include "features/offline/lesson_download_state.h"
#include "features/offline/offline_downloads.h"
#include "features/offline/offline_lessons.h"
#include "features/offline/student_key.h"
#include "features/player/hls_video_player_state.h"
#include "features/player/watermark_overlay_state.h"
#include "features/session/current_user_controller.h"
#include "platform/mpv_player.h"
#include "platform/token_protection.h"
#include "startup/dependency_injection.h"
#include "support/backend_fixture.h"
#include "support/fake_timers.h"
#include "support/lesson_files.h"
#include "support/lesson_host.h"
#include "support/qml_fixture.h"
#include "support/screen_actions.h"

#include <QFile>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unordered_set>

using namespace merdiva;
using namespace merdiva::test;

namespace {

// Both limits are in milliseconds: 30 seconds for the player, two minutes for a whole download.
constexpr int kLoadTimeout = 30000;
constexpr int kDownloadTimeout = 120000;
// Just the path: the platform's origin is known at run time, so the tests put m_web in front of
// it.
const QString kLesson = QStringLiteral("/hls/offline-lesson/master.m3u8");
// Has to stay a number in text form, because init turns it into the id of the signed-in user.
const QString kStudent = QStringLiteral("41");

// Whether `sealed` holds any run of 32 bytes of `plain`: every such run
// covers one of plain's 16-byte blocks at a multiple of 16.
bool holdsPlaintext(const std::string &sealed, const std::string &plain)
{
    // For example, a run of 32 bytes starting at offset 5 covers 5 to 36 and so holds the whole
    // block 16 to 31. Looking for blocks of 16 is therefore enough.
    constexpr std::size_t kBlock = 16;
    std::unordered_set<std::string_view> blocks;
    for (std::size_t at = 0; at + kBlock <= plain.size(); at += kBlock)
        blocks.insert(std::string_view(plain).substr(at, kBlock));
    // The sealed bytes are searched at every offset, not in steps of 16, because copied text could
    // begin anywhere in them. Input shorter than one block skips the loop.
    for (std::size_t at = 0; at + kBlock <= sealed.size(); ++at) {
        if (blocks.contains(std::string_view(sealed).substr(at, kBlock)))
            return true;
    }
    return false;
}

std::string unseal(const std::filesystem::path &file, const LessonKey &key)
{
    return readSealedFile(file, key);
}

// Warnings of the engine's reading thread, collected under a lock.
struct ThreadLog
{
    // Made on first use, which C++ guarantees to happen once even when two threads arrive
    // together.
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    // Hands out the list without taking the lock, so it may be used directly only while no other
    // thread is logging. The damaged-chunk test clears it before it installs the handler.
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    // Runs on whichever thread logs the message. It keeps messages of every type and does not pass
    // them on, so nothing is printed while it is installed.
    static void collect(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        std::lock_guard lock(mutex());
        lines().append(message);
    }
    static QString text()
    {
        std::lock_guard lock(mutex());
        return lines().join(QLatin1Char('\n'));
    }
};

} // namespace

class TestOfflineLessons : public QObject
{
    Q_OBJECT

    std::unique_ptr<DemoSession> m_demo;
    // The backend, timers and platform are made anew for each test by init, while m_qml is filled
    // only by the tests that play a lesson. show and item need it to be there.
    std::unique_ptr<BackendFixture> m_backend;
    std::unique_ptr<FakeTimers> m_timers;
    std::unique_ptr<QmlFixture> m_qml;
    // Borrowed from m_qml, which loaded it, and therefore cleared together with it in cleanup.
    QObject *m_host = nullptr;
    QString m_web;

    // Looked up on each call because the registry's contents change between tests, and one test
    // even removes the service.
    OfflineLessons &lessons() { return registry().find<OfflineLessons>(); }
    // Reads the key through the same store paths and protection the program has registered, so it
    // opens what the service sealed. A student who has downloaded nothing yet gets a key as well,
    // which is how the last test asks for one for 42.
    LessonKey keyOf(const QString &student)
    {
        const StorePaths &paths = registry().find<StorePaths>();
        auto protection = createTokenProtection(paths.keyFile);
        return loadOrCreateStudentKey(studentFolder(paths.offlineFolder, student.toStdString()), *protection);
    }

    // The height is set before the download is asked for, since it decides which variant is
    // fetched. The object returned belongs to the service, so callers bind a reference and do not
    // own it.
    LessonDownload &download(int height)
    {
        lessons().setPreferredHeight(kStudent, height);
        LessonDownload &download = lessons().download(kStudent, m_web + kLesson);
        download.start();
        return download;
    }

    // A timeout gives an empty path, which callers check with QVERIFY in the test itself. That
    // macro leaves with a bare return, which a function with a result cannot use.
    std::filesystem::path downloaded()
    {
        LessonDownload &lesson = download(240);
        if (!QTest::qWaitFor([&] { return lesson.status() == LessonDownload::Status::Finished; }, kDownloadTimeout))
            return {};
        return lessons().downloadedFile(kStudent, m_web + kLesson).value_or(std::filesystem::path());
    }

    // Keeps the stream's own requests and drops those to other sites or paths, so the counts in
    // the tests are not disturbed by API calls.
    [[nodiscard]] std::vector<demo::ReceivedRequest> streamRequests() const
    {
        std::vector<demo::ReceivedRequest> requests;
        for (const auto &request : m_demo->platform.received()) {
            if (request.site == "web" && request.path.starts_with("/hls/"))
                requests.push_back(request);
        }
        return requests;
    }

    // The deferred deletions are carried out at once, so that a player being replaced is gone
    // before item searches the tree. Returns null when there is no player or its "lesson" is of
    // another type.
    HlsVideoPlayerState *show(const QString &url)
    {
        QMetaObject::invokeMethod(m_host, "show", Q_ARG(QVariant, url));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto *player = item("hlsVideoPlayer");
        return player != nullptr ? qobject_cast<HlsVideoPlayerState *>(player->property("lesson").value<QObject *>())
                                 : nullptr;
    }

    QQuickItem *item(const char *name) const { return findInTree(m_qml->window->contentItem(), name); }

private Q_SLOTS:
    void init()
    {
        m_demo = std::make_unique<DemoSession>();
        m_web = QString::fromStdString(m_demo->platform.webOrigin());
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_demo->platform.serviceOrigin()));
        // The stream is fetched with this origin as its Referer, which the variant test compares
        // with m_web.
        registry().find<Settings>().webOrigin = m_web;
        m_timers = std::make_unique<FakeTimers>();
        // The watermark's timers are the fake ones, while its date is the real current one.
        registry().put(std::make_unique<WatermarkClock>(WatermarkClock { m_timers->factory(), &QDate::currentDate }),
            { .permanent = true });
        // The id matches kStudent, because the download control is given just an address and works
        // for the signed-in student. Name and mobile number return in the watermark text the
        // player test expects.
        UserModel student;
        student.id = kStudent.toInt();
        student.full_name = "Sara Ali";
        student.mobile = "971501234567";
        registry().find<CurrentUserController>().setDesktopUser(student);
    }

    void cleanup()
    {
        // The QML side goes first, while the services it uses still exist. The fake timers outlive
        // the backend because the registered watermark clock holds their factory, and the platform
        // goes last.
        m_qml.reset();
        m_host = nullptr;
        m_backend.reset();
        m_timers.reset();
        m_demo.reset();
    }

    void downloadsTheChosenVariantSealed_data()
    {
        QTest::addColumn<int>("preferredHeight");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<int>("height");
        // The lesson offers 360 lines as v0 and 240 as v1. A wish for 720 has no exact match and
        // takes 360; 144 lies below both and falls back to 240.
        QTest::newRow("720p: the highest below") << 720 << "v0" << 360;
        QTest::newRow("240p: exactly") << 240 << "v1" << 240;
        QTest::newRow("below every variant: the lowest") << 144 << "v1" << 240;
    }

    void downloadsTheChosenVariantSealed()
    {
        QFETCH(int, preferredHeight);
        QFETCH(QString, variant);
        QFETCH(int, height);
        LessonDownload &lesson = download(preferredHeight);
        QTRY_COMPARE_WITH_TIMEOUT(lesson.status(), LessonDownload::Status::Finished, kDownloadTimeout);
        QCOMPARE(lesson.variantHeight(), height);
        const auto file = lessons().downloadedFile(kStudent, m_web + kLesson);
        QVERIFY(file);
        // The part file and the state file serve an unfinished download. Once it is finished, the
        // sealed file alone remains.
        QVERIFY(!std::filesystem::exists(lesson.partFile()));
        QVERIFY(!std::filesystem::exists(lesson.stateFile()));
        // In the application's data folder, never the documents folder.
        const std::filesystem::path offline = registry().find<StorePaths>().offlineFolder;
        QVERIFY(file->string().starts_with(offline.string()));

        const std::string stream = variantStream("offline-lesson", variant.toStdString());
        // Guards the next checks: an empty stream would hold no blocks, and the search for plain
        // text would pass without testing anything.
        QVERIFY(stream.size() > 1000000);
        const std::string sealed = fileBytes(*file);
        QVERIFY(!holdsPlaintext(sealed, stream));
        // Finding no plain text would also be true of garbage, so the file must unseal to exactly
        // the stream, with its segments complete and in order.
        QVERIFY(unseal(*file, keyOf(kStudent)) == stream);

        // Every address was fetched as the engine streams it.
        const auto requests = streamRequests();
        // Makes sure the loop below has something to check, as it would pass on an empty list.
        QVERIFY(requests.size() > 60);
        for (const auto &request : requests) {
            const QString what = QString::fromStdString(request.path);
            QCOMPARE(QString::fromStdString(request.header("Referer")), m_web);
            // The API key and the sign-in token belong to the service's requests and must not go
            // out with the stream's.
            QVERIFY2(!request.hasHeader("x-api-key") && !request.hasHeader("Authorization"), qPrintable(what));
            // The master playlist and the chosen variant's folder are the only addresses allowed,
            // so a single request for the other variant fails the test.
            QVERIFY2(request.path == "/hls/offline-lesson/master.m3u8"
                    || request.path.starts_with("/hls/offline-lesson/" + variant.toStdString() + "/"),
                qPrintable(what));
        }
        // Each segment asked for once, though the next one is asked for
        // while the last is still coming in (the sealed copy above shows
        // they were taken in order).
        std::vector<std::string> segments;
        for (const auto &request : requests) {
            if (request.path.ends_with(".ts"))
                segments.push_back(request.path);
        }
        QCOMPARE(int(segments.size()), lesson.segmentCount());
        std::sort(segments.begin(), segments.end());
        // Sorting puts equal paths side by side, which adjacent_find relies on. No duplicates and
        // a count equal to segmentCount together mean that each segment was fetched once.
        QVERIFY(std::adjacent_find(segments.begin(), segments.end()) == segments.end());
    }

    void aBrokenOffDownloadGoesOnWithARange_data()
    {
        QTest::addColumn<bool>("afterARestart");
        QTest::newRow("same run of the program") << false;
        QTest::newRow("after a restart") << true;
    }

    void aBrokenOffDownloadGoesOnWithARange()
    {
        QFETCH(bool, afterARestart);
        // Set up before the download starts, so that the break falls in the middle of the stream,
        // with earlier segments already sealed.
        m_demo->platform.breakOffNextMedia("/hls/offline-lesson/v1/seg_007.ts");
        LessonDownload *lesson = &download(240);
        QTRY_COMPARE_WITH_TIMEOUT(lesson->status(), LessonDownload::Status::Failed, kDownloadTimeout);
        QVERIFY(std::filesystem::exists(lesson->partFile()));
        QVERIFY(std::filesystem::exists(lesson->stateFile()));
        // Marks where the requests after the break begin in the platform's list.
        const std::size_t before = streamRequests().size();

        std::unique_ptr<LessonDownload> restarted;
        if (afterARestart) {
            // A new download of the same target, as the next start makes it.
            LessonDownloadTarget target;
            target.masterUrl = m_web + kLesson;
            target.referrer = m_web;
            target.preferredHeight = 240;
            target.file = lessons().downloadedFile(kStudent, m_web + kLesson).value_or(std::filesystem::path());
            // A broken-off download must not be offered as a finished one.
            QVERIFY(target.file.empty());
            // The sealed file's path is the part file's without its last extension. The new
            // download has to aim at this same path to find the part and state files left behind.
            target.file = lesson->partFile().replace_extension();
            target.key = keyOf(kStudent);
            // The service still holds its failed download. From here on the test drives the new
            // object alone, which knows nothing but what is on disk.
            restarted = std::make_unique<LessonDownload>(target, registry().find<MyHttpOverrides>().createHttpClient());
            lesson = restarted.get();
        }
        lesson->start();
        QTRY_COMPARE_WITH_TIMEOUT(lesson->status(), LessonDownload::Status::Finished, kDownloadTimeout);
        // Asked of the service even when another object finished the download, so the service has
        // to recognise the file from its folder and not from its own progress.
        const auto file = lessons().downloadedFile(kStudent, m_web + kLesson);
        QVERIFY(file);
        QVERIFY(unseal(*file, keyOf(kStudent)) == variantStream("offline-lesson", "v1"));

        // After the break, only segments were asked for (no playlist again),
        // the first of them for its rest; the one after it may come in
        // alongside, so the platform can see that one first.
        const auto requests = streamRequests();
        QVERIFY(requests.size() > before);
        const auto after
            = std::vector<demo::ReceivedRequest>(requests.begin() + std::ptrdiff_t(before), requests.end());
        QVERIFY(std::all_of(after.begin(), after.end(), [](const auto &r) { return r.path.ends_with(".ts"); }));
        // Segment numbers are padded with zeros, so the smallest path is the earliest segment:
        // seg_007 sorts before seg_010.
        const auto &resumed = *std::min_element(
            after.begin(), after.end(), [](const auto &a, const auto &b) { return a.path < b.path; });
        const QString range = QString::fromStdString(resumed.header("Range"));
        // A range from byte 0 would fetch the whole segment again, so the start has to lie past
        // it.
        QVERIFY2(range.startsWith("bytes=") && range != "bytes=0-", qPrintable(range));
        // 206 is HTTP's answer for partial content; a plain 200 would mean the range was not
        // honoured.
        QCOMPARE(resumed.status, 206);
        // No segment before the break, but the one it fell in (or one before
        // it, whose end was not sealed yet).
        QVERIFY(resumed.path <= "/hls/offline-lesson/v1/seg_007.ts");
        // The segments after the resumed one have nothing on disk yet and are fetched whole,
        // without a Range.
        QCOMPARE(std::count_if(after.begin(), after.end(), [](const auto &r) { return r.hasHeader("Range"); }), 1);
    }

    void pauseResumeAndCancel_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("finishes");
        QTest::newRow("pause, then resume") << "pause" << true;
        // The second column tells whether the download is started again afterwards and awaited to
        // its end.
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("cancel, then start again") << "cancel" << true;
    }

    void pauseResumeAndCancel()
    {
        QFETCH(QString, action);
        QFETCH(bool, finishes);
        // Slowed so that it is still running when it is stopped: at 400,000 bytes a second, a
        // stream of more than a million bytes takes over 2.5 seconds, and the stop comes at about
        // 300,000 bytes.
        m_demo->platform.setMediaBytesPerSecond(400000);
        LessonDownload &lesson = download(240);
        QTRY_VERIFY_WITH_TIMEOUT(lesson.bytesReceived() > 300000, kDownloadTimeout);
        // At most two segments under way: the one being sealed and the next.
        const auto segmentRequests = [this] {
            const auto requests = streamRequests();
            return std::count_if(
                requests.begin(), requests.end(), [](const auto &r) { return r.path.ends_with(".ts"); });
        };
        // With three segments sealed, for instance, five requests at most may have gone out.
        QVERIFY(segmentRequests() <= lesson.segmentsDone() + 2);
        if (action == "pause") {
            // Pausing and cancelling take effect within the call, so the status is compared at
            // once and not polled. Pausing keeps the part file to go on from; cancelling drops the
            // files and the count.
            lesson.pause();
            QCOMPARE(lesson.status(), LessonDownload::Status::Paused);
            QVERIFY(std::filesystem::exists(lesson.partFile()));
        } else {
            lesson.cancel();
            QCOMPARE(lesson.status(), LessonDownload::Status::Idle);
            QCOMPARE(lesson.bytesReceived(), 0);
            QVERIFY(!std::filesystem::exists(lesson.partFile()));
            QVERIFY(!std::filesystem::exists(lesson.stateFile()));
        }
        // Nothing still coming in once stopped: the segment asked for ahead
        // is let go too. Nor is anything more asked for.
        const auto replies = registry().find<MyHttpOverrides>().createHttpClient().findChildren<QNetworkReply *>();
        QVERIFY(std::all_of(replies.begin(), replies.end(), [](QNetworkReply *reply) { return reply->isFinished(); }));
        // The first wait lets requests already sent reach the platform's list. The count taken
        // then must hold for another 700 milliseconds, and it later marks where the resumed
        // requests begin.
        QTest::qWait(300);
        const std::size_t stopped = streamRequests().size();
        QTest::qWait(700);
        QCOMPARE(streamRequests().size(), stopped);
        QVERIFY(!lessons().downloadedFile(kStudent, m_web + kLesson));
        if (!finishes)
            return;
        m_demo->platform.setMediaBytesPerSecond(0);
        // The same call serves both cases: after a pause it goes on from the part file, after a
        // cancel it begins afresh.
        lesson.start();
        QTRY_COMPARE_WITH_TIMEOUT(lesson.status(), LessonDownload::Status::Finished, kDownloadTimeout);
        const auto file = lessons().downloadedFile(kStudent, m_web + kLesson);
        QVERIFY(file);
        QVERIFY(unseal(*file, keyOf(kStudent)) == variantStream("offline-lesson", "v1"));
        // A resumed download asks again only for what it had not sealed: the
        // first segment after the pause for its rest (the one after it may
        // reach the platform first, asked for alongside).
        if (action == "pause") {
            const auto requests = streamRequests();
            // The list is not narrowed to segments here. A master playlist asked for again would
            // sort first, "master" before "v1", and be checked in place of the resumed segment.
            const auto resumed = std::min_element(requests.begin() + std::ptrdiff_t(stopped), requests.end(),
                [](const auto &a, const auto &b) { return a.path < b.path; });
            QVERIFY(resumed != requests.end());
            QVERIFY(QString::fromStdString(resumed->header("Range")).startsWith("bytes="));
        }
    }

    void playsTheDownloadInsideThePlayer_data()
    {
        QTest::addColumn<bool>("platformRunning");
        QTest::newRow("platform stopped") << false;
        QTest::newRow("online too") << true;
    }

    void playsTheDownloadInsideThePlayer()
    {
        QFETCH(bool, platformRunning);
        QVERIFY(!downloaded().empty());
        // With the platform left running, its list is emptied after the download, so that whatever
        // is in it at the end was asked for by the player. With the platform stopped, the player
        // has just the sealed file to read.
        if (platformRunning)
            m_demo->platform.clearReceived();
        else
            m_demo->platform.stop();
        m_qml = std::make_unique<QmlFixture>(QmlFixture::OnRegistry {});
        m_host = m_qml->load(kLessonHostQml);
        m_qml->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_qml->window.get()));

        HlsVideoPlayerState *lesson = show(m_web + kLesson);
        QVERIFY(lesson);
        auto *view = item("videoView");
        QVERIFY(view);
        // Waiting for drawn frames shows that the sealed copy is really decoded, which a loaded
        // player alone would not.
        QTRY_VERIFY_WITH_TIMEOUT(view->property("framesDrawn").toInt() >= 3, kLoadTimeout);
        MpvPlayer *player = lesson->player();
        QTRY_VERIFY(std::abs(player->duration() - 120) < 1);
        player->seekTo(90);
        // Playing from the start at normal speed would get to about 30 seconds within this limit,
        // so reaching 90 of the 120 takes a working seek.
        QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 90, kLoadTimeout);
        lesson->_setPlaybackSpeed(2.0);
        QTRY_COMPARE(player->speed(), 2.0);
        // The watermark is over the picture as when streaming.
        auto *overlay = item("watermarkOverlay");
        QVERIFY(overlay);
        QVERIFY(overlay->isVisible());
        // The text starts with the name and number that init gave the student; what follows them
        // is left open.
        QVERIFY(overlay->property("watermarkText").toString().startsWith(QStringLiteral("Sara Ali\n971501234567")));
        // Not one byte came from the platform.
        if (platformRunning)
            QVERIFY(streamRequests().empty());
    }

    void aDamagedChunkFailsTheLessonWithItsReason()
    {
        const std::filesystem::path file = downloaded();
        QVERIFY(!file.empty());
        {
            // Opened for reading and writing, which keeps the content and overwrites in place. The
            // inner block closes the file, so the changed byte is on disk before the player opens
            // it.
            std::fstream bytes(file, std::ios::binary | std::ios::in | std::ios::out);
            // Just past the header and 100 bytes into the first chunk, which is why the message
            // expected below names chunk 0.
            bytes.seekp(std::streamoff(sealed_layout::kHeaderSize + 100));
            bytes.put('\x5a');
        }
        m_qml = std::make_unique<QmlFixture>(QmlFixture::OnRegistry {});
        m_host = m_qml->load(kLessonHostQml);
        m_qml->window->show();
        ThreadLog::lines().clear();
        // Installed before the lesson is shown, because the engine may start reading, and
        // complaining, as soon as it is.
        const QtMessageHandler previous = qInstallMessageHandler(&ThreadLog::collect);
        HlsVideoPlayerState *lesson = show(m_web + kLesson);
        QVERIFY(lesson);
        QSignalSpy failed(lesson->player(), &MpvPlayer::playbackFailed);
        // wait reports only a signal that arrives while it runs. One that came earlier is in the
        // spy already, so the list is checked too.
        const bool reported = failed.wait(kLoadTimeout) || !failed.isEmpty();
        // The handler is put back before the checks, since a failing QVERIFY leaves the function
        // and would keep it installed for later tests.
        qInstallMessageHandler(previous);
        QVERIFY(reported);
        QVERIFY2(ThreadLog::text().contains(QStringLiteral("chunk 0 of the lesson file is damaged")),
            qPrintable(ThreadLog::text()));
    }

    void theControlFollowsTheDownload()
    {
        // The slow rate leaves time to see the running state and its progress before the download
        // ends.
        m_demo->platform.setMediaBytesPerSecond(300000);
        lessons().setPreferredHeight(kStudent, 240);
        LessonDownloadState control;
        QVERIFY(!control.available());
        control.setVideoUrl(m_web + kLesson);
        QVERIFY(control.available());
        QCOMPARE(control.state(), QStringLiteral("none"));
        control.download();
        QCOMPARE(control.state(), QStringLiteral("running"));
        // While there is no total to measure against, progress is -1 and not 0, so the two can be
        // told apart.
        QCOMPARE(control.progress(), -1.0);
        // Bytes of the estimated total, the speed and the time left.
        QTRY_VERIFY_WITH_TIMEOUT(
            control.progress() > 0 && control.progressText().count(QStringLiteral(" · ")) == 2, kDownloadTimeout);
        QVERIFY(control.progress() < 1);
        control.pause();
        QCOMPARE(control.state(), QStringLiteral("paused"));
        // Two separators while running mean three parts; once paused, the text comes down to one,
        // without speed or time left.
        QCOMPARE(control.progressText().count(QStringLiteral(" · ")), 0);
        m_demo->platform.setMediaBytesPerSecond(0);
        control.resume();
        QTRY_COMPARE_WITH_TIMEOUT(control.state(), QStringLiteral("done"), kDownloadTimeout);

        // Shown again later, the lesson's control finds the kept copy.
        LessonDownloadState again;
        // No download is started on this object: setting the address is enough for it to find the
        // finished file.
        again.setVideoUrl(m_web + kLesson);
        QCOMPARE(again.state(), QStringLiteral("done"));
        // A copy the system keeps (on Windows: open while it plays) is said
        // to be kept, not shown as gone.
        const std::filesystem::path kept = *lessons().downloadedFile(kStudent, m_web + kLesson);
        // The copy is moved aside and a folder with something in it takes its name. A plain file
        // removal cannot delete a folder that is not empty, so the failure is the same on every
        // system.
        std::filesystem::rename(kept, kept.string() + ".aside");
        std::filesystem::create_directories(kept / "busy");
        again.remove();
        QCOMPARE(again.state(), QStringLiteral("done"));
        QVERIFY(ToastUtils::instance().isVisible());
        QCOMPARE(ToastUtils::instance().message(), translate(QStringLiteral("downloadNotDeleted")));
        // The folder has to go before the copy can be renamed back. The second removal then meets
        // an ordinary file and succeeds.
        std::filesystem::remove_all(kept);
        std::filesystem::rename(kept.string() + ".aside", kept);
        again.remove();
        QCOMPARE(again.state(), QStringLiteral("none"));
        QVERIFY(!lessons().downloadedFile(kStudent, m_web + kLesson));

        // Downloads turned off: no control at all.
        registry().remove<OfflineDownloads>();
        registry().remove<OfflineLessons>();
        LessonDownloadState off;
        off.setVideoUrl(m_web + kLesson);
        QVERIFY(!off.available());
        QCOMPARE(off.state(), QStringLiteral("none"));
    }

    void sizesAndTimesAsTheControlShowsThem_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("number");
        QTest::newRow("nothing") << qint64(0) << "sizeKilobytes"
                                 << "0";
        QTest::newRow("one byte") << qint64(1) << "sizeKilobytes"
                                  << "1";
        // Kilobytes are rounded up to whole numbers: 1025 / 1024 is just over 1 and shows as 2,
        // and a single byte shows as 1.
        QTest::newRow("a kilobyte and one") << qint64(1025) << "sizeKilobytes"
                                            << "2";
        // At 1024 × 1024 bytes the unit changes to megabytes with one decimal, so 1,572,864 bytes
        // show as 1.5.
        QTest::newRow("a megabyte") << qint64(1048576) << "sizeMegabytes"
                                    << "1.0";
        QTest::newRow("a megabyte and a half") << qint64(1572864) << "sizeMegabytes"
                                               << "1.5";
    }

    void sizesAndTimesAsTheControlShowsThem()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, key);
        QFETCH(QString, number);
        QCOMPARE(download_text::size(bytes), translate(key).arg(number));
        // The durations do not depend on the row. Hours appear only when there are some, and the
        // leading part is not padded: 65 is 1:05, and 43,209 is 12 × 3600 + 9, hence 12:00:09.
        QCOMPARE(download_text::duration(0), QStringLiteral("0:00"));
        QCOMPARE(download_text::duration(65), QStringLiteral("1:05"));
        QCOMPARE(download_text::duration(3600), QStringLiteral("1:00:00"));
        QCOMPARE(download_text::duration(43209), QStringLiteral("12:00:09"));
    }

    void anotherStudentCannotOpenTheDownload()
    {
        const std::filesystem::path file = downloaded();
        QVERIFY(!file.empty());
        // The wrong key is refused when the reader is constructed, before any chunk is asked for.
        QVERIFY_THROWS_EXCEPTION(SealedFileError, SealedLessonReader(file, keyOf(QStringLiteral("42"))));
        QVERIFY(!lessons().localSource(QStringLiteral("42"), m_web + kLesson));
        // Copied into the other student's folder under the name it would have there.
        lessons().setPreferredHeight(QStringLiteral("42"), 240);
        // The download is created but not started; it serves to learn the path this lesson would
        // have in the other student's folder.
        const std::filesystem::path theirs
            = lessons().download(QStringLiteral("42"), m_web + kLesson).partFile().replace_extension();
        // Names are keyed per student: they tell nobody which lesson a file holds.
        QVERIFY(theirs.filename() != file.filename());
        std::filesystem::copy_file(file, theirs);
        const LessonSourceOpener opener = lessons().localSource(QStringLiteral("42"), m_web + kLesson);
        // An opener is given as soon as a file of the right name is there; the key is not tried
        // yet. The refusal comes when the opener is called.
        QVERIFY(opener);
        QVERIFY_THROWS_EXCEPTION(SealedFileError, (void)opener());
    }
};

QTEST_MAIN(TestOfflineLessons)
#include "test_offline_lessons.moc"
