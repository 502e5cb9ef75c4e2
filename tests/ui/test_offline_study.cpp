// Studying downloaded lessons without a network, against the demo platform:
// a course's reply kept (sealed) once it has a download, the sign-in
// screen's offer with the platform stopped, the course opened from the kept
// reply with only its downloaded lessons playable (with the watermark), read
// marks queued and sent in order when the network returns, the offlineDays
// limit, and the deletion of what is no longer the student's.

#include "config/settings.h"
#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "core/services/launch_url_service.h"
#include "core/services/translations.h"
#include "core/utils/toast_utils.h"
#include "demo_session.h"
#include "di/service_registry.h"
#include "features/course_content/course_downloads.h"
#include "features/course_content/d_course_remote_datasource.h"
#include "features/course_content/d_purchased_course_videos_controller.h"
#include "features/home/d_home_controller.h"
#include "features/offline/offline_courses.h"
#include "features/offline/offline_downloads.h"
#include "features/offline/offline_lessons.h"
#include "features/offline/offline_study.h"
#include "features/offline/student_key.h"
#include "features/player/watermark_overlay_state.h"
#include "features/session/current_user_controller.h"
#include "features/session/shared_remote_datasources.h"
#include "features/start/user_state_controller.h"
#include "platform/token_protection.h"
#include "startup/dependency_injection.h"
#include "startup/desktop_router.h"
#include "support/backend_fixture.h"
#include "support/fake_timers.h"
#include "support/lesson_files.h"
#include "support/qml_fixture.h"
#include "support/run_task.h"
#include "support/screen_actions.h"

#include <QtTest>

#include <filesystem>
#include <fstream>

using namespace merdiva;
using namespace merdiva::test;
using namespace std::chrono_literals;

namespace {

// Both limits are milliseconds and upper bounds only: the QTRY macros go on as soon as their
// condition holds, so a generous value costs time only when a test is failing.
constexpr int kDownloadTimeout = 60000;
constexpr int kLoadTimeout = 30000;
// Kept as text because the offline services take the student as a string; init turns the same
// value into the number of the signed-in user, so the two cannot drift apart.
const QString kStudent = QStringLiteral("1001");
const std::string kName = "عمر المنصوري";
// The country code and number that init signs in with, joined: "971" and "501234567" give
// "971501234567". The watermark check expects this exact form.
const std::string kMobile = "971501234567";
const QString kTitle = QStringLiteral("الفيزياء: الحركة والقوى");
// The purchase JSON below spells this id out as 105, and the sealing test searches for the motion
// lesson's id as the text "15012", so changing a constant means changing those literals too.
constexpr std::int64_t kCourse = 105;
constexpr std::int64_t kMotionId = 15012;
constexpr std::int64_t kNewtonId = 15013;
constexpr std::int64_t kFormulasId = 15001; // the course's PDF lesson
// An item the platform does not know (gone from the course meanwhile).
constexpr std::int64_t kGoneId = 99999;

QVariant purchaseOfTheCourse()
{
    return QVariant::fromValue(PurchaseCourseModel::fromJson(Json::parse(
        R"({"id":5001,"webinar_id":105,"webinar":{"id":105,"title":"الفيزياء: الحركة والقوى","price":30}})")));
}

// One chapter holding a single viewable video. `id` is the item's id; the chapter's own id is 1
// whatever is passed. The deletion test uses it to tie an already downloaded lesson to other
// courses.
std::vector<ContentModel> chapterWith(const QString &videoUrl, std::int64_t id)
{
    return { ContentModel::fromJson(Json { { "id", 1 }, { "title", "One" },
        { "items",
            Json::array({ { { "id", id }, { "title", "A lesson" }, { "type", "file" }, { "file_type", "video" },
                { "video_link", videoUrl.toStdString() }, { "can", { { "view", true } } } } }) } }) };
}

} // namespace

// Qt Test runs init before and cleanup after each test, and each data row, so every one starts
// with its own platform, backend and sign-in. Most tests call keepTheCourseOnline first, then take
// the network away in one of three ways: stop() for good, setOffline() when it may have to return,
// or a connectivity change alone while the platform still runs.
class TestOfflineStudy : public QObject
{
    Q_OBJECT

    std::unique_ptr<DemoSession> m_demo;
    // Held by pointer, not by value, so that cleanup can take the fixtures apart in an order of
    // its own instead of the order of declaration.
    std::unique_ptr<BackendFixture> m_backend;
    std::unique_ptr<FakeTimers> m_timers;
    std::unique_ptr<QmlFixture> m_view;
    std::unique_ptr<DCourseRemoteDatasource> m_source;
    QString m_motion;
    QString m_newton;

    // These are looked up in the registry at each call and not stored, so no reference is carried
    // over from one test's backend to the next.
    OfflineLessons &lessons() { return registry().find<OfflineLessons>(); }
    OfflineCourses &offline() { return registry().find<OfflineCourses>(); }
    OfflineStudy &study() { return registry().find<OfflineStudy>(); }
    Navigator &navigator() { return registry().find<Navigator>(); }
    std::filesystem::path folder() const
    {
        return studentFolder(registry().find<StorePaths>().offlineFolder, kStudent.toStdString());
    }
    // Gets the key the way the key file and the student's folder give it, so a test can open
    // sealed files by itself. Asked for another student, it gives a key that must not open this
    // student's files.
    LessonKey keyOf(const QString &student)
    {
        const StorePaths &paths = registry().find<StorePaths>();
        auto protection = createTokenProtection(paths.keyFile);
        return loadOrCreateStudentKey(studentFolder(paths.offlineFolder, student.toStdString()), *protection);
    }

    // The height is chosen before the lesson is asked for, and the call returns once the download
    // has finished. A failed check in a helper like this one leaves only the helper: the test is
    // marked as failed, but its caller carries on with the next line.
    void download(const QString &url)
    {
        lessons().setPreferredHeight(kStudent, 240);
        LessonDownload &lesson = lessons().download(kStudent, url);
        lesson.start();
        QTRY_COMPARE_WITH_TIMEOUT(lesson.status(), LessonDownload::Status::Finished, kDownloadTimeout);
    }

    // The course opened online, then one of its lessons downloaded there: its reply is kept.
    void keepTheCourseOnline()
    {
        // The order is the point: the course is opened and not yet kept, then a lesson is
        // downloaded while it is still open, and only then is it kept. This shows that the
        // download, not the opening, makes the reply stay.
        auto course = std::make_unique<DPurchasedCourseVideosController>(*m_source);
        course->openCourse(purchaseOfTheCourse());
        QTRY_VERIFY2_WITH_TIMEOUT(
            course->tree()->count() > 0, qPrintable(ToastUtils::instance().message()), kLoadTimeout);
        QVERIFY(!course->studyingOffline());
        QVERIFY(!offline().keptCourse(kStudent, kCourse));
        download(m_motion);
        QVERIFY(offline().keptCourse(kStudent, kCourse));
        course->onClose();
    }

    // The course opened with the platform out of reach.
    std::unique_ptr<DPurchasedCourseVideosController> openOffline()
    {
        auto course = std::make_unique<DPurchasedCourseVideosController>(*m_source);
        course->openCourse(purchaseOfTheCourse());
        // Both conditions are needed, since the kept reply can be in place while a lesson is still
        // being selected. On a timeout the result is null, so callers must check it before use.
        if (!QTest::qWaitFor([&] { return course->studyingOffline() && !course->isSelecting(); }, kLoadTimeout))
            return nullptr;
        // Waits a little longer than the selection delay, so a selection held back by it has been
        // made. Callers then compare the current video and the notice once, without retrying.
        QTest::qWait(int(DPurchasedCourseVideosController::kSelectionDelay.count()) + 100);
        return course;
    }

    // The tree key of the item with `id`, its chapter and groups opened.
    static std::optional<int> keyOfItem(DPurchasedCourseVideosController &course, std::int64_t id)
    {
        // A std::function because the search calls itself for nested groups. It goes depth first,
        // a parent before its children, and walks by reference: the address it returns is handed
        // to the tree, and a copied item would have another address.
        const std::function<const ContentItem *(const std::vector<ContentItem> &)> search
            = [&](const std::vector<ContentItem> &items) -> const ContentItem * {
            for (const ContentItem &item : items) {
                if (item.id == id)
                    return &item;
                if (const ContentItem *found = search(item.sub_items))
                    return found;
            }
            return nullptr;
        };
        for (const ContentModel &chapter : course.courseContent()) {
            // A chapter may come without items and is then skipped. The first match ends the
            // search; an id found nowhere gives no key, which the tests check before using it.
            if (const ContentItem *found = chapter.items ? search(*chapter.items) : nullptr) {
                const std::optional<int> key = course.tree()->keyOf(found);
                // Opening the groups above the item gives it a row in the tree. roleOf can read
                // only items that have one, so call this function first.
                if (key)
                    course.tree()->reveal(*key);
                return key;
            }
        }
        return std::nullopt;
    }

    // An item without a row gives an invalid QVariant, and that reads as false through toBool. A
    // check that expects false therefore means something only after keyOfItem has revealed the
    // item.
    static QVariant roleOf(CourseTreeModel &tree, int key, int role)
    {
        const std::optional<int> row = tree.rowOf(key);
        return row ? tree.data(tree.index(*row), role) : QVariant();
    }

    // Filters everything the platform has received since the last clearReceived and keeps the
    // order of arrival, which the test of the queue relies on.
    [[nodiscard]] std::vector<demo::ReceivedRequest> toggles() const
    {
        std::vector<demo::ReceivedRequest> found;
        for (const auto &request : m_demo->platform.received()) {
            if (request.path.ends_with("/toggle"))
                found.push_back(request);
        }
        return found;
    }

    // Gives null while the item does not exist, so screens that are still loading are awaited with
    // QTRY_VERIFY. It needs m_view, which only the sign-in test creates.
    QQuickItem *find(const char *name) const { return findInTree(m_view->window->contentItem(), name); }

private Q_SLOTS:
    void init()
    {
        demo::DemoOptions options;
        // The key the client's requests carry.
        options.apiKey = BackendFixture::kApiKey.toStdString();
        // The platform comes first because its origins are needed for everything after it: the
        // lesson addresses, the backend's service address and the web origin in the settings. The
        // API key has to be in the options before this line.
        m_demo = std::make_unique<DemoSession>(options);
        const QString web = QString::fromStdString(m_demo->platform.webOrigin());
        m_motion = web + QStringLiteral("/hls/phys-motion/master.m3u8");
        m_newton = web + QStringLiteral("/hls/phys-newton/master.m3u8");
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_demo->platform.serviceOrigin()));
        registry().find<Settings>().webOrigin = web;
        registry().put(std::make_unique<Navigator>(registry(), DesktopRouter::routes(), DesktopRouter::screenSources()),
            { .permanent = true });
        // Made before the watermark clock, which is given this object's factory in place of real
        // timers.
        m_timers = std::make_unique<FakeTimers>();
        registry().put(std::make_unique<WatermarkClock>(WatermarkClock { m_timers->factory(), &QDate::currentDate }),
            { .permanent = true });
        // A real sign-in against the running platform, so the stored token is one that can bring
        // the session back later in a test.
        const std::string token = m_demo->signIn("971", "501234567");
        QVERIFY(!token.empty());
        m_backend->hive().setToken(QString::fromStdString(token));
        // Only the id, name and mobile are filled in. The email is left out on purpose for the
        // tests: finding one later proves that the real profile was fetched.
        UserModel student;
        student.id = kStudent.toInt();
        student.full_name = kName;
        student.mobile = kMobile;
        registry().find<CurrentUserController>().setDesktopUser(student);
        m_source = std::make_unique<DCourseRemoteDatasource>(m_backend->connectivity());
    }

    void cleanup()
    {
        // The order matters: the view goes before the objects its screens use, the data source
        // before the backend whose connectivity it was built with, the timers after the backend
        // that holds the clock made from them, and the platform last.
        m_view.reset();
        m_source.reset();
        m_backend.reset();
        m_timers.reset();
        m_demo.reset();
        // The toast is shared by the whole process, and one test requires that none is visible, so
        // a message must not last from one test into another.
        delete &ToastUtils::instance();
    }

    void signInOffersTheDownloadsAndTheLessonPlaysWithTheWatermark()
    {
        keepTheCourseOnline();
        // The known user is emptied right after this, so the student key, name and number seen
        // further down can come only from what was kept on disk.
        m_demo->platform.stop();
        // A new start: nobody known yet, the token stored.
        registry().find<CurrentUserController>().setDesktopUser(UserModel {});
        m_view = std::make_unique<QmlFixture>(QmlFixture::OnRegistry {});
        App::attach(*m_view->engine, *m_view->window);
        m_view->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view->window.get()));
        navigator().replaceAllWith(QStringLiteral("/dektop-login"));
        // The offer is looked for again at each try, and its existence is checked before its
        // visibility because the screen may not be built yet.
        QTRY_VERIFY(find("studyOfflineOffer") != nullptr && find("studyOfflineOffer")->isVisible());
        // Emits the button's signal directly, so the step does not depend on the layout or on
        // where a mouse click would land.
        QMetaObject::invokeMethod(find("studyOfflineOffer"), "clicked");
        QCOMPARE(navigator().currentRouteName(), OfflineStudy::kRoute);
        QCOMPARE(registry().find<CurrentUserController>().studentKey(), kStudent);

        // The list: the course's title and its one downloaded lesson.
        QTRY_VERIFY(find("offlineCourse0") != nullptr);
        const QVariantList courses = study().courses();
        QCOMPARE(courses.size(), 1);
        QCOMPARE(courses[0].toMap().value("title").toString(), kTitle);
        QCOMPARE(courses[0].toMap().value("lessons").toInt(), 1);
        QVERIFY(!find("offlineCourse1"));
        QMetaObject::invokeMethod(find("offlineCourse0"), "clicked");

        // The usual course screen, from the kept reply.
        QTRY_VERIFY(find("dCourseVideosListScreen") != nullptr);
        auto &course = registry().find<DPurchasedCourseVideosController>();
        QTRY_VERIFY_WITH_TIMEOUT(course.studyingOffline(), kLoadTimeout);
        QCOMPARE(course.courseTitle(), kTitle);
        // No lesson has been clicked: the course picks its downloaded lesson by itself.
        QTRY_COMPARE(course.currentVideoUrl(), m_motion);
        CourseTreeModel &tree = *course.tree();
        const auto newton = keyOfItem(course, kNewtonId);
        const auto motion = keyOfItem(course, kMotionId);
        QVERIFY(newton && motion);
        // The role is true for a lesson that cannot be played, so the Newton lesson, with no copy
        // here, gives true and the downloaded motion lesson gives false.
        QCOMPARE(roleOf(tree, *newton, CourseTreeModel::UnavailableRole).toBool(), true);
        QCOMPARE(roleOf(tree, *motion, CourseTreeModel::UnavailableRole).toBool(), false);

        // Played from the sealed file, under the kept name and number.
        auto *view = find("videoView");
        QTRY_VERIFY(view != nullptr);
        // Several drawn frames show that the sealed video is really being decoded, which an open
        // player alone would not prove.
        QTRY_VERIFY_WITH_TIMEOUT(view->property("framesDrawn").toInt() >= 3, kLoadTimeout);
        auto *overlay = find("watermarkOverlay");
        QVERIFY(overlay && overlay->isVisible());
        // Only the beginning is compared, the name, a line break and the number, so the watermark
        // may carry more text after them.
        QVERIFY(
            overlay->property("watermarkText").toString().startsWith(QString::fromStdString(kName + "\n" + kMobile)));

        // A lesson with no copy here says so and plays nothing.
        course.activateItem(*newton);
        QTRY_COMPARE(course.paneNotice(), QStringLiteral("lessonNotDownloaded"));
        QCOMPARE(course.currentVideoUrl(), QString());
    }

    // Without the platform, a PDF lesson kept with the downloads opens from its copy.
    void aKeptPdfOpensWhileStudyingOffline()
    {
        keepTheCourseOnline();
        const QByteArray pdf = "%PDF-1.4\nformulas\n%%EOF\n";
        QTemporaryDir documents;
        const QString plain = documents.filePath(QStringLiteral("formulas.pdf"));
        {
            // The inner block closes the file, and so writes it out, before it is handed over to
            // be kept.
            QFile out(plain);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(pdf);
        }
        QStringList opened;
        // Stands in for the system's PDF viewer: it notes the path and reports success, so nothing
        // is launched on the machine running the test.
        LaunchUrlService::setOpener([&](const QUrl &url) {
            opened.append(url.toLocalFile());
            return true;
        });
        // The opener refers to the local list above, so it has to be taken out even when a failed
        // check leaves the test early. The guard runs before that list is destroyed.
        const auto restoreOpener = qScopeGuard([] { LaunchUrlService::setOpener({}); });
        {
            auto online = std::make_unique<DPurchasedCourseVideosController>(*m_source);
            online->openCourse(purchaseOfTheCourse());
            QTRY_VERIFY_WITH_TIMEOUT(online->tree()->count() > 0, kLoadTimeout);
            CourseDownloads downloads;
            downloads.setCourse(online.get());
            const auto key = keyOfItem(*online, kFormulasId);
            QVERIFY(key);
            // Before the file is kept there is nothing to open: the call answers false, and the
            // empty list after this block confirms that the opener was not reached.
            QVERIFY(!downloads.openKeptPdf(*key));
            QVERIFY(downloads.keepPdf(*key, plain));
            online->onClose();
        }
        QVERIFY(opened.isEmpty());

        m_demo->platform.setOffline(true);
        auto course = openOffline();
        QVERIFY(course);
        CourseDownloads downloads;
        downloads.setCourse(course.get());
        const auto key = keyOfItem(*course, kFormulasId);
        QVERIFY(key);
        QVERIFY(downloads.openKeptPdf(*key));
        QCOMPARE(opened.size(), 1);
        QFile copy(opened.front());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // The bytes must match the document while the path must differ from it. The source file
        // still exists at this point, so the path check is what shows that the kept copy was
        // opened.
        QCOMPARE(copy.readAll(), pdf);
        QVERIFY(opened.front() != plain);
        m_demo->platform.setOffline(false);
    }

    void theHomeOffersTheDownloadsWhileTheNetworkIsLost()
    {
        // Only the reported connectivity changes here; the platform keeps running. The offer needs
        // both conditions: lost network without downloads gives none, downloads with a network
        // give none, and the two together give one.
        m_backend->connectivity().change({ ConnectivityResult::None });
        // Nothing downloaded yet: nothing to offer.
        QVERIFY(!study().homeOffer());
        m_backend->connectivity().change({ ConnectivityResult::Wired });
        keepTheCourseOnline();
        QVERIFY(!study().homeOffer());
        m_backend->connectivity().change({ ConnectivityResult::None });
        QVERIFY(study().homeOffer());
        navigator().replaceAllWith(QStringLiteral("/dektop-nav"));
        // Opened from the home, so the list has a place to return to, which the call to back()
        // then checks.
        study().openList();
        QCOMPARE(navigator().currentRouteName(), OfflineStudy::kRoute);
        // Back to the home it came from.
        study().back();
        QCOMPARE(navigator().currentRouteName(), QStringLiteral("/dektop-nav"));
        m_backend->connectivity().change({ ConnectivityResult::Wired });
        QVERIFY(!study().homeOffer());
    }

    void theKeptRecordsAreSealedForTheStudent()
    {
        keepTheCourseOnline();
        std::vector<std::filesystem::path> replies;
        for (const auto &entry : std::filesystem::directory_iterator(folder())) {
            if (entry.path().extension() == ".course")
                replies.push_back(entry.path());
        }
        QCOMPARE(replies.size(), std::size_t(1));
        // The raw bytes must not show the title, the lesson's address or its id. Reading the same
        // file with the student's key then finds the title, which proves that it was sealed and
        // not simply absent.
        const std::string sealed = fileBytes(replies[0]);
        const std::string title = kTitle.toStdString();
        QVERIFY(sealed.find(title) == std::string::npos);
        QVERIFY(sealed.find("phys-motion") == std::string::npos);
        QVERIFY(sealed.find("15012") == std::string::npos);
        QVERIFY(readSealedFile(replies[0], keyOf(kStudent)).find(title) != std::string::npos);
        QVERIFY_THROWS_EXCEPTION(SealedFileError, (void)readSealedFile(replies[0], keyOf(QStringLiteral("1002"))));
        // The watermark's name and number, and whose downloads these are.
        const std::string profile = fileBytes(folder() / "profile.sealed");
        // The check for emptiness comes first because a search for forbidden text would also
        // succeed on an empty file.
        QVERIFY(!profile.empty());
        QVERIFY(profile.find(kMobile) == std::string::npos && profile.find(kName) == std::string::npos);
        // This record lies in the common offline folder, not in the student's own, so it can be
        // read before anyone is known.
        const std::string last = fileBytes(registry().find<StorePaths>().offlineFolder / "last-student");
        QVERIFY(!last.empty());
        QVERIFY(last.find(kStudent.toStdString()) == std::string::npos);
    }

    void readMarksMadeOfflineAreSentOnceInOrder()
    {
        keepTheCourseOnline();
        // An item the platform will refuse, as if gone from the course meanwhile.
        std::optional<KeptCourse> kept = offline().keptCourse(kStudent, kCourse);
        QVERIFY(kept);
        // A copy of an existing item, so that it has all the usual fields, with only its id, title
        // and type changed. It is added to the kept reply alone; the platform has never heard of
        // it.
        ContentItem gone = (*kept->content[0].items)[0];
        gone.id = kGoneId;
        gone.title = "Gone";
        gone.file_type = "pdf";
        kept->content[0].items->push_back(gone);
        offline().updateKeptContent(kStudent, kCourse, kept->content);

        m_demo->platform.setOffline(true);
        m_backend->connectivity().change({ ConnectivityResult::None });
        // Studying is entered through the sign-in offer, not just by opening the course, because
        // the end of the test expects the network's return to lead from here to the usual home.
        study().studyFromSignIn();
        QCOMPARE(navigator().currentRouteName(), OfflineStudy::kRoute);
        auto course = openOffline();
        QVERIFY(course);
        CourseTreeModel &tree = *course->tree();
        std::vector<bool> before;
        // The item to be refused stands in the middle, so the test also shows that a refusal does
        // not hold back the mark queued behind it. `before` keeps the old states in the same
        // order: 0 motion, 1 gone, 2 Newton.
        for (const std::int64_t id : { kMotionId, kGoneId, kNewtonId }) {
            const auto key = keyOfItem(*course, id);
            QVERIFY(key);
            before.push_back(tree.item(*key)->auth_has_read);
            course->toggleReadOfItem(*key);
            // Shown at once.
            QCOMPARE(tree.item(*key)->auth_has_read, !before.back());
        }
        // Gives a failed sending time to show itself: the three marks must still be queued and no
        // error may have appeared.
        QTest::qWait(200);
        QCOMPARE(offline().queuedToggles(kStudent).size(), std::size_t(3));
        QVERIFY(!ToastUtils::instance().isVisible());

        // Cleared before the network returns, so that the count covers only what the queue sends
        // from now on.
        m_demo->platform.clearReceived();
        m_demo->platform.setOffline(false);
        m_backend->connectivity().change({ ConnectivityResult::Wired });
        QTRY_COMPARE_WITH_TIMEOUT(toggles().size(), std::size_t(3), kLoadTimeout);
        // Awaited separately, since a request reaches the platform before its answer has been
        // handled here and the mark leaves the queue.
        QTRY_VERIFY(offline().queuedToggles(kStudent).empty());
        const auto sent = toggles();
        const std::int64_t order[] = { kMotionId, kGoneId, kNewtonId };
        for (std::size_t at = 0; at < sent.size(); ++at)
            QCOMPARE(Json::parse(sent[at].body).at("item_id").get<std::string>(), std::to_string(order[at]));
        // The refused one is undone, with the platform's reason.
        QTRY_COMPARE(tree.item(*keyOfItem(*course, kGoneId))->auth_has_read, before[1]);
        QCOMPARE(tree.item(*keyOfItem(*course, kMotionId))->auth_has_read, !before[0]);
        QCOMPARE(tree.item(*keyOfItem(*course, kNewtonId))->auth_has_read, !before[2]);
        QVERIFY(ToastUtils::instance().isVisible());
        // The stored token's session came back: the usual home, the real profile.
        QTRY_COMPARE(navigator().currentRouteName(), QStringLiteral("/dektop-nav"));
        QVERIFY(registry().find<CurrentUserController>().desktopUser()->email.has_value());

        // Once each: the network coming and going again sends nothing more.
        m_backend->connectivity().change({ ConnectivityResult::None });
        m_backend->connectivity().change({ ConnectivityResult::Wired });
        // A pause long enough for a repeated sending to arrive; the count must stay at three.
        QTest::qWait(500);
        QCOMPARE(toggles().size(), std::size_t(3));
    }

    void aDownloadPlaysOfflineOnlyWithinTheOfflineDays_data()
    {
        QTest::addColumn<qint64>("secondsSinceSeen");
        QTest::addColumn<bool>("plays");
        constexpr qint64 kDay = 24 * 3600;
        QTest::newRow("a day inside") << 29 * kDay << true;
        // The limit itself still counts as inside: 30 days are 2,592,000 seconds and play, while
        // 2,592,001 do not.
        QTest::newRow("at the limit") << 30 * kDay << true;
        QTest::newRow("a second past") << 30 * kDay + 1 << false;
    }

    void aDownloadPlaysOfflineOnlyWithinTheOfflineDays()
    {
        QFETCH(qint64, secondsSinceSeen);
        QFETCH(bool, plays);
        // The rows are worked out for 30 days, so a different limit should fail here and not in a
        // puzzling way further down.
        QCOMPARE(offline().offlineDays(), 30);
        const QDateTime seen = QDateTime::currentDateTimeUtc();
        // The clock is frozen before the course is kept, so the moment it was last seen is exactly
        // `seen`. With a running clock, the time spent downloading would blur a row that differs
        // by a single second.
        offline().setClock([seen] { return seen; });
        keepTheCourseOnline();
        offline().setClock([seen, secondsSinceSeen] { return seen.addSecs(secondsSinceSeen); });
        m_demo->platform.setOffline(true);
        auto course = openOffline();
        QVERIFY(course);
        QCOMPARE(course->currentVideoUrl(), plays ? m_motion : QString());
        QCOMPARE(course->paneNotice(), plays ? QString() : QStringLiteral("offlineSeenTooLongAgo"));
        for (const char *language : { "en", "ar" }) {
            m_backend->localization().setLocale(QString::fromLatin1(language));
            // A text equal to its own key is taken as a missing translation, so both languages
            // must give something else.
            QVERIFY(translate(QStringLiteral("offlineSeenTooLongAgo")) != QStringLiteral("offlineSeenTooLongAgo"));
        }
        // Kept all the same, for when the network is back.
        QVERIFY(lessons().downloadedFile(kStudent, m_motion));
    }

    void whatIsNoLongerTheStudentsIsDeletedOnline()
    {
        keepTheCourseOnline();
        download(m_newton);
        // A course no longer bought, and a free one (no purchase either).
        KeptCourse unbought;
        unbought.courseId = 999;
        unbought.content = chapterWith(m_newton, 1);
        // The last argument says whether the course is free: false for 999, which is missing from
        // the purchases and must go, and true for 998, which is missing from them as well but must
        // stay.
        offline().contentSeenOnline(kStudent, unbought, false);
        KeptCourse free;
        free.courseId = 998;
        free.content = chapterWith(m_motion, 2);
        offline().contentSeenOnline(kStudent, free, true);
        QCOMPARE(offline().keptCourses(kStudent).size(), std::size_t(3));
        // The downloads page lists them, with a PDF of the course no longer bought.
        OfflineDownloads &listed = registry().find<OfflineDownloads>();
        const auto record = [](const QString &url, const QString &course, DownloadRecord::Kind kind) {
            DownloadRecord made;
            made.url = url;
            made.courseId = course;
            made.kind = kind;
            return made;
        };
        // The count returned is the number of records accepted. The Newton lesson is listed under
        // 999 and the motion lesson under the bought course, so the purchases decide differently
        // about each.
        QCOMPARE(listed.enqueue({ record(m_newton, QStringLiteral("999"), DownloadRecord::Kind::Video),
                     record(m_motion, QString::number(kCourse), DownloadRecord::Kind::Video) }),
            2);
        QTemporaryDir documents;
        const QString pdf = documents.filePath(QStringLiteral("notes.pdf"));
        {
            QFile out(pdf);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("%PDF-1.4\nnotes\n%%EOF\n");
        }
        // Nothing is fetched from this address: it only names the record, and the content comes
        // from the local file.
        const QString pdfUrl = m_motion + QStringLiteral("/notes.pdf");
        QVERIFY(listed.keepPdf(record(pdfUrl, QStringLiteral("999"), DownloadRecord::Kind::Pdf), pdf));

        runTask(registry().find<DHomeController>().fetchPurchasedCourses());
        // Makes sure that a real list of purchases arrived, so the deletions checked next follow
        // from what it contains and not from a failed request.
        QVERIFY(registry().find<DHomeController>().purchasedCourses()->total() > 0);
        QVERIFY(!offline().keptCourse(kStudent, 999));
        QVERIFY(!lessons().downloadedFile(kStudent, m_newton));
        QVERIFY(!listed.record(m_newton));
        QVERIFY(!listed.record(pdfUrl));
        QVERIFY(listed.record(m_motion));
        QVERIFY(offline().keptCourse(kStudent, 998));
        QVERIFY(offline().keptCourse(kStudent, kCourse));
        QVERIFY(lessons().downloadedFile(kStudent, m_motion));

        // A fresh reply without the downloaded lesson: the lesson goes.
        std::optional<KeptCourse> kept = offline().keptCourse(kStudent, kCourse);
        // Removes every item that has nested ones. The downloaded lesson sits in such a group and
        // disappears with it, as if the platform had dropped it from the course.
        for (ContentModel &chapter : kept->content) {
            if (chapter.items)
                std::erase_if(*chapter.items, [](const ContentItem &item) { return !item.sub_items.empty(); });
        }
        // With no value for the last argument, the reply does not say whether the course is free.
        // The lesson's file, its record and the kept reply all go, since no download of the course
        // is left.
        offline().contentSeenOnline(kStudent, *kept, std::nullopt);
        QVERIFY(!lessons().downloadedFile(kStudent, m_motion));
        QVERIFY(!offline().keptCourse(kStudent, kCourse));
        QVERIFY(!listed.record(m_motion));
        QVERIFY(listed.records().empty());
    }

    // The student deletes the last download of a course: its kept reply goes with it.
    void aCourseIsKeptOnlyWhileALessonOfItIs()
    {
        keepTheCourseOnline();
        OfflineDownloads &listed = registry().find<OfflineDownloads>();
        DownloadRecord made;
        made.url = m_motion;
        made.courseId = QString::number(kCourse);
        QCOMPARE(listed.enqueue({ made }), 1);
        // The lesson's file is already here from the step before, and the new record has to reach
        // Done before it is removed.
        QTRY_COMPARE(listed.record(m_motion)->status, DownloadRecord::Status::Done);
        // One removal has to clear three things: the record, the lesson's file and, as this was
        // the course's last download, the kept reply.
        QVERIFY(listed.remove(m_motion));
        QVERIFY(!lessons().downloadedFile(kStudent, m_motion));
        QVERIFY(!offline().keptCourse(kStudent, kCourse));
        QVERIFY(offline().keptCourses(kStudent).empty());
    }

    void theStartWithAStoredTokenOfflineStillLandsOnSignIn()
    {
        keepTheCourseOnline();
        const std::optional<QString> token = m_backend->hive().getToken();
        m_demo->platform.stop();
        // A new start: nobody signed in yet.
        registry().put(
            std::make_unique<CurrentUserController>(registry().find<SharedRemoteDatasources>()), { .permanent = true });
        UserStateController start;
        // The first wait is cut to nothing to keep the test short, while the limit for fetching
        // the profile stays the real one.
        start.setTimings(0ms, UserStateController::kProfileFetchLimit);
        start.start();
        QTRY_COMPARE_WITH_TIMEOUT(navigator().currentRouteName(), QStringLiteral("/dektop-login"), kLoadTimeout);
        // Being out of reach is no reason to sign the student out: the token must survive the
        // failed start, and the offer depends on it.
        QCOMPARE(m_backend->hive().getToken(), token);
        study().refresh();
        QVERIFY(study().signInOffer());
        // Signed out (no token): nothing is offered.
        m_backend->hive().removeToken();
        study().refresh();
        QVERIFY(!study().signInOffer());
    }
};

// Supplies main() with the Qt application that the windows need. The include after it brings in
// the generated meta-object code, required because the Q_OBJECT class is defined in a source file
// and not in a header.
QTEST_MAIN(TestOfflineStudy)
#include "test_offline_study.moc"
