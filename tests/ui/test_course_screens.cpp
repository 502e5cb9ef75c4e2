// The course content screen as a student meets it, against the fake platform:
// loading and empty states, the panes in reading order, the selection, the
// read badge, PDF downloads with their dialog and failure bar, the keyboard
// from the home to a playing lesson, and the service failing or ending the
// session in the middle of it all.

#include "config/settings.h"
#include "core/network/rest_api_service.h"
#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "core/services/launch_url_service.h"
#include "core/services/localization.h"
#include "core/utils/toast_utils.h"
#include "di/service_registry.h"
#include "features/course_content/d_purchased_course_videos_controller.h"
#include "features/course_content/pdf_download.h"
#include "features/courses/purchase_list_model.h"
#include "features/courses/shared_courses_controller.h"
#include "features/home/d_home_controller.h"
#include "features/player/hls_video_player_state.h"
#include "features/player/keyboard_shortcuts.h"
#include "features/session/shared_remote_datasources.h"
#include "startup/desktop_router.h"
#include "support/backend_fixture.h"
#include "support/fake_platform.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "support/own_home.h"
#include "support/qml_fixture.h"
#include "support/qtest_std_string.h"
#include "support/run_task.h"
#include "support/screen_actions.h"

#include <QAccessible>
#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;

using Reply = FakePlatform::Reply;

namespace {

// (Single-line literals: moc loses its way in raw strings across lines.)
const char *const kPurchases = R"({"data":{"purchases":[{"id":51,"webinar":{"id":105,"title":"Physics"}}]}})";
// A PDF and a session in the first chapter; the video two groups deep in the second.
const char *const kContent
    = R"({"data":[{"id":1,"title":"Intro","items":[)"
      R"({"id":11,"type":"file","title":"Formula sheet","file_type":"pdf","video_link":"/files/sheet.pdf","can":{"view":true}},)"
      R"({"id":12,"type":"file","title":"Broken sheet","file_type":"pdf","video_link":"/files/broken.pdf"},)"
      R"({"id":13,"type":"session","title":"Live","can":{"view":true},"auth_has_read":true}]},)"
      R"({"id":2,"title":"Motion","items":[{"id":20,"type":"text_lesson","sub_items":[{"id":21,"type":"text_lesson","title":"Speed",)"
      R"("sub_items":[{"id":22,"type":"file","title":"Straight line","file_type":"video","video_link":"http://v/22.m3u8"},)"
      R"({"id":23,"type":"file","title":"Newton","file_type":"video","video_link":"http://v/23.m3u8"}]}]}]}]})";
// This list sits directly under "data", not under a "purchases" key as in kPurchases. It carries
// the same course id, 105, so a free course card opens onto the content that init() scripts for
// "courses/105/content".
const char *const kFreeCourses = R"({"data":[{"id":105,"title":"Physics"}]})";
// A read lesson at the top of a chapter and an unread video two groups deep.
const char *const kBadgesDeep
    = R"({"data":[{"id":3,"title":"Forces","items":[)"
      R"({"id":30,"type":"file","title":"Laws of motion","file_type":"pdf","video_link":"/files/laws.pdf","can":{"view":true},"auth_has_read":true},)"
      R"({"id":31,"type":"text_lesson","title":"Friction","sub_items":[{"id":33,"type":"text_lesson","title":"Surfaces",)"
      R"("sub_items":[{"id":32,"type":"file","title":"Rolling and sliding","file_type":"video","video_link":"http://v/32.m3u8","can":{"view":true}}]}]}]}]})";
// The route's name is used exactly as spelled here, both to push the course screen and to check
// where the navigator stands, so it has to match the name in DesktopRouter::routes() letter for
// letter.
const QString kCourseRoute = QStringLiteral("/dektop-course-videos");

} // namespace

// Each test runs the real routes and screens against its own fake platform. init() scripts the
// usual replies and builds the backend, then the test changes the replies it cares about, and
// showHome() or showCourse() builds the navigator and the window. A reply must therefore be
// scripted before the action that asks for it. Checks go both ways: at the items on screen, found
// by object name, and at the requests the platform received. cleanup() takes everything down
// again, so no test leans on an earlier one.
class TestCourseScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The home is moved once, before anything else runs, because documents() lies inside it.
    // Downloads then land in the temporary directory, and the clearing in init() touches nothing
    // of the person running the tests.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        moveHomeInto(m_home);
    }

    // These replies are the defaults. A test that needs another one scripts the same method and
    // path again, which it must do before the screen asks.
    void init()
    {
        m_platform = std::make_unique<FakePlatform>();
        m_platform->scriptApi("GET", "panel/webinars/purchases", Reply { .body = kPurchases });
        m_platform->scriptApi("GET", "panel/notifications", Reply { .body = R"({"data":{"notifications":[]}})" });
        m_platform->scriptApi("GET", "courses/105/content", Reply { .body = kContent });
        m_platform->scriptApi("POST", "courses/105/toggle", Reply { .body = R"({"success":true})" });
        // The reply is held back for 400 ms so that a test can still find the download running
        // right after its click, without waiting or polling for that state.
        m_platform->script("GET", "/files/sheet.pdf",
            Reply {
                .body = "%PDF-1.4 sheet", .contentType = "application/pdf", .delay = std::chrono::milliseconds(400) });
        m_platform->script("GET", "/files/broken.pdf", Reply { .status = 404, .body = "missing" });
        // The platform must exist first, because its origin is known only then, and both the
        // backend and the web origin below are pointed at it.
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_platform->origin()));
        m_backend->hive().setToken(QStringLiteral("4|student"));
        // The PDFs in kContent have links without a host, such as "/files/sheet.pdf". With this
        // origin they lead to the fake platform, where the download tests count the requests.
        registry().find<Settings>().webOrigin = QString::fromStdString(m_platform->origin());
        // Files saved by an earlier test go away here, so a check that a PDF does not exist, or
        // that the folder is empty, speaks of the current test alone.
        QDir(documents()).removeRecursively();
        // Opening a file is only recorded, so no viewer starts during the tests. Returning true
        // reports that the opening worked. The function holds a pointer to this object, which is
        // why cleanup() takes it out again.
        LaunchUrlService::setOpener([this](const QUrl &url) {
            m_opened.append(url);
            return true;
        });
    }

    // The order matters: the window goes first, since its screens use the objects of the backend,
    // then the backend, whose requests go to the platform, and the platform last. The toast
    // outlives all three, so it is deleted by hand. Otherwise an error shown by one test would
    // still be visible in the next, and goingBackDuringADownloadShowsNothing() would fail for it.
    void cleanup()
    {
        LaunchUrlService::setOpener({});
        m_opened.clear();
        m_view.reset();
        m_backend.reset();
        m_platform.reset();
        delete &ToastUtils::instance();
    }

    void loadingThenTheTreeWithTheNestedVideoSelected()
    {
        // Without the delay the reply could be there before the first check, and the loading state
        // would never be seen. The two checks after showCourse() do not wait, so they have to run
        // within these 400 ms.
        m_platform->scriptApi(
            "GET", "courses/105/content", Reply { .body = kContent, .delay = std::chrono::milliseconds(400) });
        showCourse(QStringLiteral("ar"));
        QVERIFY(find("contentLoading")->isVisible());
        QVERIFY(!find("noContent")->isVisible());
        QTRY_VERIFY(find("courseTree")->isVisible());
        QCOMPARE(controller().courseTitle(), QStringLiteral("Physics"));
        // The lesson is chosen by the screen itself: 22 is the first video in reading order, as
        // the first chapter holds only PDFs and a session.
        QTRY_COMPARE(controller().currentVideoUrl(), QStringLiteral("http://v/22.m3u8"));
        QTRY_VERIFY(find("hlsVideoPlayer") != nullptr);
        QCOMPARE(find("hlsVideoPlayer")->property("videoUrl").toString(), QStringLiteral("http://v/22.m3u8"));
        QVERIFY(!find("selectAVideo")->isVisible());

        // Chapter 2 open, the untitled group and "Speed" open, the video selected.
        QStringList titles;
        // The rows are read through the delegates on screen, not from the model, so a title that
        // the model has but the tree does not show would fail here.
        for (int row = 0; row < controller().tree()->count(); ++row)
            titles.append(treeRow(row)->property("title").toString());
        QCOMPARE(titles,
            (QStringList { "Intro", "Motion", QStringLiteral("تفاصيل الدرس"), "Speed", "Straight line", "Newton" }));
        QVERIFY(treeRow(4)->property("isSelected").toBool());
        QVERIFY(!treeRow(5)->property("isSelected").toBool());
        // Depth counts the groups a row lies in, not the chapter: "Speed" lies in the untitled
        // group and has 1, and its videos have 2.
        QCOMPARE(treeRow(3)->property("depth").toInt(), 1);
        QCOMPARE(treeRow(4)->property("depth").toInt(), 2);

        // Side pane on the right in Arabic, one part to the video's three.
        const QQuickItem *side = find("sidePane");
        // The panes have their own parents, so their x values are compared only after both are
        // mapped to the window.
        const QQuickItem *video = find("videoPane");
        QVERIFY(side->mapToScene({}).x() > video->mapToScene({}).x());
        // Both sides are rounded, since a split into four parts can leave fractions of a pixel. A
        // side pane of 320 asks for a video pane of 960.
        QCOMPARE(qRound(video->width()), qRound(3 * side->width()));
    }

    // Every title of the tree keeps room to be read, beside its read badge
    // where the pane is wide enough and above it where it is not, at the
    // window's smallest size and larger, nested or not.
    void treeTitlesStayReadableAtEveryWindowSize_data()
    {
        // Two locales by four sizes give eight rows. Only the 850 wide window is too narrow for a
        // badge next to its title, and the direction of the text must not change that.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("badgesBeside");
        for (const char *locale : { "ar", "en" }) {
            const auto row = [locale](QSize size, bool beside) {
                QTest::addRow("%s, %dx%d", locale, size.width(), size.height())
                    << QString::fromLatin1(locale) << size << beside;
            };
            row(QSize(850, 750), false);
            row(QSize(1272, 693), true);
            row(QSize(1366, 768), true);
            row(QSize(1920, 1080), true);
        }
    }

    void treeTitlesStayReadableAtEveryWindowSize()
    {
        QFETCH(QString, locale);
        QFETCH(QSize, size);
        QFETCH(bool, badgesBeside);
        // Read badges at the top and two groups deep.
        m_platform->scriptApi("GET", "courses/105/content", Reply { .body = kBadgesDeep });
        // The content is asked for when the screen opens, so the reply with the deep badges is
        // scripted before this call.
        showCourse(locale);
        resizeWindow(*m_view, size);
        QTRY_VERIFY(find("courseTree")->isVisible());
        // Five rows mean that everything is open: "Forces", "Laws of motion", "Friction",
        // "Surfaces" and "Rolling and sliding". The groups are unfolded because the only video,
        // 32, lies inside them and is selected.
        QTRY_COMPARE(controller().tree()->count(), 5);
        QTRY_COMPARE(controller().currentVideoUrl(), QStringLiteral("http://v/32.m3u8"));

        // Title, badge and tile can have different parents, and rectangles can only be compared in
        // one coordinate system, here the window's.
        const auto sceneRect
            = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        QList<QQuickItem *> rows;
        // Each delegate must exist before its properties are read, as treeRow() gives null for a
        // row the list has not created. The chapter is left out, which leaves four rows to
        // measure.
        for (int index = 0; index < controller().tree()->count(); ++index) {
            QVERIFY(treeRow(index) != nullptr);
            if (treeRow(index)->property("kind").toString() != QLatin1String("chapter"))
                rows.append(treeRow(index));
        }
        // Each title has room for a word, inside its tile.
        for (QQuickItem *row : rows) {
            const QString title = row->property("title").toString();
            QQuickItem *text = findIn(row, "itemTitle");
            // The width is polled, because the rows are laid out again in the frames after the
            // resize. The message gives the title and the width it ended with, so a failing row
            // can be told from the others.
            QTRY_VERIFY2(text->isVisible() && text->width() >= 48,
                qPrintable(title + QStringLiteral(": ") + QString::number(text->width())));
            QVERIFY2(sceneRect(findIn(row, "tile")).contains(sceneRect(text)), qPrintable(title));
        }
        // A badge beside its title or under it, never over it.
        for (QQuickItem *row : rows) {
            // Rows without a visible badge are skipped: in this content only lessons 30 and 32
            // carry the "can" entry that brings a badge.
            QQuickItem *badge = findIn(row, "readBadge");
            if (!badge->isVisible())
                continue;
            const QString title = row->property("title").toString();
            const QRectF titleRect = sceneRect(findIn(row, "itemTitle"));
            const QRectF badgeRect = sceneRect(badge);
            QVERIFY2(sceneRect(findIn(row, "tile")).contains(badgeRect), qPrintable(title));
            // Rectangles that only touch at an edge do not count as intersecting, so a badge may
            // sit directly against its title.
            QVERIFY2(!titleRect.intersects(badgeRect), qPrintable(title));
            // They are side by side when their vertical ranges overlap. A title from 10 to 30 and
            // a badge from 12 to 32 do, since 12 < 30 and 10 < 32. A badge from 34 to 54 does not,
            // since 34 < 30 is false, so it lies under the title.
            const bool beside = badgeRect.top() < titleRect.bottom() && titleRect.top() < badgeRect.bottom();
            QCOMPARE(beside, badgesBeside);
        }
    }

    void englishPutsTheSidePaneOnTheLeft()
    {
        showCourse(QStringLiteral("en"));
        QTRY_VERIFY(find("courseTree")->isVisible());
        QVERIFY(find("sidePane")->mapToScene({}).x() < find("videoPane")->mapToScene({}).x());
    }

    // The empty QVariant stands for a course screen opened without a purchase. There is then no
    // course id to ask with, and the title falls back to a general one.
    void emptyContentAndNoPurchase()
    {
        showCourse(QStringLiteral("ar"), QVariant());
        QCOMPARE(controller().courseTitle(), QStringLiteral("محتوى الدورة"));
        QTRY_VERIFY(find("noContent")->isVisible());
        QCOMPARE(
            find("noContent")->property("text").toString(), QStringLiteral("لا توجد دروس لهذا الشراء لعرضها هنا."));
        // With no arguments, requests() covers whatever arrived since init(), so this also says
        // that passing through the home sent nothing on its own.
        QCOMPARE(m_platform->requests().size(), std::size_t(0));
        QVERIFY(find("selectAVideo")->isVisible());
        QCOMPARE(find("selectAVideo")->property("text").toString(), translate(QStringLiteral("selectAVideoToPlay")));
    }

    // At the end of a lesson the screen offers the next one, in the
    // interface language; a key stays on this lesson.
    void theNextLessonIsOfferedAndAKeyStays()
    {
        showCourse(QStringLiteral("en"));
        QTRY_COMPARE(controller().currentVideoUrl(), QStringLiteral("http://v/22.m3u8"));
        QTRY_VERIFY(find("hlsVideoPlayer") != nullptr);
        // Lesson 22 is playing: "Newton" follows it, and no other video comes before it in the
        // course.
        QCOMPARE(find("hlsVideoPlayer")->property("hasNextLesson").toBool(), true);
        QCOMPARE(find("hlsVideoPlayer")->property("hasPreviousLesson").toBool(), false);
        // The end of the lesson is reported by hand, so the test needs no stream that really plays
        // to its end.
        controller().lessonFinished();
        QTRY_VERIFY(find("nextLessonOffer")->isVisible());
        // The translated text has two places to fill, first the title of the next lesson, then the
        // seconds left. The value 5 is the start of the countdown, so the text is read as soon as
        // the offer shows, before a second has gone by.
        QCOMPARE(find("nextLessonText")->property("text").toString(),
            translate(QStringLiteral("nextLessonCountdown")).arg(QStringLiteral("Newton")).arg(5));
        // The offer must have the keyboard before the key is sent, otherwise Space would go to
        // whatever item had it.
        QTRY_VERIFY(find("nextLessonOffer")->hasActiveFocus());
        QTest::keyClick(m_view->window.get(), Qt::Key_Space);
        QVERIFY(!find("nextLessonOffer")->isVisible());
        // Zero means that no countdown is running. Without this check the offer could be hidden
        // and still move on to "Newton" a few seconds later.
        QCOMPARE(controller().nextLessonCountdown(), 0);
        QCOMPARE(controller().currentVideoUrl(), QStringLiteral("http://v/22.m3u8"));
    }

    void theBadgeFlipsAndTellsThePlatform()
    {
        showCourse(QStringLiteral("ar"));
        QTRY_VERIFY(find("courseTree")->isVisible());
        click(treeRow(0)); // opens "Intro"
        // A row 1 exists before the click too, namely "Motion", so waiting for the row alone would
        // end too early. The title tells that "Intro" has opened.
        QTRY_VERIFY(
            treeRow(1) != nullptr && treeRow(1)->property("title").toString() == QStringLiteral("Formula sheet"));
        QQuickItem *badge = findIn(treeRow(1), "readBadge");
        QVERIFY(badge->isVisible());
        QCOMPARE(findIn(badge, "readBadgeLabel")->property("text").toString(), QStringLiteral("غير مقروء"));
        // The state is part of the name that assistive tools read, on the badge and on its row
        // alike. A lesson without a badge has its bare title.
        QCOMPARE(accessibleName(badge), QStringLiteral("Formula sheet — غير مقروء"));
        QCOMPARE(accessibleName(treeRow(1)), QStringLiteral("Formula sheet — غير مقروء"));
        QCOMPARE(accessibleName(treeRow(2)), QStringLiteral("Broken sheet"));
        QVERIFY(!findIn(treeRow(2), "readBadge")->isVisible()); // no "can"
        QCOMPARE(findIn(findIn(treeRow(3), "readBadge"), "readBadgeLabel")->property("text").toString(),
            QStringLiteral("مقروء"));

        click(badge);
        QTRY_COMPARE(findIn(badge, "readBadgeLabel")->property("text").toString(), QStringLiteral("مقروء"));
        // The label can change before the platform has heard of it, so the request is waited for
        // separately, and there must be exactly one.
        QTRY_COMPARE(m_platform->apiRequests("POST", "courses/105/toggle").size(), std::size_t(1));
        // The bodies are compared as parsed JSON, so the order of the keys does not matter. The id
        // goes out as the text "11" although the content gives it as a number, and status true
        // means that the lesson is now read.
        QCOMPARE(Json::parse(m_platform->apiRequests("POST", "courses/105/toggle")[0].body),
            Json::parse(R"({"item":"file_id","item_id":"11","status":true})"));
        // The badge's click is not the lesson's: no download started.
        QVERIFY(!find("pdfDownloading")->isVisible());
    }

    void aPdfDownloadShowsProgressThenTheDialog()
    {
        showCourse(QStringLiteral("ar"));
        QTRY_VERIFY(find("courseTree")->isVisible());
        click(treeRow(0));
        QTRY_VERIFY(treeRow(1) != nullptr);
        // The click goes to the title, not to the middle of the row, so that it cannot land on the
        // read badge, whose click does not start a download.
        click(findIn(treeRow(1), "itemTitle"));
        QVERIFY(find("pdfDownloading")->isVisible());
        QVERIFY(!find("courseTree")->isVisible());

        QTRY_VERIFY(find("pdfDialog")->isVisible());
        // The file is named after the lesson, with the space turned into an underscore: "Formula
        // sheet" becomes "Formula_sheet.pdf". The dialog shows the path with the separators of the
        // system.
        const QString saved = QDir::toNativeSeparators(QDir(documents()).filePath(QStringLiteral("Formula_sheet.pdf")));
        // U+2066 and U+2069 isolate the path as left-to-right text. Without them the Arabic
        // sentence around it could reorder the slashes and parts of the path on screen.
        QCOMPARE(find("pdfDialogPath")->property("text").toString(),
            translate(QStringLiteral("pdfDownloadedTo")) + QChar(0x2066) + saved + QChar(0x2069));
        // The page behind stays busy while the dialog is open.
        QVERIFY(find("pdfDownloading")->isVisible());
        QCOMPARE(m_platform->requests("GET", "/files/sheet.pdf").size(), std::size_t(1));
        // The x-api-key header belongs to the API. A request for a file of the web site must go
        // out without it.
        QCOMPARE(m_platform->requests("GET", "/files/sheet.pdf")[0].header("x-api-key"), std::string());

        click(find("pdfOpenButton"));
        QTRY_VERIFY(!find("pdfDialog")->isVisible());
        // Comparing the whole list shows that the file was opened once and nothing else was. The
        // path goes back to forward slashes, the form that QUrl::fromLocalFile() is given
        // elsewhere too.
        QCOMPARE(m_opened, QList<QUrl> { QUrl::fromLocalFile(QDir::fromNativeSeparators(saved)) });
        QVERIFY(find("courseTree")->isVisible());
        QVERIFY(!find("pdfDownloading")->isVisible());
    }

    void aFailedDownloadShowsTheBar()
    {
        showCourse(QStringLiteral("ar"));
        QTRY_VERIFY(find("courseTree")->isVisible());
        click(treeRow(0));
        QTRY_VERIFY(treeRow(2) != nullptr);
        click(findIn(treeRow(2), "itemTitle"));
        QTRY_VERIFY(find("pdfFailureBar")->isVisible());
        QVERIFY(
            find("pdfFailureText")->property("text").toString().startsWith(QStringLiteral("Failed to download PDF: ")));
        QVERIFY(!find("pdfDialog")->isVisible());
        QVERIFY(find("courseTree")->isVisible());
        // An answer of 404 has a body as well, "missing", and that body must not end up on disk as
        // if it were the PDF.
        QVERIFY(!QFile::exists(QDir(documents()).filePath(QStringLiteral("Broken_sheet.pdf"))));
    }

    // The bar tells why in the interface language, with the web site's
    // message where it gave one, and holds neither the file's address nor the
    // transport's own words ("Error transferring …", "server replied: Not
    // Found", "Connection closed"), which go to the development log.
    void aFailedDownloadSaysWhyInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("status"); // 0: the connection closes without a reply
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason"); // a translation key, or the site's message
        for (const char *locale : { "ar", "en" }) {
            // The reason doubles as the expected text: names that begin with "pdf" are looked up
            // in the translations, and anything else is the site's own sentence, expected word for
            // word.
            const auto row = [locale](const char *name, int status, const char *body, const char *reason) {
                QTest::addRow("%s: %s", locale, name)
                    << QString::fromLatin1(locale) << status << QByteArray(body) << QString::fromUtf8(reason);
            };
            row("404", 404, "<html><body>Not Found</body></html>", "pdfNotFound");
            row("404 with the site's message", 404, R"({"message":"This worksheet was withdrawn."})",
                "This worksheet was withdrawn.");
            row("dropped connection", 0, "", "pdfConnectionFailed");
        }
    }

    void aFailedDownloadSaysWhyInTheInterfaceLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        // A status of 0 in the table asks for a dropped connection. The 200 put in its place only
        // fills the field, since the connection closes without a reply.
        m_platform->script("GET", "/files/broken.pdf",
            Reply { .status = status == 0 ? 200 : status,
                .body = body.toStdString(),
                .contentType = "text/html",
                .drop = status == 0 });
        showCourse(locale);
        QTRY_VERIFY(find("courseTree")->isVisible());
        click(treeRow(0));
        QTRY_VERIFY(treeRow(2) != nullptr);
        // Capturing starts before the click, so the line the failure writes to the log is in it,
        // and lasts to the end of the test, where the address is looked for.
        const LogCapture log;
        click(findIn(treeRow(2), "itemTitle"));
        QTRY_VERIFY(find("pdfFailureBar")->isVisible());

        const QString text = find("pdfFailureText")->property("text").toString();
        // A key that has no translation comes back unchanged, and the bar would then show the bare
        // key in both languages. The first check catches that, which the comparison after it could
        // not, as both sides would hold the same key.
        const bool isKey = reason.startsWith(QLatin1String("pdf"));
        const QString told = translate(reason);
        QVERIFY2(!isKey || told != reason, qPrintable(reason + QStringLiteral(" has no text")));
        QCOMPARE(text, QStringLiteral("Failed to download PDF: ") + told);
        if (isKey) {
            // The lead "Failed to download PDF: " is English in both locales, so one letter from
            // the Arabic block, U+0600 to U+06FF, shows that the reason after it was translated.
            // The site's own message is left out, since it stays in the language it came in.
            const bool arabic = std::any_of(
                text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
            QCOMPARE(arabic, locale == QLatin1String("ar"));
        }
        const QString origin = QString::fromStdString(m_platform->origin());
        for (const QString &leak :
            { origin, QStringLiteral("127.0.0.1"), QStringLiteral("/files/"), QStringLiteral("Error transferring"),
                QStringLiteral("server replied"), QStringLiteral("Not Found"), QStringLiteral("Connection closed") })
            QVERIFY2(!text.contains(leak), qPrintable(leak + QStringLiteral(" in ") + text));
        // What is kept from the student must still reach the developer: the full address of the
        // file has to be in the log.
        QVERIFY2(log.text().contains(origin + QStringLiteral("/files/broken.pdf")), qPrintable(log.text()));
    }

    void aFullDiskShowsTheBarAndTheLessonDownloadsLater()
    {
        // Larger than what fits below, so the file cannot be written whole.
        const std::string pdf = "%PDF-1.4 " + std::string(256 * 1024, 's');
        m_platform->script("GET", "/files/sheet.pdf", Reply { .body = pdf, .contentType = "application/pdf" });
        showCourse(QStringLiteral("ar"));
        QTRY_VERIFY(find("courseTree")->isVisible());
        click(treeRow(0));
        QTRY_VERIFY(treeRow(1) != nullptr);
        {
            // The limit holds only inside this block. It allows 64 KiB while the file has a little
            // over 256 KiB, so writing fails partway through, and leaving the block makes room
            // again for the second try.
            const FileSizeLimit full(64 * 1024);
            click(findIn(treeRow(1), "itemTitle"));
            // Either outcome ends the wait, so a download that wrongly succeeds fails at the next
            // check at once, not after a timeout.
            QTRY_VERIFY(find("pdfFailureBar")->isVisible() || find("pdfDialog")->isVisible());
        }
        QVERIFY(!find("pdfDialog")->isVisible());
        QVERIFY(find("pdfFailureBar")->isVisible());
        // The cause, as the system names it.
        QCOMPARE(find("pdfFailureText")->property("text").toString(),
            QStringLiteral("Failed to download PDF: File too large"));
        QVERIFY(find("courseTree")->isVisible());
        // Hidden entries are listed too, so a half-written file under a temporary name would be
        // noticed as well.
        QCOMPARE(QDir(documents()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

        // With room again, the same lesson downloads whole. The tree came
        // back when the download ended; its rows are placed by the next frames.
        QSignalSpy frames(m_view->window.get(), &QQuickWindow::frameSwapped);
        m_view->window->update();
        // An idle window draws no frames, so waiting alone could wait for nothing. While fewer
        // than two frames have been shown, each poll asks for another one, and the comma
        // expression then yields false so that the wait goes on.
        QTRY_VERIFY(frames.size() >= 2 || (m_view->window->update(), false));
        click(findIn(treeRow(1), "itemTitle"));
        QTRY_VERIFY(find("pdfDialog")->isVisible());
        QFile saved(QDir(documents()).filePath(QStringLiteral("Formula_sheet.pdf")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The whole content is compared, because the file of the failed try had the same name and
        // a remainder of it must not be mixed in.
        QCOMPARE(saved.readAll(), QByteArray::fromStdString(pdf));
    }

    void goingBackDuringADownloadShowsNothing()
    {
        // This reply is slower than the one from init(), to leave time to go back while it is
        // still on its way. The wait of 1200 ms further down has to stay longer than this delay.
        m_platform->script("GET", "/files/sheet.pdf",
            Reply {
                .body = "%PDF-1.4 sheet", .contentType = "application/pdf", .delay = std::chrono::milliseconds(800) });
        showCourse(QStringLiteral("ar"));
        QTRY_VERIFY(find("courseTree")->isVisible());
        click(treeRow(0));
        QTRY_VERIFY(treeRow(1) != nullptr);
        click(findIn(treeRow(1), "itemTitle"));
        QVERIFY(find("pdfDownloading")->isVisible());
        // The request must have reached the platform before the screen is left. Otherwise the test
        // could pass because the download never began.
        QTRY_COMPARE(m_platform->requests("GET", "/files/sheet.pdf").size(), std::size_t(1));
        click(find("backButton"));
        QTRY_VERIFY(find("dCourseVideosListScreen") == nullptr);
        // Past the moment the reply would have come.
        QTest::qWait(1200);
        QCOMPARE(find("pdfDialog"), nullptr);
        QCOMPARE(find("pdfFailureBar"), nullptr);
        // The toast does not belong to the screen that was closed, so it could still report a
        // failure after the dialog and the bar are gone.
        QVERIFY(!ToastUtils::instance().isVisible());
        QVERIFY(!QFile::exists(QDir(documents()).filePath(QStringLiteral("Formula_sheet.pdf"))));
    }

    void fromTheHomeToAPlayingLessonByKeyboard()
    {
        m_platform->scriptApi("GET", "courses", Reply { .body = kFreeCourses });
        // The free courses are fetched before the home shows, so the grid has its card as soon as
        // it is opened.
        runTask(registry().find<SharedCoursesController>().fetchFreeCoursesClasses());
        showHome();
        QWindow *window = m_view->window.get();
        tabTo("freeCoursesCard");
        QTest::keyClick(window, Qt::Key_Return);
        // A card can exist before it has been laid out. Its width is checked as well, so that Tab
        // meets a card that has its place.
        QTRY_VERIFY(find("courseCard0") != nullptr && find("courseCard0")->width() > 0);
        settle();
        tabTo("courseCard0");
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(m_backend->navigator().currentRouteName(), kCourseRoute);
        // The free course reaches the content screen wrapped as a purchase, so that screen gets
        // the same kind of argument from either grid.
        QCOMPARE(m_backend->navigator().currentArgument().value<PurchaseCourseModel>().webinar->id,
            std::optional<std::int64_t>(105));
        QTRY_VERIFY(find("dCourseVideosListScreen") != nullptr);
        settle();
        QTRY_COMPARE(controller().currentVideoUrl(), QStringLiteral("http://v/22.m3u8"));

        // The keyboard starts on the playing lesson; Return on the next one plays it.
        tabTo("courseTree");
        // Row 4 is "Straight line", the lesson that plays. One Down leads to row 5, "Newton".
        QTRY_COMPARE(find("courseTree")->property("currentIndex").toInt(), 4);
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(controller().currentVideoUrl(), QStringLiteral("http://v/23.m3u8"));
        QTRY_COMPARE(find("hlsVideoPlayer")->property("videoUrl").toString(), QStringLiteral("http://v/23.m3u8"));

        // Up to the chapter "Intro", which Space opens; its session's badge has its own Tab stop.
        for (int step = 0; step < 5; ++step)
            QTest::keyClick(window, Qt::Key_Up);
        // Five steps up from row 5 end on row 0.
        QCOMPARE(find("courseTree")->property("currentIndex").toInt(), 0);
        QTest::keyClick(window, Qt::Key_Space);
        // Opening "Intro" adds its three lessons to the six rows. They become rows 1 to 3, so
        // three steps down from the chapter reach "Live".
        QTRY_COMPARE(controller().tree()->count(), 9);
        for (int step = 0; step < 3; ++step)
            QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(treeRow(3)->property("title").toString(), QStringLiteral("Live"));
        QTest::keyClick(window, Qt::Key_Tab);
        QTRY_VERIFY(findIn(treeRow(3), "readBadge")->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Space);
        // The session was read, so its badge turns to unread. The label is checked without
        // waiting: it follows the key at once, not the platform's reply.
        QCOMPARE(findIn(findIn(treeRow(3), "readBadge"), "readBadgeLabel")->property("text").toString(),
            QStringLiteral("غير مقروء"));
        QTRY_COMPARE(m_platform->apiRequests("POST", "courses/105/toggle").size(), std::size_t(1));
        // A session is reported under another name than a file, which the badge test sees as
        // "file_id".
        QCOMPARE(
            Json::parse(m_platform->apiRequests("POST", "courses/105/toggle")[0].body).at("item"), Json("session_id"));
    }

    // The search above the tree keeps the lessons whose title holds what is
    // typed, with the chapters and groups above them; the keyboard goes on
    // into the filtered tree and plays what it shows; Escape brings every row
    // back, and a search that finds nothing says so.
    void theSearchFiltersTheTreeAndEscapeClearsIt()
    {
        m_platform->scriptApi("GET", "courses/105/content", Reply { .body = kContent });
        showCourse(QStringLiteral("en"));
        QTRY_COMPARE(controller().currentVideoUrl(), QStringLiteral("http://v/22.m3u8"));
        QWindow *window = m_view->window.get();
        tabTo("lessonSearchInput");
        // Typed in capitals on purpose: the search has to find "Newton" whatever the case.
        typeText(window, QStringLiteral("NEWTON"));
        // Four rows remain: the match and the three levels above it. "Intro" goes because nothing
        // in it matches, and "Straight line" goes although it is in the same group as the match.
        QTRY_COMPARE(controller().tree()->count(), 4);
        QStringList shown;
        for (int row = 0; row < 4; ++row)
            shown.append(treeRow(row)->property("title").toString()
                + (treeRow(row)->property("isMatch").toBool() ? QStringLiteral("*") : QString()));
        // The star marks rows that match themselves, so the chapter and the groups are shown to be
        // there only as the way to "Newton".
        QCOMPARE(
            shown, (QStringList { "Motion", translate(QStringLiteral("untitledLessonGroup")), "Speed", "Newton*" }));

        // The lesson ends while the student types: the next one is offered,
        // and the keys still go to the search.
        controller().lessonFinished();
        QTRY_VERIFY(find("nextLessonOffer")->isVisible());
        // With the keyboard elsewhere the offer takes it, as theNextLessonIsOfferedAndAKeyStays()
        // checks. While the student types it must not, or the next letter would dismiss it.
        QVERIFY(find("lessonSearchInput")->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Backspace);
        // "NEWTO" is still part of "Newton", so the four rows stay and the steps below can go on
        // with them.
        QCOMPARE(find("lessonSearch")->property("text").toString(), QStringLiteral("NEWTO"));
        // The key edited the search and left the countdown alone, which still stands at its first
        // value.
        QCOMPARE(controller().nextLessonCountdown(), DPurchasedCourseVideosController::kNextLessonSeconds);
        // Left running, the countdown would play "Newton" by itself, and the check that Return
        // plays it would prove nothing.
        controller().cancelNextLesson();

        QTest::keyClick(window, Qt::Key_Down);
        QTRY_VERIFY(find("courseTree")->hasActiveFocus());
        // The row on which the list takes the keyboard is not part of this test, so Down is
        // pressed until the match in row 3 is reached.
        while (find("courseTree")->property("currentIndex").toInt() < 3)
            QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(controller().currentVideoUrl(), QStringLiteral("http://v/23.m3u8"));

        tabTo("lessonSearchInput");
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(controller().tree()->count(), 6);
        QCOMPARE(find("lessonSearch")->property("text").toString(), QString());

        typeText(window, QStringLiteral("quantum"));
        QTRY_COMPARE(controller().tree()->count(), 0);
        // The course does have lessons, so the message for an empty course must stay hidden while
        // the search finds none.
        QVERIFY(find("noLessonMatches")->isVisible());
        QVERIFY(!find("noContent")->isVisible());
        QCOMPARE(
            find("noLessonMatches")->property("text").toString(), QStringLiteral("No lesson matches your search."));
    }

    // From the picture, which a tap gives the keyboard, Tab goes on into the
    // player's controls and Shift+Tab back to the lessons.
    void fromThePictureTabGoesIntoThePlayersControls()
    {
        showCourse(QStringLiteral("ar"));
        QTRY_VERIFY(find("playerStage") != nullptr && find("qualityButton") != nullptr);
        QWindow *window = m_view->window.get();
        QQuickItem *stage = find("playerStage");
        // The item is looked up at each call, so the name is that of the moment. Some item must
        // have the keyboard when it is called.
        const auto focusedName = [this] { return m_view->window->activeFocusItem()->objectName(); };
        stage->forceActiveFocus(Qt::MouseFocusReason);
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("playPauseButton"));
        // The course has a lesson after this one, none before it.
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("nextLessonButton"));
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("seekBar"));
        // Focus is set back to the picture, so that Shift+Tab is tried from there and not from the
        // seek bar.
        stage->forceActiveFocus(Qt::MouseFocusReason);
        QTest::keyClick(window, Qt::Key_Backtab);
        // Any item in the side pane will do, as the test does not fix which one comes last in the
        // order of Tab.
        QVERIFY(find("sidePane")->isAncestorOf(m_view->window->activeFocusItem()));
    }

    void aFailedContentFetchSaysWhyAndTheScreenStaysUsable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("slow"); // past every attempt's deadline
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("shown"); // in the error toast: a translation key, or a text of the reply
        QTest::addColumn<int>("retries");
        // A reply that arrives, even a broken one, is final and has 0 retries. Only a reply that
        // never comes, because of the deadline or a closed connection, is asked for again, three
        // times.
        QTest::newRow("500 with a message")
            << 500 << QByteArray(R"({"message":"Server down"})") << false << false << "Server down" << 0;
        QTest::newRow("503 without one") << 503 << QByteArray("{}") << false << false << "Server error occurred" << 0;
        QTest::newRow("a page that is not JSON")
            << 200 << QByteArray("<html><body>Maintenance</body></html>") << false << false << "not valid JSON" << 0;
        QTest::newRow("10 MB") << 200 << QByteArray(10 * 1024 * 1024, ' ') << false << false << "unreadableReply" << 0;
        QTest::newRow("no reply in time") << 200 << QByteArray(kContent) << true << false << "requestTimedOut" << 3;
        QTest::newRow("connection dropped") << 200 << QByteArray() << false << true << "serverUnreachable" << 3;
    }

    void aFailedContentFetchSaysWhyAndTheScreenStaysUsable()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, slow);
        QFETCH(bool, drop);
        QFETCH(QString, shown);
        QFETCH(int, retries);
        if (slow)
            m_backend->setAttemptTimeout(std::chrono::milliseconds(300));
        // In the slow case each attempt is given 300 ms while the reply takes 3000, so every
        // attempt runs out of time long before an answer.
        m_platform->scriptApi("GET", "courses/105/content",
            Reply { .status = status,
                .body = body.toStdString(),
                .delay = slow ? std::chrono::milliseconds(3000) : std::chrono::milliseconds(0),
                .drop = drop });
        showCourse(QStringLiteral("ar"));
        // The screen says the content failed to load, not that there is none.
        QTRY_VERIFY(find("contentFailed")->isVisible());
        QVERIFY(!find("noContent")->isVisible());
        QCOMPARE(find("contentFailedText")->property("text").toString(), translate(QStringLiteral("listLoadFailed")));
        QVERIFY(ToastUtils::instance().isVisible());
        QCOMPARE(ToastUtils::instance().kind(), ToastUtils::Kind::Error);
        // The message has to contain the expected text and may say more around it. The test for
        // emptiness matters because any text, even an empty one, contains the empty text, so a
        // missing translation could otherwise pass.
        QVERIFY2(
            ToastUtils::instance().message().contains(translate(shown)) && !ToastUtils::instance().message().isEmpty(),
            qPrintable(ToastUtils::instance().message()));
        // No address for the student: it is in the development log.
        QVERIFY2(!ToastUtils::instance().message().contains(QString::fromStdString(m_platform->origin())),
            qPrintable(ToastUtils::instance().message()));
        // The fixture's record holds one wait for each repeated attempt, so its size is the number
        // of retries.
        QCOMPARE(int(m_backend->waits().size()), retries);
        QTRY_COMPARE(RestApiService::pendingRequests(), 0);
        // Trying the button in one row is enough. Afterwards the failing reply is scripted again,
        // so this row goes on with the same service as the others.
        if (status == 503) {
            // "Retry" asks again on the spot.
            m_platform->scriptApi("GET", "courses/105/content", Reply { .body = kContent });
            click(find("contentFailedAction"));
            QTRY_VERIFY(find("courseTree") != nullptr && find("courseTree")->isVisible());
            QVERIFY(!find("contentFailed")->isVisible());
            m_platform->scriptApi("GET", "courses/105/content", Reply { .status = status, .body = body.toStdString() });
        }
        // Nothing of the session is lost, and the screen still works: back
        // to the home, and the course opens once the service answers again.
        QCOMPARE(m_backend->hive().getToken(), std::optional<QString>(QStringLiteral("4|student")));
        QVERIFY(find("backButton") != nullptr && find("backButton")->isVisible());
        QVERIFY(m_backend->navigator().back());
        QTRY_VERIFY(find("dCourseVideosListScreen") == nullptr);
        QCOMPARE(m_backend->navigator().currentRouteName(), QStringLiteral("/dektop-nav"));
        m_platform->scriptApi("GET", "courses/105/content", Reply { .body = kContent });
        // The course is pushed onto the same navigator. Calling showCourse() would build a new
        // navigator and window, and would not show that the running application recovers.
        m_backend->navigator().push(kCourseRoute,
            QVariant::fromValue(
                PurchaseCourseModel::fromJson(Json::parse(R"({"id":51,"webinar":{"id":105,"title":"Physics"}})"))));
        QTRY_VERIFY(find("courseTree") != nullptr && find("courseTree")->isVisible());
        QTRY_COMPARE(controller().currentVideoUrl(), QStringLiteral("http://v/22.m3u8"));
    }

    void aSessionEndingReplyOnAnyScreen_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("request"); // that gets the reply
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("outcome"); // "update", "sign-in", or "stays" with an error toast
        const QString profile = QStringLiteral("profile");
        const QString pdf = QStringLiteral("content screen during a PDF download");
        const auto row = [](const QString &screen, const QString &request, int status, const char *outcome) {
            QTest::addRow("%s, %s: %d", qPrintable(screen), qPrintable(request), status)
                << screen << request << status << QString::fromLatin1(outcome);
        };
        // Five screens with two statuses give ten rows, for a request that is not tied to any of
        // them: 426 leads to the update page and 401 to the sign-in, whatever is on screen.
        for (const QString &screen : { QStringLiteral("home"), QStringLiteral("purchased grid"),
                 QStringLiteral("free grid"), pdf, QStringLiteral("player") }) {
            row(screen, profile, 426, "update");
            row(screen, profile, 401, "sign-in");
        }
        row(QStringLiteral("purchased grid"), QStringLiteral("its list"), 426, "update");
        row(QStringLiteral("free grid"), QStringLiteral("its list"), 426, "update");
        // A list reply never ends the session: it is a failure like another.
        row(QStringLiteral("free grid"), QStringLiteral("its list"), 401, "stays");
        row(QStringLiteral("player"), QStringLiteral("read badge"), 401, "sign-in");
        row(QStringLiteral("player"), QStringLiteral("read badge"), 426, "update");
    }

    void aSessionEndingReplyOnAnyScreen()
    {
        QFETCH(QString, screen);
        QFETCH(QString, request);
        QFETCH(int, status);
        QFETCH(QString, outcome);
        // Each status has its own message, so the texts checked later on the update page and in
        // the toast must have come from this reply.
        const Reply ending { .status = status,
            .body = status == 426 ? R"({"message":"Please update the app"})" : R"({"message":"Unauthenticated."})" };
        m_platform->scriptApi("GET", "panel/profile-setting", ending);
        m_platform->scriptApi("POST", "logout", Reply {});
        const bool ownList = request == QLatin1String("its list");
        if (ownList) {
            m_platform->scriptApi("GET", "panel/webinars/purchases", ending);
            m_platform->scriptApi("GET", "courses", ending);
        }
        if (request == QLatin1String("read badge"))
            m_platform->scriptApi("POST", "courses/105/toggle", ending);
        const bool downloading = screen.startsWith(QLatin1String("content screen"));
        // The download takes 1500 ms, so it is still running when the session ends. The wait near
        // the end, 1800 ms, has to be longer.
        m_platform->script("GET", "/files/sheet.pdf",
            Reply {
                .body = "%PDF-1.4 sheet", .contentType = "application/pdf", .delay = std::chrono::milliseconds(1500) });
        // This is the last word on "courses": the ending reply where the grid's own list is
        // tested, a normal list in the other rows.
        m_platform->scriptApi("GET", "courses", ownList ? ending : Reply { .body = kFreeCourses });

        if (screen == QLatin1String("home")) {
            showHome();
        } else if (screen == QLatin1String("purchased grid")) {
            // The courses are loaded beforehand only when the list itself is to succeed. In the
            // other case this fetch would receive the ending reply before the grid was even open.
            if (!ownList)
                runTask(registry().find<DHomeController>().fetchPurchasedCourses());
            showHome();
            click(find("continueButton"));
            QTRY_VERIFY(find("desktopCourseScreen") != nullptr);
        } else if (screen == QLatin1String("free grid")) {
            showHome();
            click(find("freeCoursesCard"));
            QTRY_VERIFY(find("desktopFreeCoursesScreen") != nullptr);
        } else {
            showCourse(QStringLiteral("ar"));
            QTRY_VERIFY(find("courseTree")->isVisible());
            QTRY_VERIFY(find("hlsVideoPlayer") != nullptr);
            click(treeRow(0)); // opens "Intro"
            // As the tree had a row 3 before ("Speed"), the title decides whether "Intro" has
            // opened. The read badge rows use the "Live" row below.
            QTRY_VERIFY(treeRow(3) != nullptr && treeRow(3)->property("title").toString() == QStringLiteral("Live"));
            if (downloading) {
                click(findIn(treeRow(1), "itemTitle"));
                // The session must end while the file is on its way, so the test goes on only once
                // the platform has the request.
                QTRY_COMPARE(m_platform->requests("GET", "/files/sheet.pdf").size(), std::size_t(1));
                QVERIFY(find("pdfDownloading")->isVisible());
            }
        }

        // The result is dropped: what counts here is where the reply's status leads the
        // application, not what the caller gets back.
        if (request == QLatin1String("profile"))
            (void)runTask(registry().find<SharedRemoteDatasources>().getUserDataDesktop());
        else if (request == QLatin1String("read badge"))
            controller().toggleReadOfItem(treeRow(3)->property("key").toInt()); // what the badge's click does ("Live")
        if (request == QLatin1String("read badge"))
            QTRY_COMPARE(m_platform->apiRequests("POST", "courses/105/toggle").size(), std::size_t(1));
        // (A grid's own list was asked for when it opened.)

        Navigator &navigator = m_backend->navigator();
        if (outcome == QLatin1String("update")) {
            // The route is checked for null in each poll, since this can run while the navigator
            // is still between two screens.
            QTRY_VERIFY(navigator.currentRoute() != nullptr
                && navigator.currentRoute()->screen == QStringLiteral("ForceUpdatePage"));
            QTRY_VERIFY(find("forceUpdatePage") != nullptr);
            QCOMPARE(find("forceUpdateMessage")->property("text").toString(), QStringLiteral("Please update the app"));
            // An outdated application does not sign the student out: 426 keeps the token, and 401,
            // in the next branch, removes it.
            QCOMPARE(m_backend->hive().getToken(), std::optional<QString>(QStringLiteral("4|student")));
        } else if (outcome == QLatin1String("sign-in")) {
            QTRY_COMPARE(navigator.currentRouteName(), QStringLiteral("/dektop-login"));
            QCOMPARE(m_backend->hive().getToken(), std::nullopt);
        } else {
            QTRY_VERIFY(ToastUtils::instance().isVisible());
            QCOMPARE(ToastUtils::instance().message(), QStringLiteral("Unauthenticated."));
            QVERIFY(find("desktopFreeCoursesScreen") != nullptr);
            QCOMPARE(m_backend->hive().getToken(), std::optional<QString>(QStringLiteral("4|student")));
        }
        if (outcome != QLatin1String("stays")) {
            // The new page has replaced the whole stack, so there is no way back to a screen of
            // the ended session. Those screens must also be destroyed, not merely covered, and the
            // player with them.
            QCOMPARE(navigator.depth(), 1);
            QTRY_VERIFY(find("dHomeScreen") == nullptr && find("dCourseVideosListScreen") == nullptr);
            QCOMPARE(find("hlsVideoPlayer"), nullptr);
        }
        // No request is left waiting, and a download that was running ends
        // without a file, a dialog or a failure bar.
        QTRY_COMPARE(RestApiService::pendingRequests(), 0);
        // Without this wait the checks below would run before the file's reply was due, and a
        // dialog, bar or file that came late would be missed.
        if (downloading)
            QTest::qWait(1800);
        QCOMPARE(find("pdfDialog"), nullptr);
        QCOMPARE(find("pdfFailureBar"), nullptr);
        QVERIFY(QDir(documents()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }

    // "?" from the lesson list shows every key, in the interface language,
    // and holds the keys while open; Escape closes it and the keyboard is back
    // on the list. In full screen, F1 from the picture shows it above the
    // picture, and "?" closes it without leaving full screen.
    void theShortcutsOverlayOpensAndCloses_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }

    void theShortcutsOverlayOpensAndCloses()
    {
        QFETCH(QString, locale);
        showCourse(locale);
        QTRY_VERIFY(find("hlsVideoPlayer") != nullptr);
        QQuickWindow *window = m_view->window.get();
        QQuickItem *list = find("courseTree");
        list->forceActiveFocus();
        // The row is remembered so that the Down sent while the overlay is open can be shown not
        // to have moved the list behind it.
        const int currentRow = list->property("currentIndex").toInt();
        QTest::keyClick(window, Qt::Key_Question);
        QQuickItem *overlay = find("shortcutsOverlay");
        QTRY_VERIFY(overlay->isVisible());
        QCOMPARE(findIn(overlay, "shortcutsTitle")->property("text").toString(),
            translate(QStringLiteral("shortcutsTitle")));
        // A lambda has no name to call itself by, so it receives itself as the first argument. It
        // counts the item it is given and then everything below it.
        const auto rows = [](auto &self, QQuickItem *item) -> int {
            int count = item->objectName() == QLatin1String("shortcutRow") ? 1 : 0;
            for (QQuickItem *child : item->childItems())
                count += self(self, child);
            return count;
        };
        const auto all = KeyboardShortcuts::all();
        // Some shortcuts share a row with another one, so only those marked ownRow are counted. A
        // shortcut added to the table is thereby expected on screen without a change here.
        QCOMPARE(rows(rows, overlay),
            int(std::count_if(all.begin(), all.end(), [](const auto &shortcut) { return shortcut.ownRow; })));
        QCOMPARE(findIn(overlay, "shortcutText")->property("text").toString(),
            translate(QStringLiteral("shortcutMoveInList")));
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(list->property("currentIndex").toInt(), currentRow);
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!overlay->isVisible());
        QVERIFY(list->hasActiveFocus());

        QQuickItem *stage = find("playerStage");
        stage->forceActiveFocus();
        // F is handled by the player, so the picture needs the keyboard first. From the list the
        // key would have a different receiver.
        QTest::keyClick(window, Qt::Key_F);
        auto *lesson = find("hlsVideoPlayer")->property("lesson").value<HlsVideoPlayerState *>();
        QTRY_VERIFY(lesson->fullScreen());
        QTest::keyClick(window, Qt::Key_F1);
        QTRY_VERIFY(overlay->isVisible());
        // The value z orders only items with the same parent. The overlay has to be a sibling of
        // the picture before the comparison of the two says that it lies above.
        QCOMPARE(overlay->parentItem(), stage->parentItem());
        QVERIFY(overlay->z() > stage->z());
        QTest::keyClick(window, Qt::Key_Question);
        QVERIFY(!overlay->isVisible());
        QVERIFY(lesson->fullScreen());
        QVERIFY(stage->hasActiveFocus());
        // With the overlay closed, Escape reaches the player again and leaves full screen. While
        // the overlay was open earlier, the same key only closed it.
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!lesson->fullScreen());
    }

private:
    static QString accessibleName(QQuickItem *item)
    {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
        return accessible != nullptr ? accessible->text(QAccessible::Name) : QStringLiteral("<none>");
    }

    [[nodiscard]] QString documents() const { return m_home.filePath(QStringLiteral("Documents")); }

    // Looked up at each call and not kept, so tests that close the course screen and open it again
    // do not hold on to an old reference.
    DPurchasedCourseVideosController &controller() { return registry().find<DPurchasedCourseVideosController>(); }

    // The navigator with the real routes is registered and the locale set before the fixture is
    // made, because the fixture builds its window on what the registry holds. Keys only reach a
    // window that is active, hence the wait at the end.
    void showView(const QString &locale)
    {
        QList<RouteDefinition> routes = DesktopRouter::routes();
        registry().put(
            std::make_unique<Navigator>(registry(), routes, DesktopRouter::screenSources()), { .permanent = true });
        m_backend->localization().setLocale(locale);
        m_view = std::make_unique<QmlFixture>(QmlFixture::OnRegistry {});
        App::attach(*m_view->engine, *m_view->window);
        m_view->window->show();
        m_view->window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view->window.get()));
    }

    void showHome()
    {
        showView(QStringLiteral("ar"));
        m_backend->navigator().replaceAllWith(QStringLiteral("/dektop-nav"));
        QTRY_VERIFY(find("dHomeScreen") != nullptr);
        settle();
    }

    // The course is pushed on top of the home, not shown alone, so that going back has a screen to
    // return to. A test can pass another purchase, or an empty QVariant for none.
    void showCourse(const QString &locale,
        const QVariant &purchase = QVariant::fromValue(
            PurchaseCourseModel::fromJson(Json::parse(R"({"id":51,"webinar":{"id":105,"title":"Physics"}})"))))
    {
        showView(locale);
        m_backend->navigator().replaceAllWith(QStringLiteral("/dektop-nav"));
        QTRY_VERIFY(find("dHomeScreen") != nullptr);
        m_backend->navigator().push(kCourseRoute, purchase);
        QTRY_VERIFY(find("dCourseVideosListScreen") != nullptr);
        settle();
    }

    // The row delegate showing `row`, once it exists.
    QQuickItem *treeRow(int row)
    {
        // The list must exist already. The result is null for a row without a delegate, for
        // example one that has not been created yet, so callers that have just changed the tree
        // poll for it.
        auto *list = find("courseTree");
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
        return item;
    }

    // The search starts at the window's root item and gives null when no item has the name. Tests
    // rely on that to tell that a screen is gone, so a hidden item and a missing one are different
    // answers.
    [[nodiscard]] QQuickItem *find(const char *name) const { return findIn(m_view->window->contentItem(), name); }
    static QQuickItem *findIn(QQuickItem *item, const char *name) { return findInTree(item, name); }
    // The full name is needed: inside the class, plain tabTo would find this method and not the
    // function it forwards to.
    void tabTo(const char *name) { merdiva::test::tabTo(*m_view, name); }
    void settle() { settleScreens(*m_view); }
    void click(QQuickItem *item) { clickCentre(*m_view, item); }

    // The directory deletes itself together with the test object, and the downloads in it with it.
    QTemporaryDir m_home;
    // The three are declared in the order in which they are built. Should one still be alive when
    // the test object goes, it is destroyed in reverse, the same order that cleanup() follows.
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<BackendFixture> m_backend;
    std::unique_ptr<QmlFixture> m_view;
    // The addresses handed to the opener from init(), in the order they came; cleanup() empties
    // the list for the next test.
    QList<QUrl> m_opened;
};

// The class with Q_OBJECT is declared in a source file and not in a header, so the code that moc
// makes for it has to be included below, after the class.
QTEST_MAIN(TestCourseScreens)
#include "test_course_screens.moc"
