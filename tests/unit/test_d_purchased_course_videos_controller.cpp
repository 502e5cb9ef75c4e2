// The course content controller and its data source against the fake
// platform: the automatic selection, the selection delay, the read toggle and
// its rollback, the flattened tree, and a visit that starts afresh.

#include "core/routes/navigator.h"
#include "core/services/translations.h"
#include "core/utils/toast_utils.h"
#include "di/service_registry.h"
#include "features/course_content/course_tree_model.h"
#include "features/course_content/d_course_remote_datasource.h"
#include "features/course_content/d_purchased_course_videos_controller.h"
#include "features/courses/purchase_list_model.h"
#include "features/session/current_user_controller.h"
#include "startup/desktop_router.h"
#include "support/backend_fixture.h"
#include "support/fake_platform.h"
#include "support/fake_timers.h"
#include "support/qtest_std_string.h"
#include "support/run_task.h"

#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;

using Reply = FakePlatform::Reply;

namespace {

// The double braces matter: `{ { "view", true } }` is an object with one key, while single braces
// would give the array `["view", true]`. Items built with this value show a read badge and count
// as readable.
const Json kCan = { { "view", true } };

// Builds a leaf of type "file". The title comes from the id, so lesson 11 is "L11" and keyTitled
// can find it in the tree.
Json lesson(int id, const std::string &fileType, const std::string &link, const Json &can = kCan)
{
    Json item = { { "id", id }, { "type", "file" }, { "title", "L" + std::to_string(id) }, { "file_type", fileType },
        { "video_link", link } };
    // A null `can` leaves the key out of the item altogether instead of sending `"can": null`. The
    // tests for a missing permission pass `Json()` to get this.
    if (!can.is_null())
        item["can"] = can;
    return item;
}

// Untitled with `titled` false.
Json group(int id, Json entries, bool titled = true)
{
    // What makes this a group is `sub_items`; the entries may be lessons or further groups, and an
    // empty array gives the row kind "emptyGroup".
    Json made = { { "id", id }, { "type", "text_lesson" }, { "sub_items", std::move(entries) } };
    // Without a title the key is absent, and the tree then shows its own Arabic text for the row,
    // as the first test expects.
    if (titled)
        made["title"] = "G" + std::to_string(id);
    return made;
}

// Titled "C" plus the id, as lessons are "L" and groups "G", so the row strings that rowsOf gives
// can be read without looking up the fixture.
Json chapter(int id, Json items)
{
    return { { "id", id }, { "title", "C" + std::to_string(id) }, { "items", std::move(items) } };
}

// Wraps the chapters in the envelope of a successful content reply: the list has to sit under
// `data`, and anything but a list there ends in the parsing failure tested further down.
std::string reply(Json chapters)
{
    return Json { { "success", true }, { "data", std::move(chapters) } }.dump();
}

// The usual fixture for tests that need no nesting: the items land in a single chapter C1, so
// `courseContent()[0].items->at(0)` is the first one passed in.
std::string oneChapter(const std::vector<Json> &items)
{
    // Starting from an explicit array keeps the chapter's `items` a list even when no item is
    // passed; a default Json would stay null.
    Json list = Json::array();
    for (const Json &item : items)
        list.push_back(item);
    return reply(Json::array({ chapter(1, std::move(list)) }));
}

// No video in the first chapter, none in the (empty) second, one two groups
// deep in the third, behind an empty group.
const std::string kNestedCourse = reply(Json::array({
    chapter(1, Json::array({ lesson(11, "pdf", "/files/a.pdf") })),
    chapter(2, Json::array()),
    chapter(3,
        Json::array({ group(30, Json::array()),
            group(31,
                Json::array({ group(32,
                    Json::array({ lesson(33, "video", "http://v/33.m3u8"), lesson(34, "video", "http://v/34.m3u8") }),
                    false) })),
            lesson(35, "video", "http://v/35.m3u8") })),
}));

// The course id sits under `webinar` and is the one that appears in the request path, so
// purchaseOf(105) leads to "courses/105/content". The purchase's own id, 9, is kept different so
// that mixing up the two would miss the scripted reply.
PurchaseCourseModel purchaseOf(std::int64_t courseId, const char *title = "Physics")
{
    return PurchaseCourseModel::fromJson(
        Json { { "id", 9 }, { "webinar", { { "id", courseId }, { "title", title } } } });
}

// The visible rows as "kind:title:depth".
QStringList rowsOf(const CourseTreeModel &tree)
{
    QStringList rows;
    // Only rows that are currently visible are listed, so a closed chapter contributes its own row
    // and nothing below it. Chapters have depth -1, items directly in them 0, and each enclosing
    // group adds one.
    for (int row = 0; row < tree.count(); ++row) {
        const QModelIndex index = tree.index(row);
        rows.append(index.data(CourseTreeModel::KindRole).toString() + QLatin1Char(':')
            + index.data(CourseTreeModel::TitleRole).toString() + QLatin1Char(':')
            + QString::number(index.data(CourseTreeModel::DepthRole).toInt()));
    }
    return rows;
}

// The tree key of the visible row titled `title`.
int keyTitled(const CourseTreeModel &tree, const QString &title)
{
    // A key stays with its item, while a row number shifts as chapters open and close;
    // activateItem, toggleRead and toggleExpanded take keys. The title must belong to a visible
    // row, so its chapter and groups have to be open before the call. With equal titles the first
    // row wins.
    for (int row = 0; row < tree.count(); ++row)
        if (tree.index(row).data(CourseTreeModel::TitleRole).toString() == title)
            return tree.keyAt(row);
    // qFatal aborts the whole test program, which is why no value is returned after it.
    qFatal("no row titled %s", qUtf8Printable(title));
}

} // namespace

// Drives the controller the way the screen does: open() enters the content route with a purchase,
// and the tests then act on the controller and its tree and compare the results with the requests
// the fake platform received. Qt Test runs init and cleanup around each test function and each of
// its data rows, so a platform, backend and navigator are shared only within one run. Loading and
// selecting finish later through the event loop, hence the many QTRY checks. Replies have to be
// scripted before open(), because opening starts the request.
class TestDPurchasedCourseVideosController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The platform has to exist before the backend, which is given its origin as the address
        // to talk to.
        m_platform = std::make_unique<FakePlatform>();
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_platform->origin()));
        // The registry takes ownership; m_navigator only keeps the address so that tests can push
        // and go back.
        m_navigator
            = &registry().put(std::make_unique<Navigator>(registry(), DesktopRouter::routes()), { .permanent = true });
        // Gives the navigator a screen below the content route, so that back() has somewhere to
        // return to.
        m_navigator->replaceAllWith(QStringLiteral("/dektop-nav"));
        // The toast is a process-wide instance, and some tests check that none is visible, so each
        // run starts with it dismissed.
        ToastUtils::instance().dismiss();
    }

    void cleanup()
    {
        // Reverse order of init: the backend goes while the platform it was pointed at still
        // exists.
        m_backend.reset();
        m_platform.reset();
        delete &ToastUtils::instance();
    }

    void firstVideoTwoGroupsDeepIsSelectedWithEverythingAboveItOpened()
    {
        // Of this course, only the third chapter holds videos. L35 is nearer the top level, but
        // L33 comes first in the order of the tree, so depth must not influence the choice.
        m_platform->scriptApi("GET", "courses/105/content", Reply { .body = kNestedCourse });
        auto &controller = open(purchaseOf(105));
        QCOMPARE(controller.courseTitle(), QStringLiteral("Physics"));
        // The selection arrives only after the reply and the selection delay, so the check keeps
        // the event loop running until it holds.
        QTRY_COMPARE(controller.selectedLessonId(), std::optional<std::int64_t>(33));
        QCOMPARE(controller.currentVideoUrl(), QStringLiteral("http://v/33.m3u8"));

        QCOMPARE(controller.courseContent().size(), std::size_t(3));
        // C1 and C2 stay closed, since only the ancestors of the selected lesson are opened: C3,
        // G31 and the untitled group. G30 is visible merely because its chapter is open.
        QCOMPARE(rowsOf(*controller.tree()),
            (QStringList { "chapter:C1:-1", "chapter:C2:-1", "chapter:C3:-1", "emptyGroup:G30:0", "group:G31:0",
                "group:تفاصيل الدرس:1", "lesson:L33:2", "lesson:L34:2", "lesson:L35:0" }));
        // Rows 0 to 2 are the chapters, 3 is G30, 4 is G31, 5 the untitled group, so L33 is row 6
        // and its unselected neighbour L34 row 7.
        QCOMPARE(controller.tree()->selectedRow(), 6);
        QVERIFY(controller.tree()->index(6).data(CourseTreeModel::IsSelectedRole).toBool());
        QVERIFY(!controller.tree()->index(7).data(CourseTreeModel::IsSelectedRole).toBool());
    }

    void aCourseWithoutVideosSelectsNothing()
    {
        // None of the three lessons qualifies: L11 and L21 are PDFs with a link, L12 is a video
        // whose link is empty. A candidate needs both the video type and a link.
        m_platform->scriptApi("GET", "courses/104/content",
            Reply { .body
                = reply(Json::array({ chapter(1,
                                          Json::array({ lesson(11, "pdf", "/files/a.pdf"), lesson(12, "video", "") })),
                    chapter(2, Json::array({ group(20, Json::array({ lesson(21, "pdf", "/files/b.pdf") })) })) })) });
        auto &controller = open(purchaseOf(104));
        QTRY_VERIFY(!controller.isLoading());
        QCOMPARE(controller.courseContent().size(), std::size_t(2));
        // No selection was started, so none can arrive later.
        QVERIFY(!controller.isSelecting());
        QCOMPARE(controller.selectedLessonId(), std::nullopt);
        QCOMPARE(controller.currentVideoUrl(), QString());
        // With nothing selected no chapter is opened either, so only the two chapter rows are
        // visible.
        QCOMPARE(rowsOf(*controller.tree()), (QStringList { "chapter:C1:-1", "chapter:C2:-1" }));
    }

    void anEmptyLinkIsSkippedAndEmptiesThePaneWhenClicked()
    {
        // The automatic selection has to pass over L11 although it is a video and comes first,
        // because its link is empty. A click is not filtered that way and may still select it.
        m_platform->scriptApi("GET", "courses/102/content",
            Reply { .body = oneChapter({ lesson(11, "video", ""), lesson(12, "video", "http://v/12.m3u8") }) });
        auto &controller = open(purchaseOf(102));
        QTRY_COMPARE(controller.currentVideoUrl(), QStringLiteral("http://v/12.m3u8"));
        QCOMPARE(controller.selectedLessonId(), std::optional<std::int64_t>(12));

        // The spy is attached after the automatic selection, so it counts only the change from
        // L12's link to the empty one.
        QSignalSpy urls(&controller, &DPurchasedCourseVideosController::currentVideoUrlChanged);
        controller.activateItem(keyTitled(*controller.tree(), QStringLiteral("L11")));
        QTRY_COMPARE(controller.selectedLessonId(), std::optional<std::int64_t>(11));
        QCOMPARE(controller.currentVideoUrl(), QString());
        QCOMPARE(urls.size(), 1);
    }

    // A selection with nothing to play says why in the pane.
    void aLessonWithNothingToPlaySaysWhy_data()
    {
        QTest::addColumn<QString>("title");
        // An empty notice means that the lesson plays; otherwise this is the translation key the
        // pane shows.
        QTest::addColumn<QString>("notice");
        QTest::newRow("a lesson without a link") << "L11"
                                                 << "lessonHasNoVideo";
        QTest::newRow("a live session") << "Live Q&A"
                                        << "liveSessionNotPlayedHere";
        QTest::newRow("a video") << "L12"
                                 << "";
    }

    void aLessonWithNothingToPlaySaysWhy()
    {
        QFETCH(QString, title);
        QFETCH(QString, notice);
        // A live session has its address under `link` and neither `file_type` nor `video_link`, so
        // the automatic selection does not take it, and a click selects it without giving the pane
        // a video.
        const Json session = { { "id", 13 }, { "type", "session" }, { "title", "Live Q&A" },
            { "link", "https://meet.example.test/13" }, { "can", kCan } };
        m_platform->scriptApi("GET", "courses/102/content",
            Reply { .body = oneChapter({ lesson(11, "video", ""), lesson(12, "video", "http://v/12.m3u8"), session,
                        lesson(14, "video", "http://v/14.m3u8") }) });
        auto &controller = open(purchaseOf(102));
        QTRY_COMPARE(controller.selectedLessonId(), std::optional<std::int64_t>(12));
        // Another lesson first, so that every row is a change.
        controller.activateItem(keyTitled(*controller.tree(), QStringLiteral("L14")));
        // The first click has to be finished before the second: activateItem ignores a click while
        // a selection is still pending.
        QTRY_COMPARE(controller.selectedLessonId(), std::optional<std::int64_t>(14));
        controller.activateItem(keyTitled(*controller.tree(), title));
        QTRY_VERIFY(!controller.isSelecting());
        QCOMPARE(controller.paneNotice(), notice);
        // The two are opposites: either there is a video URL or there is a notice, never both or
        // neither.
        QCOMPARE(controller.currentVideoUrl().isEmpty(), !notice.isEmpty());
        // Every notice is a text in both languages.
        if (!notice.isEmpty()) {
            // The language is passed as the failure message, so a missing text names the
            // translation it is missing from.
            for (const char *language : { "ar", "en" })
                QVERIFY2(registry().find<TranslationService>().hasKey(QString::fromLatin1(language), notice), language);
        }
    }

    // The end of a lesson: marked read as its badge would mark it, then the
    // next video in the tree's order is offered for five seconds and plays,
    // its chapter and groups opened; a cancelled offer plays nothing.
    void theEndOfALessonOffersTheNextOne_data()
    {
        // The first column decides whether the offer is cancelled on the way, the second whether
        // the toggle request is answered with status 500.
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("refused"); // the platform does not record the read state
        QTest::newRow("the countdown runs out") << false << false;
        QTest::newRow("cancelled after two seconds") << true << false;
        QTest::newRow("the read state refused") << false << true;
    }

    void theEndOfALessonOffersTheNextOne()
    {
        QFETCH(bool, cancelled);
        QFETCH(bool, refused);
        // Between the two playable videos lie a PDF (L12) and a video without a link (L21). Next
        // and previous have to jump over both, from 11 to 22 and back.
        m_platform->scriptApi("GET", "courses/102/content",
            Reply {
                .body = reply(Json::array({
                    chapter(1, Json::array({ lesson(11, "video", "http://v/11.m3u8"), lesson(12, "pdf", "/a.pdf") })),
                    chapter(2,
                        Json::array({ group(
                            20, Json::array({ lesson(21, "video", ""), lesson(22, "video", "http://v/22.m3u8") })) })),
                })) });
        m_platform->scriptApi("POST", "courses/102/toggle",
            Reply { .status = refused ? 500 : 200, .body = refused ? R"({"message":"Down"})" : R"({"success":true})" });
        FakeTimers timers;
        auto &controller = open(purchaseOf(102));
        // Only the countdown runs on the fake timers. The selection delay still passes in real
        // time, which is why selections below are awaited with QTRY.
        controller.setCountdownTimer(timers.factory());
        QTRY_COMPARE(controller.selectedLessonId(), std::optional<std::int64_t>(11));
        QVERIFY(controller.hasNextLesson());
        QVERIFY(!controller.hasPreviousLesson());
        QCOMPARE(controller.nextLessonTitle(), QStringLiteral("L22"));

        controller.lessonFinished();
        QTRY_COMPARE(m_platform->apiRequests("POST", "courses/102/toggle").size(), std::size_t(1));
        const Json sent = Json::parse(m_platform->apiRequests("POST", "courses/102/toggle").front().body);
        // The id travels as text, "11", although the course reply gives it as a number.
        QCOMPARE(sent.at("item_id").get<std::string>(), std::string("11"));
        QCOMPARE(sent.at("status").get<bool>(), true);
        // A refused toggle is rolled back, so the lesson ends up unread again; an accepted one
        // stays read.
        QTRY_COMPARE(controller.courseContent()[0].items->at(0).auth_has_read, !refused);
        // The offer does not depend on the read state being recorded: the countdown starts at its
        // full length in the refused row too.
        QCOMPARE(controller.nextLessonCountdown(), DPurchasedCourseVideosController::kNextLessonSeconds);
        timers.advance(std::chrono::seconds(2));
        // Five seconds offered, two gone, three left.
        QCOMPARE(controller.nextLessonCountdown(), 3);
        if (cancelled) {
            controller.cancelNextLesson();
            QCOMPARE(controller.nextLessonCountdown(), 0);
            // Well past the five seconds of the offer, so a countdown that had survived the
            // cancelling would have run out here.
            timers.advance(std::chrono::seconds(10));
            QCoreApplication::processEvents();
            // A selection shows only after the real selection delay. Waiting twice that long gives
            // one started by mistake the time to appear.
            QTest::qWait(2 * int(DPurchasedCourseVideosController::kSelectionDelay.count()));
            QCOMPARE(controller.selectedLessonId(), std::optional<std::int64_t>(11));
            return;
        }
        // The remaining three seconds: 2 + 3 uses up the five, and the next lesson is selected
        // without a click.
        timers.advance(std::chrono::seconds(3));
        QCOMPARE(controller.nextLessonCountdown(), 0);
        QTRY_COMPARE(controller.selectedLessonId(), std::optional<std::int64_t>(22));
        QCOMPARE(controller.currentVideoUrl(), QStringLiteral("http://v/22.m3u8"));
        // Chapter C1 is open from the automatic selection and stays so; C2 and G20 were opened for
        // L22.
        QCOMPARE(rowsOf(*controller.tree()),
            (QStringList { "chapter:C1:-1", "lesson:L11:0", "lesson:L12:0", "chapter:C2:-1", "group:G20:0",
                "lesson:L21:1", "lesson:L22:1" }));
        QVERIFY(!controller.hasNextLesson());
        QVERIFY(controller.hasPreviousLesson());
        // The last lesson is marked read and offers nothing; back on the
        // first, already read, nothing more is sent (unless it was refused).
        controller.lessonFinished();
        // L22 has no playable video after it, so finishing it starts no countdown.
        QCOMPARE(controller.nextLessonCountdown(), 0);
        // One request for L11 and now one for L22.
        QTRY_COMPARE(m_platform->apiRequests("POST", "courses/102/toggle").size(), std::size_t(2));
        controller.playPreviousLesson();
        QTRY_COMPARE(controller.selectedLessonId(), std::optional<std::int64_t>(11));
        controller.lessonFinished();
        // Back on L11 there is a next lesson again, so finishing it starts another offer, which is
        // withdrawn here.
        controller.cancelNextLesson();
        // If the first toggle was refused, L11 is still unread and finishing it sends a third
        // request. Otherwise it is already read, and sending again would only undo that, so the
        // count stays at 2.
        QTRY_COMPARE(m_platform->apiRequests("POST", "courses/102/toggle").size(), std::size_t(refused ? 3 : 2));
    }

    // Re-opened, a course selects the video the student watched last in it
    // (two groups deep: its chapter and groups opened), not the first; a
    // lesson no longer in the course, or another student, starts from the first.
    void reopeningSelectsTheLastLessonWatched_data()
    {
        QTest::addColumn<int>("student");
        QTest::addColumn<int>("last"); // the last lesson kept for student 41
        QTest::addColumn<int>("selected");
        // Lesson 34 is the second video in the untitled group, so choosing it cannot be confused
        // with falling back to the first one, 33.
        QTest::newRow("the last one, nested") << 41 << 34 << 34;
        QTest::newRow("one no longer in the course") << 41 << 99 << 33;
        QTest::newRow("another student") << 42 << 34 << 33;
    }

    void reopeningSelectsTheLastLessonWatched()
    {
        QFETCH(int, student);
        QFETCH(int, last);
        QFETCH(int, selected);
        // The student has to be known before the course opens, since the kept lesson is looked up
        // by student.
        signIn(student);
        // The entry is stored for student 41 in each row. The row that signs in 42 therefore finds
        // nothing of its own and must not pick up this one.
        m_backend->hive().setLastLesson(QStringLiteral("41"),
            { .courseId = 105,
                .courseTitle = {},
                .lessonId = last,
                .lessonTitle = {},
                .videoUrl = QStringLiteral("http://v/%1.m3u8").arg(last) });
        m_platform->scriptApi("GET", "courses/105/content", Reply { .body = kNestedCourse });
        auto &controller = open(purchaseOf(105));
        QTRY_COMPARE(controller.selectedLessonId(), std::optional<std::int64_t>(selected));
        // Both lessons sit in the same group, so the same ancestors are opened either way: L33 is
        // row 6 and L34 row 7.
        QCOMPARE(controller.tree()->selectedRow(), selected == 34 ? 7 : 6);
        // What is selected is where this student continues from.
        const auto kept = m_backend->hive().getLastLesson(QString::number(student));
        QVERIFY(kept.has_value());
        QCOMPARE(kept->lessonId, std::int64_t(selected));
        // The entry above was stored with an empty course title, so this proves that it was
        // written anew on selection, even where the lesson stayed the same.
        QCOMPARE(kept->courseTitle, QStringLiteral("Physics"));
        QCOMPARE(kept->videoUrl, QStringLiteral("http://v/%1.m3u8").arg(selected));
    }

    // Of the lessons that show a read badge, how many are read, as the reply
    // gives them and after each toggle and its undo; kept for the card.
    void progressCountsReadableLessonsAndFollowsToggles()
    {
        signIn(41);
        Json read = lesson(12, "pdf", "/files/b.pdf");
        read["auth_has_read"] = true;
        Json nestedRead = lesson(21, "video", "http://v/21.m3u8");
        nestedRead["auth_has_read"] = true;
        // L11 is unread, L12 and the nested L21 are read, and L13 has no `can` and so no badge.
        // That makes three readable lessons, of which two are read; L13 counts in neither number.
        m_platform->scriptApi("GET", "courses/105/content",
            Reply { .body = oneChapter({ lesson(11, "video", "http://v/11.m3u8"), read,
                        lesson(13, "video", "http://v/13.m3u8", Json()), group(20, Json::array({ nestedRead })) }) });
        // The replies are used in order: the first toggle succeeds, the second is refused with
        // status 500.
        m_platform->scriptApi("POST", "courses/105/toggle",
            std::vector<Reply> {
                Reply { .body = R"({"success":true})" }, Reply { .status = 500, .body = R"({"message":"Down"})" } });
        auto &controller = open(purchaseOf(105));
        QTRY_COMPARE(controller.readableCount(), 3);
        QCOMPARE(controller.readCount(), 2);
        // A lambda, so that each check reads the stored progress afresh instead of comparing a
        // copy from before the toggle.
        const auto stored = [&] { return m_backend->hive().getCourseProgress(QStringLiteral("41"), 105); };
        QCOMPARE(stored(), std::optional(HiveServices::CourseProgress { 2, 3 }));

        // keyOf identifies the item by its address, so it must be given the element inside
        // courseContent(), not a copy. No title lookup or open chapter is needed this way.
        const int first = controller.tree()->keyOf(&controller.courseContent()[0].items->at(0)).value();
        runTask(controller.toggleRead(first));
        // Marking L11 as read lifts the count from 2 to 3 of 3.
        QCOMPARE(controller.readCount(), 3);
        QCOMPARE(stored(), std::optional(HiveServices::CourseProgress { 3, 3 }));
        QSignalSpy changes(&controller, &DPurchasedCourseVideosController::progressChanged);
        runTask(controller.toggleRead(first)); // refused: back to read
        // One change for the count going down to 2 at once, a second for it returning to 3 when
        // the refusal arrives.
        QCOMPARE(changes.size(), 2);
        QCOMPARE(controller.readCount(), 3);
        QCOMPARE(stored(), std::optional(HiveServices::CourseProgress { 3, 3 }));
    }

    void aSecondSelectionWithinTheDelayIsDropped()
    {
        m_platform->scriptApi("GET", "courses/102/content",
            Reply { .body
                = oneChapter({ lesson(11, "video", "http://v/11.m3u8"), lesson(12, "video", "http://v/12.m3u8") }) });
        auto &controller = open(purchaseOf(102));
        QTRY_COMPARE(controller.selectedLessonId(), std::optional<std::int64_t>(11));

        // Both keys are fetched up front, so the two clicks follow each other with nothing but the
        // isSelecting check between them.
        const int second = keyTitled(*controller.tree(), QStringLiteral("L12"));
        const int first = keyTitled(*controller.tree(), QStringLiteral("L11"));
        controller.activateItem(second);
        QVERIFY(controller.isSelecting());
        // This click falls into the delay of the one before and is dropped, not queued: L12 is
        // selected in the end, not L11.
        controller.activateItem(first);
        QTRY_VERIFY(!controller.isSelecting());
        QCOMPARE(controller.selectedLessonId(), std::optional<std::int64_t>(12));
        QCOMPARE(controller.currentVideoUrl(), QStringLiteral("http://v/12.m3u8"));
    }

    void leavingAndReopeningFetchesAnewAndStartsEmpty()
    {
        // The second reply is held back for half a second, so that the state of the reopened
        // screen can be checked before its content arrives.
        m_platform->scriptApi("GET", "courses/105/content",
            std::vector<Reply> { Reply { .body = kNestedCourse },
                Reply { .body = kNestedCourse, .delay = std::chrono::milliseconds(500) } });
        // A pointer, since this controller is gone once the route is left; it must not be used
        // after back().
        auto *first = &open(purchaseOf(105));
        QTRY_COMPARE(first->selectedLessonId(), std::optional<std::int64_t>(33));
        QSignalSpy closed(first, &QObject::destroyed);
        QVERIFY(m_navigator->back());
        // Checked without running the event loop: going back has to destroy the controller at
        // once, not at some later turn.
        QCOMPARE(closed.size(), 1);

        // A new controller. Nothing of the earlier visit may show while it loads: no chapters, no
        // rows, no selection and no video.
        auto &second = open(purchaseOf(105));
        QVERIFY(second.isLoading());
        QVERIFY(second.courseContent().empty());
        QCOMPARE(second.tree()->count(), 0);
        QCOMPARE(second.selectedLessonId(), std::nullopt);
        QCOMPARE(second.currentVideoUrl(), QString());
        QTRY_COMPARE(second.selectedLessonId(), std::optional<std::int64_t>(33));
        // Two visits, two requests: the content is fetched again even for the same course.
        QCOMPARE(m_platform->apiRequests("GET", "courses/105/content").size(), std::size_t(2));
    }

    void onCloseEmptiesEverything()
    {
        m_platform->scriptApi("GET", "courses/105/content", Reply { .body = kNestedCourse });
        auto &controller = open(purchaseOf(105));
        QTRY_COMPARE(controller.selectedLessonId(), std::optional<std::int64_t>(33));
        // Called directly while the route is still entered, so that the emptied controller can be
        // looked at; going back would destroy it.
        controller.onClose();
        QVERIFY(controller.courseContent().empty());
        QCOMPARE(controller.tree()->count(), 0);
        QCOMPARE(controller.selectedLessonId(), std::nullopt);
        QCOMPARE(controller.currentVideoUrl(), QString());
        QVERIFY(!controller.isLoading());
    }

    void offlineNothingIsSentAndTheNoInternetTextIsShown()
    {
        // Set before opening, so the very first request already finds the device without a
        // connection.
        m_backend->connectivity().links = { ConnectivityResult::None };
        auto &controller = open(purchaseOf(105));
        QTRY_VERIFY(!controller.isLoading());
        // Covers requests of any kind, not just the one for the content: the check for a
        // connection comes before anything is sent.
        QVERIFY(m_platform->requests().empty());
        QVERIFY(ToastUtils::instance().isVisible());
        QCOMPARE(ToastUtils::instance().kind(), ToastUtils::Kind::Error);
        QCOMPARE(ToastUtils::instance().message(), translate(QStringLiteral("noInternet")));
        QVERIFY(controller.courseContent().empty());
    }

    void dataThatIsNotAListGivesTheParsingFailure_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Three ways for `data` not to be a list: another container, a plain value, and no such
        // key at all, even though the reply reports success.
        QTest::newRow("an object") << QByteArray("{\"data\":{\"id\":1}}");
        QTest::newRow("a text") << QByteArray("{\"data\":\"chapters\"}");
        QTest::newRow("missing") << QByteArray("{\"success\":true}");
    }

    void dataThatIsNotAListGivesTheParsingFailure()
    {
        QFETCH(QByteArray, body);
        m_platform->scriptApi("GET", "courses/105/content", Reply { .body = body.toStdString() });
        auto &controller = open(purchaseOf(105));
        QTRY_VERIFY(!controller.isLoading());
        // Each of the three bodies ends in the same text, and loading ends as well, so the screen
        // does not hang on a reply it cannot read.
        QCOMPARE(ToastUtils::instance().message(), QStringLiteral("Expected a list but received something else"));
        QCOMPARE(controller.tree()->count(), 0);
    }

    // No course, no request: "courses//content" names nothing. A bundle keeps
    // its own title.
    void withoutACourseNothingIsAskedAndTheScreenSaysSo_data()
    {
        // The column is a QVariant because the route's argument is one, so "no purchase" can be
        // given as an invalid value, just as when the route is entered without an argument.
        QTest::addColumn<QVariant>("purchase");
        QTest::addColumn<QString>("title"); // empty: the general title
        QTest::newRow("no purchase") << QVariant() << "";
        // The bundle has ids of its own, 5003 and 201, but no `webinar`. Neither id may be taken
        // for a course id, so courseId() has to stay empty.
        QTest::newRow("a bundle") << QVariant::fromValue(PurchaseCourseModel::fromJson(Json { { "id", 5003 },
            { "bundle_id", 201 }, { "type", "bundle" }, { "bundle", { { "id", 201 }, { "title", "Science pack" } } } }))
                                  << "Science pack";
    }

    void withoutACourseNothingIsAskedAndTheScreenSaysSo()
    {
        QFETCH(QVariant, purchase);
        QFETCH(QString, title);
        auto &controller = open(purchase);
        // The bundle's own title wins; only without any does the general one appear.
        QCOMPARE(controller.courseTitle(), title.isEmpty() ? translate(QStringLiteral("courseContentTitle")) : title);
        QCOMPARE(controller.contentNotice(), QStringLiteral("purchaseHasNoLessonsHere"));
        QVERIFY(registry().find<TranslationService>().hasKey(QStringLiteral("en"), controller.contentNotice()));
        QVERIFY(registry().find<TranslationService>().hasKey(QStringLiteral("ar"), controller.contentNotice()));
        // Gives anything that opening may have queued the chance to run, so that a request started
        // late would still be caught by the count below.
        QCoreApplication::processEvents();
        QVERIFY(!controller.isLoading());
        QCOMPARE(controller.courseId(), QString());
        QCOMPARE(m_platform->requests().size(), std::size_t(0));
    }

    void toggleKindKeys_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::newRow("text lesson") << "text_lesson"
                                     << "text_lesson_id";
        QTest::newRow("file") << "file"
                              << "file_id";
        QTest::newRow("session") << "session"
                                 << "session_id";
        // Only "text_lesson" and "file" have a key of their own; the quiz and the item without a
        // type both end up with "session_id".
        QTest::newRow("quiz") << "quiz"
                              << "session_id";
        QTest::newRow("no type") << QString() << "session_id";
    }

    void toggleKindKeys()
    {
        QFETCH(QString, type);
        QFETCH(QString, key);
        ContentItem item;
        // A null QString stands for an item without a type, whose field is then left untouched; an
        // empty text would be a different case.
        if (!type.isNull())
            item.type = type.toStdString();
        QCOMPARE(QString::fromLatin1(toggleKindKey(item)), key);
    }

    void togglingTwiceSendsTrueThenFalse_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::newRow("file") << "file"
                              << "file_id";
        QTest::newRow("session") << "session"
                                 << "session_id";
    }

    void togglingTwiceSendsTrueThenFalse()
    {
        QFETCH(QString, type);
        QFETCH(QString, key);
        // The permission is included because the test checks for the badge before it toggles.
        const Json item = { { "id", 77 }, { "type", type.toStdString() }, { "title", "Item" }, { "can", kCan } };
        m_platform->scriptApi("GET", "courses/105/content", Reply { .body = oneChapter({ item }) });
        m_platform->scriptApi("POST", "courses/105/toggle", Reply { .body = Json { { "success", true } }.dump() });
        auto &controller = open(purchaseOf(105));
        // The item is no video, so nothing is selected and the chapter stays closed: one row.
        QTRY_COMPARE(controller.tree()->count(), 1);
        // Key 0 is the chapter and key 1 its only item. With the chapter open, keys and row
        // numbers coincide here, which is why the same 1 serves for index() and toggleRead().
        controller.tree()->toggleExpanded(0);
        QVERIFY(controller.tree()->index(1).data(CourseTreeModel::HasBadgeRole).toBool());

        // runTask waits for the toggle to finish, so the second one starts from the settled read
        // state and sends the opposite value.
        runTask(controller.toggleRead(1));
        QVERIFY(controller.tree()->index(1).data(CourseTreeModel::IsReadRole).toBool());
        runTask(controller.toggleRead(1));
        QVERIFY(!controller.tree()->index(1).data(CourseTreeModel::IsReadRole).toBool());

        const auto sent = m_platform->apiRequests("POST", "courses/105/toggle");
        QCOMPARE(sent.size(), std::size_t(2));
        const Json expectedKey = key.toStdString();
        for (std::size_t i = 0; i < sent.size(); ++i) {
            const Json body = Json::parse(sent[i].body);
            QCOMPARE(body.at("item"), expectedKey);
            QCOMPARE(body.at("item_id"), Json("77"));
            // The first request asks for read (true), the second for unread (false).
            QCOMPARE(body.at("status"), Json(i == 0));
        }
        QVERIFY(!ToastUtils::instance().isVisible());
    }

    void aFailedToggleComesBackWithAToast_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("message");
        QTest::newRow("server error") << 500 << false << false << "Toggle refused";
        QTest::newRow("not found") << 404 << false << false << "Toggle refused";
        // An empty message means that the wording is left open: the test then only asks that the
        // toast says something.
        QTest::newRow("no reply after the retries") << 200 << true << false << QString();
        QTest::newRow("offline") << 200 << false << true << QStringLiteral("noInternet");
    }

    void aFailedToggleComesBackWithAToast()
    {
        QFETCH(int, status);
        QFETCH(bool, drop);
        QFETCH(bool, offline);
        QFETCH(QString, message);
        m_platform->scriptApi(
            "GET", "courses/105/content", Reply { .body = oneChapter({ lesson(11, "pdf", "/files/a.pdf") }) });
        // One reply covers the online rows: `status` makes the platform refuse, while `drop`
        // withholds the answer whatever the status says.
        m_platform->scriptApi("POST", "courses/105/toggle",
            Reply { .status = status, .body = Json { { "message", "Toggle refused" } }.dump(), .drop = drop });
        auto &controller = open(purchaseOf(105));
        QTRY_COMPARE(controller.tree()->count(), 1);
        controller.tree()->toggleExpanded(0);
        // Changed only after the content has loaded; offline from the start there would be no item
        // to toggle.
        m_backend->connectivity().links = { offline ? ConnectivityResult::None : ConnectivityResult::Wired };

        // What the badge showed at each change: read at once, then unread again.
        QList<bool> shown;
        // The badge is read at the moment of each change. Both changes happen inside the one
        // runTask call, so looking afterwards would show only the final state.
        connect(controller.tree(), &CourseTreeModel::dataChanged, this,
            [&](const QModelIndex &index) { shown.append(index.data(CourseTreeModel::IsReadRole).toBool()); });
        runTask(controller.toggleRead(1));
        // Read at once, before the platform has answered, then unread again when the toggle fails:
        // exactly two changes, in the offline row as well.
        QCOMPARE(shown, (QList<bool> { true, false }));
        QVERIFY(!controller.courseContent()[0].items->at(0).auth_has_read);
        QVERIFY(ToastUtils::instance().isVisible());
        QCOMPARE(ToastUtils::instance().kind(), ToastUtils::Kind::Error);
        if (!message.isEmpty())
            QCOMPARE(ToastUtils::instance().message(), translate(message));
        else
            QVERIFY(!ToastUtils::instance().message().isEmpty());
        // Offline no toggle may reach the platform; in the other rows at least one request has to
        // arrive there.
        QCOMPARE(m_platform->apiRequests("POST", "courses/105/toggle").empty(), offline);
    }

    void theBadgeNeedsCanWithViewTrue_data()
    {
        QTest::addColumn<QString>("can");
        QTest::addColumn<bool>("badge");
        QTest::newRow("view true") << QStringLiteral("{\"view\":true}") << true;
        QTest::newRow("view false") << QStringLiteral("{\"view\":false}") << false;
        // A `can` object with other permissions only is treated like `"view": false`: the badge
        // needs an explicit true.
        QTest::newRow("view missing") << QStringLiteral("{\"pin\":true}") << false;
        QTest::newRow("no can") << QString() << false;
    }

    void theBadgeNeedsCanWithViewTrue()
    {
        QFETCH(QString, can);
        QFETCH(bool, badge);
        // A null text becomes a null Json, for which lesson() leaves out the key; other texts are
        // parsed and sent as they stand.
        m_platform->scriptApi("GET", "courses/105/content",
            Reply { .body = oneChapter({ lesson(
                        11, "pdf", "/files/a.pdf", can.isNull() ? Json() : Json::parse(can.toStdString())) }) });
        auto &controller = open(purchaseOf(105));
        QTRY_COMPARE(controller.tree()->count(), 1);
        controller.tree()->toggleExpanded(0);
        QCOMPARE(controller.tree()->index(1).data(CourseTreeModel::HasBadgeRole).toBool(), badge);
    }

    void expandingAndCollapsingIsOneModelChangeEach()
    {
        m_platform->scriptApi("GET", "courses/105/content", Reply { .body = kNestedCourse });
        auto &controller = open(purchaseOf(105));
        QTRY_COMPARE(controller.selectedLessonId(), std::optional<std::int64_t>(33));
        CourseTreeModel &tree = *controller.tree();
        // Attached after the automatic selection has opened the tree, so the counts below start
        // from nine visible rows and zero signals.
        QSignalSpy inserted(&tree, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&tree, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(&tree, &QAbstractItemModel::modelReset);

        // The third chapter closes with its two open groups: six rows in one go.
        tree.toggleExpanded(tree.keyAt(2));
        QCOMPARE(removed.size(), 1);
        // Argument 0 of rowsRemoved is the parent, 1 the first row and 2 the last. Rows 3 to 8 are
        // G30, G31, the untitled group, L33, L34 and L35, which leaves 9 - 6 = 3 rows.
        QCOMPARE(removed[0][1].toInt(), 3);
        QCOMPARE(removed[0][2].toInt(), 8);
        QCOMPARE(tree.count(), 3);
        // The role goes by what is visible: a closed chapter is itself the last row of its
        // chapter, and once open it hands that over to L35 in row 8.
        QVERIFY(tree.index(2).data(CourseTreeModel::LastInChapterRole).toBool());

        // Opened again, the groups are still open: the same rows come back at once.
        tree.toggleExpanded(tree.keyAt(2));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(tree.count(), 9);
        QVERIFY(!tree.index(2).data(CourseTreeModel::LastInChapterRole).toBool());
        QVERIFY(tree.index(8).data(CourseTreeModel::LastInChapterRole).toBool());

        // A group closes its own rows only.
        const int g31 = tree.keyAt(4);
        // Three rows go, the untitled group, L33 and L34, while L35 belongs to the chapter and
        // stays: 9 - 3 = 6.
        tree.toggleExpanded(g31);
        QCOMPARE(removed.size(), 2);
        QCOMPARE(rowsOf(tree),
            (QStringList { "chapter:C1:-1", "chapter:C2:-1", "chapter:C3:-1", "emptyGroup:G30:0", "group:G31:0",
                "lesson:L35:0" }));
        QVERIFY(!tree.isExpanded(g31));
        // Keys run in the order of the full tree, so the first entry of a group has the key after
        // the group's own, visible or not.
        QVERIFY(tree.isExpanded(g31 + 1)); // the untitled group inside it stays open
        QCOMPARE(resets.size(), 0);

        // The keyboard passes over the empty group.
        QCOMPARE(tree.nextFocusableRow(2, 1), 4);
        QCOMPARE(tree.nextFocusableRow(4, -1), 2);
        QCOMPARE(tree.nextFocusableRow(5, 1), 5);
    }

private:
    // Has to be called before open() for the controller to find the student's kept lesson. The id
    // is a number here, while the storage is keyed by its text, such as "41".
    void signIn(int student)
    {
        registry().find<CurrentUserController>().setDesktopUser(UserModel::fromJson(Json { { "id", student } }));
    }

    // The content route entered with `purchase`, as a card click does, and the
    // screen's first step.
    DPurchasedCourseVideosController &open(const QVariant &purchase)
    {
        // The route is entered first, and only then is the controller looked up: each visit has
        // its own, and it goes when the route is left.
        m_navigator->push(QStringLiteral("/dektop-course-videos"), purchase);
        auto &controller = registry().find<DPurchasedCourseVideosController>();
        // The purchase is read back from the navigator instead of being passed on directly, so the
        // test also covers its way through the route.
        controller.openCourse(m_navigator->currentArgument());
        return controller;
    }
    // Wraps the model in the QVariant that the route carries; the overload above is used directly
    // where the argument may be missing or a bundle.
    DPurchasedCourseVideosController &open(const PurchaseCourseModel &purchase)
    {
        return open(QVariant::fromValue(purchase));
    }

    // Declared before the backend, so that the destructor would also release the backend first, in
    // the same order as cleanup.
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<BackendFixture> m_backend;
    // Not owned: the registry holds the navigator, and init sets this pointer anew for each run.
    Navigator *m_navigator = nullptr;
};

// Creates the application object with the event loop that the QTRY checks rely on, then runs the
// private slots as tests. The moc file is included below because the Q_OBJECT class is defined in
// a source file, not in a header.
QTEST_MAIN(TestDPurchasedCourseVideosController)
#include "test_d_purchased_course_videos_controller.moc"
