// The downloads list against the demo platform: its sealed index across a
// restart (and an unfinished download going on with a Range request), the
// student's buttons, "Download all" run two at a time in the course's order,
// the network's loss and return, sign-out keeping or deleting the student's
// downloads, PDFs kept sealed, why a download failed in the student's
// language, and the download quality the student chose.

#include "config/settings.h"
#include "core/network/my_http_overrides.h"
#include "core/routes/navigator.h"
#include "core/services/hive_services.h"
#include "core/services/localization.h"
#include "core/services/translations.h"
#include "demo_session.h"
#include "di/service_registry.h"
#include "features/course_content/course_downloads.h"
#include "features/home/d_nav_controller.h"
#include "features/offline/download_index.h"
#include "features/offline/downloads_page_controller.h"
#include "features/offline/lesson_download.h"
#include "features/offline/lesson_download_state.h"
#include "features/offline/offline_downloads.h"
#include "features/offline/offline_lessons.h"
#include "features/offline/student_key.h"
#include "features/session/current_user_controller.h"
#include "platform/token_protection.h"
#include "startup/dependency_injection.h"
#include "support/backend_fixture.h"
#include "support/file_size_limit.h"
#include "support/lesson_files.h"

#include <QFile>
#include <QStandardPaths>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>

using namespace merdiva;
using namespace merdiva::test;

namespace {

// In milliseconds, the unit the Qt Test waits take: two minutes at most. A wait ends as soon as
// its condition holds, so the length is paid only when a test fails.
constexpr int kDownloadTimeout = 120000;
const QString kStudent = QStringLiteral("41");
// The lesson for tests that must catch a transfer midway: it has numbered segments such as
// seg_003.ts and seg_005.ts, which the fault tests name by path.
const QString kLongLesson = QStringLiteral("/hls/offline-lesson/master.m3u8");
// The order counts. The queue test compares the requests that arrive with this list as written,
// and index 0 must stay py-intro, because several checks name that stream literally beside
// kShortLessons[0].
const QStringList kShortLessons { QStringLiteral("/hls/py-intro/master.m3u8"),
    QStringLiteral("/hls/py-variables/master.m3u8"), QStringLiteral("/hls/py-loops/master.m3u8"),
    QStringLiteral("/hls/web-html/master.m3u8") };

using Status = DownloadRecord::Status;

} // namespace

// Tests work on one of two lists. Most begin their own run with startRun; the sign-out and failure
// texts use the registry's OfflineDownloads, which follows the signed-in user by itself. Many
// statuses are checked straight after a call with no wait, so they also hold the list to changing
// its state at once and not at a later turn of the event loop.
class TestOfflinePage : public QObject
{
    Q_OBJECT

    std::unique_ptr<DemoSession> m_demo;
    // Built on the platform's service origin, so it is created after m_demo and released before
    // it.
    std::unique_ptr<BackendFixture> m_backend;
    // The demo platform's web origin. Records are identified by full address, so each lookup joins
    // this to a path.
    QString m_web;
    // A run of the program's downloads: its own lessons and list over the
    // application's folder, so a test can end one and start the next.
    std::unique_ptr<OfflineLessons> m_lessons;
    // Holds a reference to *m_lessons, so it must be declared after it and released first.
    std::unique_ptr<OfflineDownloads> m_downloads;

    // The registry's own paths, so a run begun here and the program's own list read and write the
    // same folder and key file.
    const StorePaths &paths() { return registry().find<StorePaths>(); }
    std::filesystem::path folder(const QString &student)
    {
        return studentFolder(paths().offlineFolder, student.toStdString());
    }
    // Makes a new protection over the same key file that startRun uses. That is why a test can
    // open what a run sealed, and why it can seal an index itself before any run has begun.
    LessonKey keyOf(const QString &student)
    {
        auto protection = createTokenProtection(paths().keyFile);
        return loadOrCreateStudentKey(folder(student), *protection);
    }

    // Ends the run (transfers stop where they are) and starts the next one,
    // with the smallest variant unless `height` is 0 (the student's choice).
    OfflineDownloads &startRun(const QString &student = kStudent, int height = 240)
    {
        // The list goes before the lessons it refers to, and both are gone before their successors
        // open the same folder. A reference returned by an earlier startRun, or a record or
        // transfer taken from it, is dead from here on.
        m_downloads.reset();
        m_lessons.reset();
        m_lessons = std::make_unique<OfflineLessons>(paths().offlineFolder, createTokenProtection(paths().keyFile),
            registry().find<MyHttpOverrides>().createHttpClient());
        m_downloads = std::make_unique<OfflineDownloads>(*m_lessons, m_backend->connectivity());
        // Set before setStudent, which may take up unfinished downloads at once and should find
        // the height already chosen. A height of 240 leads to variant v1 in these lessons; 0
        // leaves whatever choice an earlier run kept.
        if (height > 0)
            m_lessons->setPreferredHeight(student, height);
        // Reads the student's kept list and goes on with what was unfinished, so a test finds
        // records here without queueing anything.
        m_downloads->setStudent(student);
        return *m_downloads;
    }

    // Builds the same record for the same path and course each time, so a test can call it again
    // to get the expected values. For /hls/py-intro/master.m3u8 the title is "Lesson Zephyr
    // py-intro": section 0 is the empty text before the first slash, 1 is hls, 2 is the name.
    // Quartz and Zephyr are odd words on purpose, easy to search for in sealed bytes.
    DownloadRecord lesson(const QString &path, const QString &course = QStringLiteral("101"))
    {
        DownloadRecord record;
        record.url = m_web + path;
        record.courseId = course;
        record.courseTitle = QStringLiteral("Course Quartz ") + course;
        record.lessonId = QString::number(qHash(path) % 1000);
        record.lessonTitle = QStringLiteral("Lesson Zephyr ") + path.section(QLatin1Char('/'), 2, 2);
        return record;
    }

    // An unlisted address gives -1, which is no real status. It therefore never equals Done or
    // Paused, and it matches the -1 that the button table uses for "no longer listed".
    Status statusOf(const QString &path) const
    {
        const DownloadRecord *record = m_downloads->record(m_web + path);
        return record != nullptr ? record->status : Status(-1);
    }

    // The requests for a lesson's master playlist, in the order they came.
    [[nodiscard]] QStringList mastersAsked() const
    {
        QStringList masters;
        for (const auto &request : m_demo->platform.received()) {
            if (request.site == "web" && request.path.ends_with("/master.m3u8"))
                masters.append(QString::fromStdString(request.path));
        }
        return masters;
    }
    // Takes playlists as well as segments, in order of arrival. The slash after the name keeps a
    // lesson from matching another whose name merely begins the same way.
    [[nodiscard]] std::vector<demo::ReceivedRequest> mediaAsked(const std::string &lesson) const
    {
        std::vector<demo::ReceivedRequest> requests;
        for (const auto &request : m_demo->platform.received()) {
            if (request.site == "web" && request.path.starts_with("/hls/" + lesson + "/"))
                requests.push_back(request);
        }
        return requests;
    }

    // The first segment asked for from request `from` on: the one after it is
    // asked for alongside and may reach the platform first.
    static demo::ReceivedRequest resumedFrom(const std::vector<demo::ReceivedRequest> &requests, std::size_t from)
    {
        // `from` is the size of the same list noted earlier, so it must not exceed the present
        // size; a test that uses it must not clear the platform's requests in between.
        std::vector<demo::ReceivedRequest> segments;
        std::copy_if(requests.begin() + std::ptrdiff_t(from), requests.end(), std::back_inserter(segments),
            [](const auto &request) { return request.path.ends_with(".ts"); });
        // The lowest path is the earliest segment, since the numbers are padded with zeros and
        // sort as text. If seg_004.ts arrives before seg_003.ts, the answer is still seg_003.ts.
        const auto first = std::min_element(
            segments.begin(), segments.end(), [](const auto &a, const auto &b) { return a.path < b.path; });
        // With no segment asked for, an empty request comes back, whose path does not end in .ts.
        return first != segments.end() ? *first : demo::ReceivedRequest {};
    }

    // qWaitFor keeps the event loop turning, which the transfers need in order to advance. A
    // download that fails instead is not noticed early: the wait runs to its limit and returns
    // false, so callers wrap it in QVERIFY.
    bool finishes(const QString &path)
    {
        return QTest::qWaitFor([&] { return statusOf(path) == Status::Done; }, kDownloadTimeout);
    }

private Q_SLOTS:
    // Runs before each test row. The platform comes first because the others need its origins, and
    // the student is signed in last, once the backend fixture and the web origin are in place.
    // That sign-in also gives the registry's own list its student.
    void init()
    {
        m_demo = std::make_unique<DemoSession>();
        m_web = QString::fromStdString(m_demo->platform.webOrigin());
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_demo->platform.serviceOrigin()));
        registry().find<Settings>().webOrigin = m_web;
        UserModel student;
        student.id = kStudent.toInt();
        student.full_name = "Sara Ali";
        registry().find<CurrentUserController>().setDesktopUser(student);
    }

    // Qt Test calls this after a failed test too. A failing QVERIFY returns from the test at once,
    // so the run is kept in members and ended here, users before what they use.
    void cleanup()
    {
        m_downloads.reset();
        m_lessons.reset();
        m_backend.reset();
        m_demo.reset();
    }

    void theIndexSurvivesARestartSealed()
    {
        // enqueue returns how many records it took, 1 here.
        OfflineDownloads &first = startRun();
        QCOMPARE(first.enqueue({ lesson(kShortLessons[0]) }), 1);
        QVERIFY(finishes(kShortLessons[0]));

        // No title, course or address on disk in the clear.
        const std::filesystem::path index = folder(kStudent) / kDownloadIndexName;
        const std::string sealed = fileBytes(index);
        QVERIFY(!sealed.empty());
        // The odd title words, the lesson's name and its address all come from the record that
        // lesson() built, so finding one of them would mean the index was written unsealed.
        for (const char *clear : { "Zephyr", "Quartz", "py-intro", "master.m3u8", "127.0.0.1" })
            QVERIFY2(sealed.find(clear) == std::string::npos, clear);
        // Another student's key opens nothing.
        QVERIFY_THROWS_EXCEPTION(SealedFileError, (void)readDownloadIndex(folder(kStudent), keyOf("42")));

        const DownloadRecord asked = lesson(kShortLessons[0]);
        // Ends the first run, so the list compared below can only have come from the disk.
        OfflineDownloads &next = startRun();
        QCOMPARE(next.records().size(), std::size_t(1));
        const DownloadRecord &kept = next.records().front();
        QCOMPARE(kept.url, asked.url);
        QCOMPARE(kept.courseId, asked.courseId);
        QCOMPARE(kept.courseTitle, asked.courseTitle);
        QCOMPARE(kept.lessonId, asked.lessonId);
        QCOMPARE(kept.lessonTitle, asked.lessonTitle);
        QCOMPARE(kept.kind, DownloadRecord::Kind::Video);
        QCOMPARE(kept.status, Status::Done);
        QCOMPARE(kept.height, 240);
        // The size is that of the plain stream of v1, the variant for 240. The space on disk must
        // be larger, because sealing adds bytes of its own.
        QCOMPARE(kept.size, qint64(variantStream("py-intro", "v1").size()));
        QVERIFY(next.diskBytes(kept.url) > kept.size);
        // Another student signed in sees none of it.
        QVERIFY(startRun(QStringLiteral("42")).records().empty());
    }

    void anUnfinishedDownloadGoesOnAfterARestart()
    {
        // Slows the media so the transfer can be caught midway: at 400000 bytes a second, the
        // 300000 bytes waited for below take about three quarters of a second. The lesson has to
        // be longer than that.
        m_demo->platform.setMediaBytesPerSecond(400000);
        OfflineDownloads &first = startRun();
        first.enqueue({ lesson(kLongLesson) });
        LessonDownload *transfer = first.transfer(m_web + kLongLesson);
        QVERIFY(transfer);
        QTRY_VERIFY_WITH_TIMEOUT(transfer->bytesReceived() > 300000, kDownloadTimeout);
        // Zero lifts the limit, so the rest of the lesson comes at full speed.
        m_demo->platform.setMediaBytesPerSecond(0);
        // Marks where the first run's requests end; those from this index on are read as the next
        // run's.
        const std::size_t before = mediaAsked("offline-lesson").size();

        // The program ends mid-download; the next run lists it and goes on.
        OfflineDownloads &next = startRun();
        QCOMPARE(next.records().size(), std::size_t(1));
        // Nothing was queued in this run: setStudent alone brought the download back to Running.
        QVERIFY(statusOf(kLongLesson) == Status::Running);
        QVERIFY(finishes(kLongLesson));
        const auto file = m_lessons->downloadedFile(kStudent, m_web + kLongLesson);
        QVERIFY(file);
        // Comparing the whole stream shows that the join is exact, with no bytes lost or repeated
        // where the first run stopped.
        QVERIFY(readSealedFile(*file, keyOf(kStudent)) == variantStream("offline-lesson", "v1"));
        const auto requests = mediaAsked("offline-lesson");
        QVERIFY(requests.size() > before);
        const demo::ReceivedRequest resumed = resumedFrom(requests, before);
        const QString range = QString::fromStdString(resumed.header("Range"));
        // A range from 0 would mean the segment was begun again. Any other start shows that the
        // part already sealed was counted.
        QVERIFY2(range.startsWith("bytes=") && range != "bytes=0-", qPrintable(range));
        QVERIFY(resumed.path.ends_with(".ts"));
    }

    // Each row is a starting state, a button and the outcome. The action is the name of a method
    // of the list model and is looked up at run time, so renaming a method there calls for a
    // change here that the compiler will not ask for.
    void theStudentsButtons_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("expected"); // a Status, or -1: no longer listed
        QTest::addColumn<bool>("copyKept"); // the finished file or the part
        QTest::newRow("pause a running one") << "running"
                                             << "pause" << int(Status::Paused) << true;
        QTest::newRow("resume a paused one") << "paused"
                                             << "resume" << int(Status::Done) << true;
        QTest::newRow("cancel a running one") << "running"
                                              << "cancel" << -1 << false;
        QTest::newRow("cancel a paused one") << "paused"
                                             << "cancel" << -1 << false;
        QTest::newRow("delete a finished one") << "done"
                                               << "remove" << -1 << false;
        // Cancel is for downloads not yet finished; a finished one goes only by "remove", as in
        // the row above.
        QTest::newRow("cancel leaves a finished one") << "done"
                                                      << "cancel" << int(Status::Done) << true;
        QTest::newRow("retry a failed one") << "failed"
                                            << "retry" << int(Status::Done) << true;
        // A failed download needs "retry". Resume leaves it Failed and asks the platform for
        // nothing.
        QTest::newRow("resume leaves a failed one") << "failed"
                                                    << "resume" << int(Status::Failed) << true;
    }

    // Brings the long lesson into the row's starting state, presses one button through the page's
    // list model, then checks five places: the list, the model's rows, the files, the platform's
    // requests and the index on disk.
    void theStudentsButtons()
    {
        QFETCH(QString, from);
        QFETCH(QString, action);
        QFETCH(int, expected);
        QFETCH(bool, copyKept);
        OfflineDownloads &downloads = startRun();
        DownloadsPageController page(downloads);
        const QString url = m_web + kLongLesson;
        // The break or the limit must be set before the download is queued, since enqueue starts
        // it at once. A row that starts from "done" runs at full speed.
        if (from == "failed")
            m_demo->platform.breakOffNextMedia("/hls/offline-lesson/v1/seg_005.ts");
        else if (from != "done")
            m_demo->platform.setMediaBytesPerSecond(400000);
        downloads.enqueue({ lesson(kLongLesson) });
        LessonDownload *transfer = downloads.transfer(url);
        QVERIFY(transfer);
        // Both paths are noted while the transfer exists, because the button may end it. The
        // part's name is the finished file's name plus one more extension, and replace_extension
        // with no argument strips it.
        const std::filesystem::path part = transfer->partFile();
        const std::filesystem::path file = std::filesystem::path(part).replace_extension();
        if (from == "done") {
            QVERIFY(finishes(kLongLesson));
        } else if (from == "failed") {
            QTRY_VERIFY_WITH_TIMEOUT(statusOf(kLongLesson) == Status::Failed, kDownloadTimeout);
            QVERIFY(downloads.record(url)->failure.failed());
        } else {
            // Enough has arrived that there is a part on disk to keep or delete, and the limit set
            // above leaves the download unfinished.
            QTRY_VERIFY_WITH_TIMEOUT(transfer->bytesReceived() > 300000, kDownloadTimeout);
            if (from == "paused")
                page.list()->pause(url);
        }
        QCOMPARE(page.list()->rowCount(), 1);
        // Counted before the button, so that a later difference is the button's doing.
        const std::size_t asked = mediaAsked("offline-lesson").size();

        m_demo->platform.setMediaBytesPerSecond(0);
        // The model lives in this thread, so the call runs directly and its effect can be checked
        // on the next lines without waiting.
        QMetaObject::invokeMethod(page.list(), action.toLatin1().constData(), Q_ARG(QString, url));
        if (expected == int(Status::Done))
            QVERIFY(finishes(kLongLesson));
        if (expected < 0) {
            QVERIFY(downloads.record(url) == nullptr);
            QCOMPARE(page.list()->rowCount(), 0);
        } else {
            QCOMPARE(int(statusOf(kLongLesson)), expected);
            QCOMPARE(page.list()->rowCount(), 1);
        }
        // One check covers both stages: a paused or failed download has its part, a finished one
        // its file, and a cancelled or deleted one must have neither.
        QCOMPARE(std::filesystem::exists(file) || std::filesystem::exists(part), copyKept);
        // Stopped ones ask for nothing more.
        if (expected != int(Status::Done)) {
            // Half a second at full speed is time enough for a transfer that had not really
            // stopped to show itself by a new request.
            QTest::qWait(500);
            QCOMPARE(mediaAsked("offline-lesson").size(), asked);
        }
        // Going on after a break asks only for what was not sealed.
        if (expected == int(Status::Done) && from != "done")
            QVERIFY(QString::fromStdString(resumedFrom(mediaAsked("offline-lesson"), asked).header("Range"))
                        .startsWith("bytes="));
        // The list read again says the same.
        const auto kept = readDownloadIndex(folder(kStudent), keyOf(kStudent));
        // Read with no wait, so the index must already have been written when the change of state
        // is seen.
        QCOMPARE(kept.size(), std::size_t(expected < 0 ? 0 : 1));
        if (expected >= 0)
            QCOMPARE(int(kept.front().status), expected);
    }

    // Needs no transfers: it checks which records are made from a course's content. Chapter One
    // gives only A, since the others are locked, a PDF or without a link. Chapter Two gives B from
    // inside the group, then C, so a group's lessons take the group's place in the order.
    void downloadAllTakesTheViewableVideosInOrder()
    {
        const auto video = [](int id, const char *title, const char *link, bool view = true) {
            return nlohmann::json { { "id", id }, { "title", title }, { "file_type", "video" }, { "video_link", link },
                { "can", { { "view", view } } } };
        };
        // Viewable and with a link, so its file type is the one reason to leave it out.
        nlohmann::json pdf = video(13, "Sheet", "/files/x.pdf");
        pdf["file_type"] = "pdf";
        const nlohmann::json group { { "id", 20 }, { "type", "text_lesson" }, { "title", "Group" },
            { "sub_items", { video(21, "B", "https://w/b.m3u8") } } };
        const nlohmann::json chapters {
            { { "id", 1 }, { "title", "One" },
                { "items",
                    { video(11, "A", "https://w/a.m3u8"), video(12, "Locked", "https://w/l.m3u8", false), pdf,
                        video(14, "No link", "") } } },
            { { "id", 2 }, { "title", "Two" }, { "items", { group, video(22, "C", "https://w/c.m3u8") } } },
        };
        std::vector<ContentModel> content;
        for (const auto &chapter : chapters)
            content.push_back(ContentModel::fromJson(chapter));
        const auto records = downloadAllRecords(content, QStringLiteral("7"), QStringLiteral("Course"));
        QStringList titles;
        for (const DownloadRecord &record : records) {
            titles.append(record.lessonTitle);
            QCOMPARE(record.courseId, QStringLiteral("7"));
        }
        QCOMPARE(titles, QStringList({ "A", "B", "C" }));
        QCOMPARE(records[1].url, QStringLiteral("https://w/b.m3u8"));
        QCOMPARE(records[1].lessonId, QStringLiteral("21"));
    }

    void queuedDownloadsRunTwoAtATimeInOrder()
    {
        // Slow enough that the first two are still running while the statuses below are checked.
        m_demo->platform.setMediaBytesPerSecond(300000);
        OfflineDownloads &downloads = startRun();
        std::vector<DownloadRecord> records;
        for (const QString &path : kShortLessons)
            records.push_back(lesson(path));
        // The same lesson twice is queued once.
        records.push_back(lesson(kShortLessons[0]));
        // The highest number seen running at once, counted anew at each change of a record.
        // Looking only at the end would miss a moment when a third one ran.
        int mostRunning = 0;
        connect(&downloads, &OfflineDownloads::recordChanged, this, [&] {
            const auto running = std::count_if(downloads.records().begin(), downloads.records().end(),
                [](const DownloadRecord &r) { return r.status == Status::Running; });
            mostRunning = std::max(mostRunning, int(running));
        });
        // Five records go in and four are taken, the repeated address being dropped.
        QCOMPARE(downloads.enqueue(records), 4);
        QVERIFY(statusOf(kShortLessons[0]) == Status::Running);
        QVERIFY(statusOf(kShortLessons[1]) == Status::Running);
        QVERIFY(statusOf(kShortLessons[2]) == Status::Waiting);
        QVERIFY(statusOf(kShortLessons[3]) == Status::Waiting);
        // Waiting ones count as under way too: two running and two waiting make 4.
        QCOMPARE(downloads.underWay(QStringLiteral("101")), 4);
        for (const QString &path : kShortLessons)
            QVERIFY2(finishes(path), qPrintable(path));
        // Equal, not merely at most: the limit was kept, and two did run side by side.
        QCOMPARE(mostRunning, OfflineDownloads::kMaxRunning);
        QCOMPARE(downloads.underWay(QStringLiteral("101")), 0);
        // Begun in the order they were asked for.
        QStringList expected;
        for (const QString &path : kShortLessons)
            expected.append(path);
        // The platform notes paths without the origin, so they compare directly with the list.
        // Equality also shows that each master playlist was asked for once.
        QCOMPARE(mastersAsked(), expected);
    }

    void theListIsGroupedByCourse()
    {
        OfflineDownloads &downloads = startRun();
        // Queued as courses 1, 2, 1 but listed as 1, 1, 2: a course takes the place of its first
        // lesson and gathers its later ones there. Row 1 is therefore the third lesson queued, the
        // one that must wait while the first two run.
        downloads.enqueue(
            { lesson(kShortLessons[0], "1"), lesson(kShortLessons[1], "2"), lesson(kShortLessons[2], "1") });
        DownloadListModel list(downloads);
        QStringList courses;
        QList<bool> first;
        for (int row = 0; row < list.rowCount(); ++row) {
            courses.append(list.data(list.index(row), DownloadListModel::CourseIdRole).toString());
            first.append(list.data(list.index(row), DownloadListModel::FirstInCourseRole).toBool());
        }
        QCOMPARE(courses, QStringList({ "1", "1", "2" }));
        QCOMPARE(first, QList<bool>({ true, false, true }));
        // The third asked for waits for one of the first two.
        QCOMPARE(list.data(list.index(1), DownloadListModel::StateRole).toString(), QStringLiteral("waiting"));
        for (const QString &path : kShortLessons.mid(0, 3))
            QVERIFY(finishes(path));
        // Lessons 0 and 2 belong to course 1, so its space is the sum of theirs, and the two
        // courses together make up the total.
        QCOMPARE(downloads.courseDiskBytes("1"),
            downloads.diskBytes(m_web + kShortLessons[0]) + downloads.diskBytes(m_web + kShortLessons[2]));
        QCOMPARE(downloads.totalDiskBytes(), downloads.courseDiskBytes("1") + downloads.courseDiskBytes("2"));
        QCOMPARE(list.data(list.index(0), DownloadListModel::StateRole).toString(), QStringLiteral("done"));
    }

    // Keeps two kinds of pause apart. Both show as Paused, but the network's return may resume
    // only those that the network's loss stopped, not the one the student paused.
    void theNetworksLossPausesAndItsReturnResumes()
    {
        m_demo->platform.setMediaBytesPerSecond(200000);
        OfflineDownloads &downloads = startRun();
        std::vector<DownloadRecord> records;
        for (const QString &path : kShortLessons.mid(0, 3))
            records.push_back(lesson(path));
        downloads.enqueue(records);
        // The student pauses the second; the third takes its place.
        downloads.pause(m_web + kShortLessons[1]);
        QVERIFY(statusOf(kShortLessons[2]) == Status::Running);

        m_backend->connectivity().change({ ConnectivityResult::None });
        QVERIFY(statusOf(kShortLessons[0]) == Status::Paused);
        QVERIFY(statusOf(kShortLessons[1]) == Status::Paused);
        QVERIFY(statusOf(kShortLessons[2]) == Status::Paused);
        // Lets requests already on their way arrive before the count is taken; after that, the
        // half second must bring none at all, of whatever kind.
        QTest::qWait(300);
        const std::size_t asked = m_demo->platform.received().size();
        QTest::qWait(500);
        QCOMPARE(m_demo->platform.received().size(), asked);
        // Queued while offline: it waits for the network.
        downloads.enqueue({ lesson(kShortLessons[3]) });
        QVERIFY(statusOf(kShortLessons[3]) == Status::Waiting);

        m_demo->platform.setMediaBytesPerSecond(0);
        m_backend->connectivity().change({ ConnectivityResult::Wireless });
        // Both interrupted lessons take up their places again, which fills the limit of two; the
        // one queued while offline follows when a place is free.
        QVERIFY(statusOf(kShortLessons[0]) == Status::Running);
        QVERIFY(statusOf(kShortLessons[2]) == Status::Running);
        QVERIFY(finishes(kShortLessons[0]));
        QVERIFY(finishes(kShortLessons[2]));
        QVERIFY(finishes(kShortLessons[3]));
        // The one the student paused stays paused.
        QVERIFY(statusOf(kShortLessons[1]) == Status::Paused);
        // The file exists because finishes() saw this lesson Done. Its content must equal the
        // stream even though the loss of the network cut the transfer in two.
        QVERIFY(readSealedFile(*m_lessons->downloadedFile(kStudent, m_web + kShortLessons[0]), keyOf(kStudent))
            == variantStream("py-intro", "v1"));
    }

    void signOutKeepsOrDeletesTheDownloads_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("no downloads: no question") << "none";
        QTest::newRow("keep") << "keep";
        QTest::newRow("delete") << "delete";
    }

    // Signs out through the menu with nothing downloaded, or with one finished and one running
    // download. With none, choosing the entry signs out directly; otherwise a dialog opens, and
    // nav.signOut stands for its answer, true meaning keep.
    void signOutKeepsOrDeletesTheDownloads()
    {
        QFETCH(QString, choice);
        // The program's own list, as the menu's sign-out uses it.
        auto &downloads = registry().find<OfflineDownloads>();
        // Takes the smallest variant, as startRun does for the tests' own runs.
        registry().find<OfflineLessons>().setPreferredHeight(kStudent, 240);
        // Noted beforehand, so the folder can be checked after the student is gone.
        const std::filesystem::path mine = folder(kStudent);
        if (choice != "none") {
            downloads.enqueue({ lesson(kShortLessons[0]) });
            QTRY_VERIFY_WITH_TIMEOUT(
                downloads.record(m_web + kShortLessons[0])->status == Status::Done, kDownloadTimeout);
            // One under way too, ended by the sign-out.
            m_demo->platform.setMediaBytesPerSecond(200000);
            downloads.enqueue({ lesson(kLongLesson) });
        }
        m_backend->hive().setToken(QStringLiteral("4|student"));
        // From here the record holds only what happens around the sign-out, so the list of sent
        // requests can be compared exactly.
        m_demo->platform.clearReceived();
        auto &nav = registry().find<DNavController>();
        auto &navigator = registry().find<Navigator>();
        const int depth = navigator.depth();
        nav.chooseMenuEntry(DNavController::kLogout);
        if (choice != "none") {
            // Asked first; nothing is sent before the answer.
            QCOMPARE(navigator.depth(), depth + 1);
            QCOMPARE(navigator.currentRoute()->screen, QStringLiteral("SignOutDownloadsDialog"));
            // The student stays signed in while the question is open.
            QVERIFY(registry().find<CurrentUserController>().desktopUser());
            QTest::qWait(200);
            for (const auto &request : m_demo->platform.received())
                QVERIFY2(request.site != "api", request.path.c_str());
            nav.signOut(choice == "keep");
        }
        QVERIFY(!registry().find<CurrentUserController>().desktopUser());
        QCOMPARE(navigator.currentRouteName(), QStringLiteral("/dektop-login"));
        // The running transfer may have left media requests here already, so the fixed wait that
        // follows gives the logout time to arrive, and a second one time to show itself.
        QTRY_VERIFY(!m_demo->platform.received().empty());
        QTest::qWait(300);
        // The sign-out's requests, whatever the answer: the one logout with the ending token.
        QStringList sent;
        for (const auto &request : m_demo->platform.received()) {
            if (request.site == "api")
                sent.append(QString::fromStdString(
                    request.method + " " + request.path + " " + request.header("Authorization")));
        }
        // The request must still carry the old token although the student is already signed out in
        // the program, so the token has to be taken before it is dropped.
        QCOMPARE(sent, QStringList({ QStringLiteral("POST /api/development/logout Bearer 4|student") }));
        // No transfer goes on for nobody.
        const std::size_t asked = mediaAsked("offline-lesson").size();
        QTest::qWait(500);
        QCOMPARE(mediaAsked("offline-lesson").size(), asked);

        if (choice == "keep") {
            QVERIFY(std::filesystem::exists(mine / kDownloadIndexName));
            const auto kept = readDownloadIndex(mine, keyOf(kStudent));
            // Both are kept, the finished one and the one cut short.
            QCOMPARE(kept.size(), std::size_t(2));
            // Back at the next sign-in, the unfinished one going on.
            m_demo->platform.setMediaBytesPerSecond(0);
            // Signing in is enough: the registry's list reads the folder again by itself, with
            // both records there at once.
            UserModel again;
            again.id = kStudent.toInt();
            registry().find<CurrentUserController>().setDesktopUser(again);
            QCOMPARE(downloads.records().size(), std::size_t(2));
            QTRY_VERIFY_WITH_TIMEOUT(downloads.record(m_web + kLongLesson)->status == Status::Done, kDownloadTimeout);
        } else if (choice == "delete") {
            // The folder goes with the key and the chosen quality.
            QVERIFY(!std::filesystem::exists(mine));
        }
    }

    // Each row gives a fault, the kind and server status it must be recorded as, and the full
    // sentence in both languages. The status is 0 where no server answer was the cause.
    void aFailureIsToldInTheStudentsLanguage_data()
    {
        using Kind = DownloadFailure::Kind;
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        QTest::newRow("connection broken off")
            << "break off" << int(Kind::Connection) << 0
            << "The download failed: the connection was lost, or the server did not answer."
            << "تعذّر التنزيل: انقطع الاتصال أو لم يستجب الخادم.";
        QTest::newRow("segment not found")
            << "segment 404" << int(Kind::ServerRefused) << 404 << "The download failed: the server refused it (404)."
            << "تعذّر التنزيل: رفض الخادم الطلب (404).";
        QTest::newRow("playlist forbidden")
            << "playlist 403" << int(Kind::ServerRefused) << 403 << "The download failed: the server refused it (403)."
            << "تعذّر التنزيل: رفض الخادم الطلب (403).";
        QTest::newRow("host refused") << "refused host" << int(Kind::AddressRefused) << 0
                                      << "The download failed: the lesson's address is not allowed."
                                      << "تعذّر التنزيل: عنوان الدرس غير مسموح به.";
        QTest::newRow("disk full")
            << "full disk" << int(Kind::Disk) << 0
            << "The download failed: there is not enough disk space, or the disk cannot be written."
            << "تعذّر التنزيل: لا توجد مساحة كافية على القرص، أو تتعذر الكتابة عليه.";
    }

    void aFailureIsToldInTheStudentsLanguage()
    {
        QFETCH(QString, fault);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        // The program's own list, which the lesson's control follows too.
        auto &downloads = registry().find<OfflineDownloads>();
        registry().find<OfflineLessons>().setPreferredHeight(kStudent, 240);
        // Filled only for the full disk row. While it holds a value, files cannot grow past the
        // size given, 256 * 1024 = 262144 bytes, which is less than the lesson.
        std::optional<FileSizeLimit> fullDisk;
        if (fault == "break off")
            m_demo->platform.breakOffNextMedia("/hls/offline-lesson/v1/seg_005.ts");
        else if (fault == "segment 404")
            m_demo->platform.setMediaFault(demo::MediaFault { "/hls/offline-lesson/v1/seg_003.ts", 404 });
        else if (fault == "playlist 403")
            m_demo->platform.setMediaFault(demo::MediaFault { "/hls/offline-lesson/v1/index.m3u8", 403 });
        else if (fault == "refused host")
            registry().find<Settings>().mediaHosts = { QStringLiteral("media.merdiva.example") };
        else if (fault == "full disk")
            fullDisk.emplace(256 * 1024);
        DownloadsPageController page(downloads);
        const QString url = m_web + kLongLesson;
        // Given nothing but the address, before the lesson is queued, so it must find the download
        // in the program's own list and follow its changes.
        LessonDownloadState control;
        control.setVideoUrl(url);
        downloads.enqueue({ lesson(kLongLesson) });
        QTRY_VERIFY_WITH_TIMEOUT(downloads.record(url)->status == Status::Failed, kDownloadTimeout);
        // Lifts the limit as soon as the failure is seen, so the rest of the test writes files
        // normally.
        fullDisk.reset();
        const DownloadFailure expected { DownloadFailure::Kind(kind), status };
        QCOMPARE(downloads.record(url)->failure, expected);

        // The developer's detail (in English) is not what the student reads.
        const auto shown = [&] {
            // Builds the sentence anew at each call. The record holds a kind and a status, not a
            // text, so changing the language alters the words of a failure that has already
            // happened.
            return translate(QStringLiteral("downloadFailed")) + ' '
                + page.list()->data(page.list()->index(0), DownloadListModel::ErrorRole).toString();
        };
        m_backend->localization().setLocale(QStringLiteral("en"));
        QCOMPARE(shown(), english);
        QCOMPARE(control.state(), QStringLiteral("failed"));
        QCOMPARE(translate(QStringLiteral("downloadFailed")) + ' ' + control.error(), english);
        m_backend->localization().setLocale(QStringLiteral("ar"));
        QCOMPARE(shown(), arabic);
        QCOMPARE(translate(QStringLiteral("downloadFailed")) + ' ' + control.error(), arabic);
        // Kept for the next run.
        QCOMPARE(readDownloadIndex(folder(kStudent), keyOf(kStudent)).front().failure, expected);
    }

    // Writes and reads the index directly, with no download run, first with one failure of each
    // kind listed and then with hand-made records.
    void theIndexKeepsWhyADownloadFailed()
    {
        using Kind = DownloadFailure::Kind;
        const LessonKey key = keyOf(kStudent);
        std::vector<DownloadRecord> records;
        for (const DownloadFailure failure : { DownloadFailure { Kind::Connection }, { Kind::ServerRefused, 404 },
                 { Kind::AddressRefused }, { Kind::Disk }, { Kind::Damaged }, { Kind::Other } }) {
            // The number of records so far makes each address different: f0 for the first failure,
            // f1 for the next, up to f5.
            DownloadRecord record = lesson(QStringLiteral("/hls/f%1/master.m3u8").arg(records.size()));
            record.status = Status::Failed;
            record.failure = failure;
            records.push_back(record);
        }
        // A finished record goes along to show that no failure is read into one that has none.
        DownloadRecord done = lesson(kShortLessons[0]);
        done.status = Status::Done;
        records.push_back(done);
        writeDownloadIndex(folder(kStudent), key, records);
        const auto kept = readDownloadIndex(folder(kStudent), key);
        QCOMPARE(kept.size(), records.size());
        // Compares by position, so the index must also keep the records in order.
        for (std::size_t i = 0; i < records.size(); ++i)
            QCOMPARE(kept[i].failure, records[i].failure);

        // A record kept by an earlier version (its English text, no kind) and
        // one with a kind this version does not know: a failure of unknown
        // cause, the record itself kept.
        const auto failed = [&](nlohmann::json extra) {
            // Adds the address and status to whatever fields the record is given, so the two below
            // differ only in how they tell the cause.
            extra["url"] = (m_web + kLongLesson).toStdString();
            extra["status"] = "failed";
            return extra;
        };
        const std::string older = nlohmann::json {
            { "downloads",
                { failed({ { "error", "segment 3 cannot be fetched: the server answered 404" } }),
                    failed({ { "failure", "quota" }, { "failureStatus", 0 } }) } }
        }.dump();
        // Sealed with the student's own key, so the reader accepts the file and what is tested is
        // how it reads the content.
        writeSealedFile(folder(kStudent) / kDownloadIndexName, key, older);
        const auto read = readDownloadIndex(folder(kStudent), key);
        QCOMPARE(read.size(), std::size_t(2));
        for (const DownloadRecord &record : read) {
            QCOMPARE(record.status, Status::Failed);
            QCOMPARE(record.failure, DownloadFailure { Kind::Other });
        }
    }

    void theQualityChosenIsKeptAndTakenByTheNextDownload()
    {
        {
            // The page refers to this run's list, so the block ends it before the next startRun
            // replaces that list.
            DownloadsPageController page(startRun());
            QCOMPARE(page.qualities(), QStringList({ "360p", "480p", "720p", "1080p" }));
            // The smallest variant the fixture asks for is no choice of the page.
            QCOMPARE(page.quality(), -1);
            QSignalSpy changed(&page, &DownloadsPageController::qualityChanged);
            page.setQuality(0);
            QCOMPARE(page.quality(), 0);
            QCOMPARE(changed.size(), 1);
        }
        // Another student has their own: the default.
        QCOMPARE(DownloadsPageController(startRun(QStringLiteral("42"), 0)).quality(), 2);

        // The next run keeps the choice, and the next download takes it.
        OfflineDownloads &next = startRun(kStudent, 0);
        QCOMPARE(DownloadsPageController(next).quality(), 0);
        m_demo->platform.clearReceived();
        next.enqueue({ lesson(kShortLessons[0]) });
        QVERIFY(finishes(kShortLessons[0]));
        // The height of the variant taken, equal to the choice of 360p.
        QCOMPARE(next.record(m_web + kShortLessons[0])->height, 360);
        QStringList variants;
        // Section 3 of the path is what follows the lesson's name: "v0" for a file of that
        // variant, "master.m3u8" for the master playlist. With repeats removed, the list shows
        // that the master came first and no other variant was touched.
        for (const auto &request : mediaAsked("py-intro"))
            variants.append(QString::fromStdString(request.path).section(QLatin1Char('/'), 3, 3));
        variants.removeDuplicates();
        QCOMPARE(variants, QStringList({ "master.m3u8", "v0" }));
    }

    // Follows a PDF through its whole life: sealed from a plain file, listed in the next run,
    // opened as a plain temporary copy, that copy gone at sign-out, and the sealed one gone when
    // removed.
    void aPdfIsKeptSealed()
    {
        // The phrase is 25 bytes, so 8000 of them with the first and last lines make 200016 bytes.
        // Repeating it means that even a small stretch left unsealed would contain it.
        const QByteArray pdf = "%PDF-1.4\n" + QByteArray("Kestrel notes, page one. ").repeated(8000) + "\n%%EOF\n";
        QTemporaryDir documents;
        const QString plain = documents.filePath(QStringLiteral("Notes.pdf"));
        {
            // The block closes the file, so all its bytes are written out before keepPdf reads it.
            QFile out(plain);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(pdf);
        }
        OfflineDownloads &downloads = startRun();
        DownloadRecord record = lesson(QStringLiteral("/files/python-cheatsheet.pdf"));
        record.lessonTitle = QStringLiteral("Cheat sheet");
        // The record is Done as soon as this returns, because the document is already on disk and
        // nothing is downloaded.
        QVERIFY(downloads.keepPdf(record, plain));
        const DownloadRecord *kept = downloads.record(record.url);
        QVERIFY(kept);
        QCOMPARE(kept->kind, DownloadRecord::Kind::Pdf);
        QCOMPARE(kept->status, Status::Done);
        QCOMPARE(kept->size, qint64(pdf.size()));
        // The documents copy is left as it is.
        QFile left(plain);
        QVERIFY(left.open(QIODevice::ReadOnly));
        QCOMPARE(left.readAll(), pdf);
        // Sealed in the student's folder: not a phrase of it in the clear.
        bool sealedThere = false;
        for (const auto &entry : std::filesystem::directory_iterator(folder(kStudent))) {
            const std::string bytes = fileBytes(entry.path());
            QVERIFY2(bytes.find("Kestrel notes") == std::string::npos, entry.path().c_str());
            QVERIFY(bytes.find("%PDF") == std::string::npos);
            // Some file must be larger than the PDF itself. Without this check the search above
            // would also pass on a folder that held no copy.
            sealedThere = sealedThere || std::size_t(pdf.size()) < bytes.size();
        }
        QVERIFY(sealedThere);

        // Listed again in the next run, and opened to a file of the program's own temporary folder.
        OfflineDownloads &next = startRun();
        QVERIFY(next.record(record.url));
        const QString opened = next.openPdf(record.url);
        QVERIFY(!opened.isEmpty());
        QVERIFY(opened.startsWith(QStandardPaths::writableLocation(QStandardPaths::TempLocation)));
        // The name comes from the title "Cheat sheet", its space turned into an underscore.
        QVERIFY(opened.endsWith(QStringLiteral("Cheat_sheet.pdf")));
        QFile open(opened);
        QVERIFY(open.open(QIODevice::ReadOnly));
        QCOMPARE(open.readAll(), pdf);
        // Closed before the sign-out, because some systems, Windows among them, refuse to delete a
        // file that is open.
        open.close();
        // Gone at sign-out.
        next.setStudent(QString());
        QVERIFY(!QFile::exists(opened));
        // Deleted from the list, the sealed copy goes.
        next.setStudent(kStudent);
        QVERIFY(next.remove(record.url));
        QVERIFY(next.records().empty());
        // The total falls to zero, so nothing of the removed document is still counted.
        QCOMPARE(next.totalDiskBytes(), 0);
    }
};

// The class is declared in this .cpp with Q_OBJECT, so moc's file for it has to be included after
// the class; without it the test does not link.
QTEST_MAIN(TestOfflinePage)
#include "test_offline_page.moc"
