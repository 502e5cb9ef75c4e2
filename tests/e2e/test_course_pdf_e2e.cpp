// PDF lessons downloaded from the demo platform's web site into the documents
// folder: the file names, whole files only, failures (a full disk among them)
// that leave nothing behind, and a request that carries none of the service's
// headers.

#include "config/settings.h"
#include "core/services/translations.h"
#include "demo_platform.h"
#include "di/service_registry.h"
#include "features/course_content/pdf_download.h"
#include "support/backend_fixture.h"
#include "support/child_process.h"
#include "support/fake_platform.h"
#include "support/file_size_limit.h"
#include "support/own_home.h"
#include "support/qtest_std_string.h"
#include "support/quiet_demo.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

using namespace merdiva;
using namespace merdiva::test;

namespace {

const QString kLessonTitle = QStringLiteral("English tenses chart");
// The file name that kLessonTitle has to produce: spaces become underscores and ".pdf" is added.
const QString kLessonFile = QStringLiteral("English_tenses_chart.pdf");
// What fills the disk; not one of the program's files.
const QString kFiller = QStringLiteral(".filler");

// A PDF of the demo's media folder, by its name there.
QByteArray demoPdf(const QString &name = QStringLiteral("eng-tenses.pdf"))
{
    QFile original(QString::fromStdString((demo::defaultMediaDir() / "files" / name.toStdString()).string()));
    // A file that cannot be opened gives an empty array, which the checks for a leading "%PDF"
    // turn into a failure.
    return original.open(QIODevice::ReadOnly) ? original.readAll() : QByteArray();
}

QStringList entriesOf(const QString &folder)
{
    // Hidden entries are listed too, so a partial file under a dot name cannot go unnoticed.
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    entries.removeAll(kFiller);
    return entries;
}

// Gives the same empty result for a missing file and an empty one, so callers compare with known
// content.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One download of the lesson: the saved path, or the failure's text.
struct DownloadOutcome
{
    // Filled only on success. In the other cases, a timeout included, failure holds a text
    // instead.
    QString saved;
    QString failure;
    bool busyAfterFailure = false;
};

// Reports through a return value and not through QVERIFY, because it also runs in the child
// process, outside any test function. It waits at most 30 seconds for either signal.
DownloadOutcome downloadTheLesson()
{
    PdfDownloader downloader;
    // Both spies are attached before start(), so a signal sent from within start() is counted as
    // well.
    QSignalSpy downloaded(&downloader, &PdfDownloader::downloaded);
    QSignalSpy failed(&downloader, &PdfDownloader::failed);
    downloader.start(QStringLiteral("/files/eng-tenses.pdf"), kLessonTitle);
    (void)QTest::qWaitFor([&] { return !downloaded.isEmpty() || !failed.isEmpty(); }, 30'000);
    DownloadOutcome outcome;
    if (!downloaded.isEmpty())
        outcome.saved = downloaded[0][0].toString();
    else if (!failed.isEmpty())
        outcome.failure = failed[0][0].toString();
    else
        outcome.failure = QStringLiteral("(the download never ended)");
    // Being busy counts against the downloader only after a failure. After a success it stays busy
    // until finish() is called.
    outcome.busyAfterFailure = !failed.isEmpty() && downloader.isDownloading();
    return outcome;
}

// The lesson downloaded while `fill` has left no room, then again after
// `free`: the first fails naming `cause` and leaves the documents folder as
// it was (an older copy of the lesson unchanged, no partial file), the second
// saves the whole file. Returns what did not hold, or nothing.
QString downloadOntoAFullDisk(const QString &documents, const QByteArray &pdf, const QString &cause,
    const std::function<void()> &fill, const std::function<void()> &free)
{
    // The caller supplies the way to fill and free the disk, so the tmpfs case and the file size
    // limit case share the same checks. The result is a text and not a QVERIFY, so that the child
    // process can print it.
    const QString lesson = QDir(documents).filePath(kLessonFile);
    QFile older(lesson);
    // The text is 23 bytes long, and write returns the number of bytes taken.
    if (!older.open(QIODevice::WriteOnly) || older.write("the copy from last week") != 23)
        return QStringLiteral("cannot write the older copy");
    older.close();

    // The older copy is written and closed before this, while there is still room for it.
    fill();
    const DownloadOutcome full = downloadTheLesson();
    // Room is made again before any check, so no early return leaves the disk full or the limit in
    // force.
    free();
    if (!full.saved.isEmpty())
        return QStringLiteral("a download onto a full disk was reported as saved (%1 of %2 bytes in the file)")
            .arg(contentOf(lesson).size())
            .arg(pdf.size());
    if (full.failure.isEmpty() || full.busyAfterFailure)
        return QStringLiteral("the failure was not reported, or the page stayed busy");
    // The message has to name the system's own reason, not merely say that something failed.
    if (!full.failure.contains(cause))
        return QStringLiteral("the failure says \"%1\", not \"%2\"").arg(full.failure, cause);
    // Exactly one entry may remain; a leftover partial file would appear as a second.
    if (entriesOf(documents) != QStringList { kLessonFile })
        return QStringLiteral("the documents folder holds %1 after the failure").arg(entriesOf(documents).join(", "));
    if (contentOf(lesson) != "the copy from last week")
        return QStringLiteral("the older copy was changed by the failed download");

    // The same lesson again, now with room: the failure must leave nothing behind that blocks a
    // later download.
    const DownloadOutcome later = downloadTheLesson();
    if (later.saved != QDir::toNativeSeparators(lesson))
        return QStringLiteral("the later download did not save the lesson: ") + later.failure;
    if (contentOf(lesson) != pdf)
        return QStringLiteral("the later download saved %1 of %2 bytes").arg(contentOf(lesson).size()).arg(pdf.size());
    if (entriesOf(documents) != QStringList { kLessonFile })
        return QStringLiteral("the documents folder holds %1 at the end").arg(entriesOf(documents).join(", "));
    return {};
}

// Ends the child process at once with a code for the parent. _Exit runs no destructors or exit
// handlers and need not flush streams, hence the fflush before it.
[[noreturn]] void quit(int code, const QString &message)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    std::fflush(stderr);
    std::_Exit(code);
}

// Differs from the codes 0 to 3 used below, so the parent can tell a machine that forbids the
// mount from a failed check and skip the row.
constexpr int kCannotMount = 77;

// Runs inside `unshare -rm`: the documents folder becomes a tmpfs of 1 MiB,
// filled to the last byte while the lesson downloads.
void fullTmpfsDownload()
{
    // The child exits with 0 when everything held, 1 with the problem on stderr, 2 without a
    // documents folder, 3 when the filler cannot be made, and kCannotMount when the mount is
    // refused.
    const QString documents = PdfDownloader::documentsFolder();
    if (!QDir().mkpath(documents))
        quit(2, QStringLiteral("no documents folder"));
    // The folder must exist before it can be a mount point. The mount lives in the child's own
    // mount namespace, so the rest of the machine does not see it.
    if (::mount("tmpfs", documents.toUtf8().constData(), "tmpfs", 0, "size=1m,mode=0700") != 0)
        quit(kCannotMount, QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno)));
    demo::DemoOptions options;
    options.log = [](const std::string &) {};
    demo::DemoPlatform platform(std::move(options));
    platform.start();
    Settings settings;
    settings.webOrigin = QString::fromStdString(platform.webOrigin());
    // The child has no BackendFixture, so it registers the Settings itself; the downloader takes
    // the web origin from there.
    registry().put(std::make_unique<Settings>(std::move(settings)), { .permanent = true });

    const QString filler = QDir(documents).filePath(kFiller);
    const auto fill = [&filler] {
        QFile file(filler);
        // Unbuffered, so each write goes straight to the system and returns a short count once the
        // disk is full. A buffered file could accept bytes that never fit.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            quit(3, QStringLiteral("cannot make the filler"));
        // Sixteen blocks of 64 KiB make exactly 1 MiB. The older copy already takes some of that,
        // so at most fifteen go in whole and the loop ends on a short write.
        const QByteArray block(64 * 1024, 'f');
        while (file.write(block) == block.size()) { }
        // The last block may have gone in part: one byte at a time to the end.
        while (file.write("f", 1) == 1) { }
    };
    const auto free = [&filler] { QFile::remove(filler); };
    const QString problem
        = downloadOntoAFullDisk(documents, demoPdf(), QStringLiteral("No space left on device"), fill, free);
    // Done by hand because quit() does not unwind the stack or run destructors of static objects.
    registry().reset();
    quit(problem.isEmpty() ? 0 : 1, problem);
}

// The key is the name that the parent passes to runChildCase; the main macro at the end receives
// the same table.
const ChildCases kChildCases { { QStringLiteral("fullTmpfsDownload"), fullTmpfsDownload } };

} // namespace

// One platform and one temporary home serve the whole class, while each test gets a new
// BackendFixture and starts without a documents folder. Most single downloads go through
// download(), which leaves its findings in the m_last and m_busy fields for the test to check.
class TestCoursePdfE2e : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A home of our own, so the documents folder is a fresh one.
        QVERIFY(m_home.isValid());
        // Must come before the first use of the documents folder. The comparison below proves that
        // the program now looks in the temporary home, so the tests do not write to the user's own
        // documents.
        moveHomeInto(m_home);
        QCOMPARE(PdfDownloader::documentsFolder(), m_home.filePath(QStringLiteral("Documents")));

        m_platform = std::make_unique<demo::DemoPlatform>(quietDemoOptions());
        m_platform->start();
        m_pdf = demoPdf();
        QVERIFY(m_pdf.startsWith("%PDF"));
    }

    void init()
    {
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_platform->serviceOrigin()));
        // Set again for each test, since the fixture is new and the redirect test points this
        // origin at another server.
        registry().find<Settings>().webOrigin = QString::fromStdString(m_platform->webOrigin());
        // The folder is removed and not made again. Tests that need a file in it call mkpath
        // first; in the others the downloader has to create it.
        QDir(documents()).removeRecursively();
        // Lets a test read received() as the list of its own requests.
        m_platform->clearReceived();
    }

    // Without this, init() would build the next fixture while the old one still exists, because
    // make_unique runs before the assignment releases the old object.
    void cleanup() { m_backend.reset(); }

    void cleanupTestCase() { m_platform.reset(); }

    void savedDirectlyInTheDocumentsFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileName");
        // The file of the demo's media folder that the path names, and the
        // path as it goes out in the request.
        QTest::addColumn<QString>("served");
        QTest::addColumn<QString>("sent");
        const QString chart = QStringLiteral("/files/eng-tenses.pdf");
        const QString chartFile = QStringLiteral("eng-tenses.pdf");
        // Rows about titles share one path, so only the title and the expected file name vary.
        const auto titleRow = [&](const char *name, const QString &title, const QString &fileName) {
            QTest::newRow(name) << chart << title << fileName << chartFile << chart;
        };
        titleRow("three words", QStringLiteral("English tenses chart"), QStringLiteral("English_tenses_chart.pdf"));
        titleRow("separators and two dots", QStringLiteral("Unit 1/2 \\ review: part..2"),
            QStringLiteral("Unit_1_2___review__part..2.pdf"));
        // The slash is replaced and the dots stay: "../.." becomes ".._.." and then gains ".pdf".
        // With no separator left, the name cannot climb out of the folder.
        titleRow("only dots and a slash", QStringLiteral("../.."), QStringLiteral(".._...pdf"));
        // Eight characters between nine letters, the tab and the control character \x01 among
        // them, each replaced by one underscore.
        titleRow("every forbidden character", QStringLiteral("a*b?c<d>e|f\"g\th\x01i"),
            QStringLiteral("a_b_c_d_e_f_g_h_i.pdf"));
        titleRow("Arabic", QStringLiteral("ملخص القوانين"), QStringLiteral("ملخص_القوانين.pdf"));

        // Paths as the platform keeps its file names, which the address must encode.
        const auto pathRow = [](const char *name, const QString &path, const QString &title, const QString &fileName,
                                 const QString &served, const QString &sent) {
            QTest::newRow(name) << path << title << fileName << served << sent;
        };
        pathRow("a space in the path", QStringLiteral("/files/Lesson 1.pdf"), QStringLiteral("Lesson 1"),
            QStringLiteral("Lesson_1.pdf"), QStringLiteral("Lesson 1.pdf"), QStringLiteral("/files/Lesson%201.pdf"));
        // Written encoded already: the escape is kept, not encoded twice.
        pathRow("a path already encoded", QStringLiteral("/files/Lesson%201.pdf"), QStringLiteral("Lesson 1"),
            QStringLiteral("Lesson_1.pdf"), QStringLiteral("Lesson 1.pdf"), QStringLiteral("/files/Lesson%201.pdf"));
        // This percent sign is not followed by two hexadecimal digits, so it is no escape and goes
        // out as "%25". The file name keeps it.
        pathRow("a percent sign in the path", QStringLiteral("/files/100%.pdf"), QStringLiteral("100%"),
            QStringLiteral("100%.pdf"), QStringLiteral("100%.pdf"), QStringLiteral("/files/100%25.pdf"));
        pathRow("an Arabic path", QStringLiteral("/files/ملخص الدرس.pdf"), QStringLiteral("ملخص الدرس"),
            QStringLiteral("ملخص_الدرس.pdf"), QStringLiteral("ملخص الدرس.pdf"),
            QStringLiteral("/files/%D9%85%D9%84%D8%AE%D8%B5%20%D8%A7%D9%84%D8%AF%D8%B1%D8%B3.pdf"));
        // The two rules differ here: the bar is encoded as "%7C" in the request but replaced by an
        // underscore in the file name.
        pathRow("a vertical bar in the path", QStringLiteral("/files/a|b.pdf"), QStringLiteral("a|b"),
            QStringLiteral("a_b.pdf"), QStringLiteral("a|b.pdf"), QStringLiteral("/files/a%7Cb.pdf"));
    }

    void savedDirectlyInTheDocumentsFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QFETCH(QString, fileName);
        QFETCH(QString, served);
        QFETCH(QString, sent);
        // The naming function is checked on its own first, so a wrong name is told apart from a
        // failed download.
        QCOMPARE(pdfFileName(title), fileName);
        const QByteArray pdf = demoPdf(served);
        // Without this check a missing media file would give an empty expected content, and the
        // comparison further down would mislead.
        QVERIFY2(pdf.startsWith("%PDF"), qPrintable(served + QStringLiteral(" is not in the demo's media")));

        const QString saved = download(path, title);
        QCOMPARE(m_lastFailure, QString());
        // The page stays busy until its dialog is closed.
        QVERIFY(m_busyAfterDownload);
        QVERIFY(!m_busyAfterFinish);
        QCOMPARE(saved, QDir::toNativeSeparators(QDir(documents()).filePath(fileName)));
        // The exact list shows that no temporary file stays beside the saved one.
        QCOMPARE(QDir(documents()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList { fileName });
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), pdf);
        // target is the request line's path as it was sent, still encoded; path is its decoded
        // form. For "Lesson 1.pdf" they end in "Lesson%201.pdf" and "Lesson 1.pdf".
        QCOMPARE(QString::fromStdString(m_platform->received().back().target), sent);
        QCOMPARE(QString::fromStdString(m_platform->received().back().path), QStringLiteral("/files/") + served);
    }

    void anExistingFileIsReplaced()
    {
        // init() removed the folder, and writeFile does not create it.
        QVERIFY(QDir().mkpath(documents()));
        writeFile(QStringLiteral("English_tenses_chart.pdf"), "an older copy");
        download(QStringLiteral("/files/eng-tenses.pdf"), QStringLiteral("English tenses chart"));
        QFile file(QDir(documents()).filePath(QStringLiteral("English_tenses_chart.pdf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Comparing the whole content also shows that nothing of the older copy is left.
        QCOMPARE(file.readAll(), m_pdf);
    }

    void aFailedTransferLeavesNoFile_data()
    {
        QTest::addColumn<QString>("path");
        // What the student reads after "Failed to download PDF: ": a
        // translation key, or the web site's own message.
        QTest::addColumn<QString>("reason");
        QTest::newRow("HTTP 404, the site's message") << "/files/missing-worksheet.pdf"
                                                      << "Not found.";
        QTest::newRow("dropped half way") << "/files/partial/eng-tenses.pdf"
                                          << "pdfConnectionFailed";
        QTest::newRow("a web page in place of the file") << "/files/page/eng-tenses.pdf"
                                                         << "pdfNotAPdf";
        QTest::newRow("an empty file") << "/files/empty/eng-tenses.pdf"
                                       << "pdfNotAPdf";
        // Joined directly to an origin, the "@" would turn everything before it into user
        // information and make example.invalid the host.
        QTest::newRow("another host") << "@example.invalid/x.pdf"
                                      << "pdfNotOnWebSite";
        QTest::newRow("another port") << ":1/files/eng-tenses.pdf"
                                      << "pdfNotOnWebSite";
        // The characters that need encoding must not let the path slip past the host check.
        QTest::newRow("another host, with a path to encode") << "@example.invalid/Lesson 1|2 100%.pdf"
                                                             << "pdfNotOnWebSite";
    }

    void aFailedTransferLeavesNoFile()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        QVERIFY(QDir().mkpath(documents()));
        // A file of the same name survives a failed download unchanged.
        writeFile(QStringLiteral("Kept.pdf"), "the copy from last week");
        PdfDownloader downloader;
        QSignalSpy failed(&downloader, &PdfDownloader::failed);
        QSignalSpy downloaded(&downloader, &PdfDownloader::downloaded);
        downloader.start(path, QStringLiteral("Kept"));
        QTRY_COMPARE(failed.size(), 1);
        // A failure ends the busy state by itself; only a success waits for finish().
        QVERIFY(!downloader.isDownloading());
        QCOMPARE(downloaded.size(), 0);
        // translate is expected to hand back a text that is not a key, so the site's own "Not
        // found." can stand in the same column.
        QCOMPARE(failed[0][0].toString(), translate(reason));
        QCOMPARE(QDir(documents()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList { QStringLiteral("Kept.pdf") });
        QFile kept(QDir(documents()).filePath(QStringLiteral("Kept.pdf")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the copy from last week"));
    }

    void theDownloadCarriesNoServiceHeader()
    {
        download(QStringLiteral("/files/eng-tenses.pdf"), QStringLiteral("Chart"));
        std::vector<demo::ReceivedRequest> web;
        // The log holds the requests of both sites, so those to the web site are picked out first.
        for (const demo::ReceivedRequest &request : m_platform->received())
            if (request.site == "web")
                web.push_back(request);
        // A single request: the file is fetched without a separate query beforehand.
        QCOMPARE(web.size(), std::size_t(1));
        QCOMPARE(web[0].path, std::string("/files/eng-tenses.pdf"));
        QCOMPARE(web[0].status, 200);
        for (const char *header : { "x-api-key", "Authorization", "locale", "platform", "app-version", "Content-Type" })
            QVERIFY2(!web[0].hasHeader(header), header);
        // An Accept header may be present, but not the one for JSON.
        QVERIFY(web[0].header("Accept") != "application/json");
    }

    // Platforms serve their files from a storage host or a content network:
    // the web site's redirects are followed to https hosts (plain http only on
    // this machine) for at most five hops, and carry none of the service's
    // headers.
    void redirectsLeadToTheFileHost_data()
    {
        // Where the last redirect points: "{host}" the file host on this
        // machine, "{tls}" an https host whose certificate nobody trusts.
        QTest::addColumn<QString>("to");
        // The number of redirects answered before the file, the one that leads to the final
        // address included.
        QTest::addColumn<int>("hops");
        QTest::addColumn<QString>("failure"); // its translation key; empty when the file arrives
        QTest::newRow("another origin on this machine") << "{host}/bucket/sheet.pdf" << 1 << "";
        QTest::newRow("five hops") << "{host}/bucket/sheet.pdf" << 5 << "";
        QTest::newRow("six hops") << "{host}/bucket/sheet.pdf" << 6 << "pdfTooManyRedirects";
        // Refused before any connection: a look-up of the host would fail otherwise.
        QTest::newRow("plain http to another host")
            << "http://files.example.invalid/sheet.pdf" << 1 << "pdfInsecureRedirect";
        QTest::newRow("https to another host, its certificate checked")
            << "{tls}/sheet.pdf" << 1 << "pdfUntrustedCertificate";
    }

    void redirectsLeadToTheFileHost()
    {
        QFETCH(QString, to);
        QFETCH(int, hops);
        QFETCH(QString, failure);
        // Three servers: the web site that redirects, the file host on another origin, and an
        // https host with a self-signed certificate. Their request logs show how far a download
        // got.
        FakePlatform site;
        FakePlatform host;
        FakePlatform tlsHost(FakePlatform::Transport::SelfSignedTls);
        to.replace(QLatin1String("{host}"), QString::fromStdString(host.origin()));
        to.replace(QLatin1String("{tls}"), QString::fromStdString(tlsHost.origin()));
        // Builds a 302 reply whose Location header names the next address.
        const auto redirect = [](const std::string &location) {
            return FakePlatform::Reply {
                .status = 302, .body = "", .contentType = "text/html", .headers = { { "Location", location } }
            };
        };
        // Through the site's own addresses first, the last hop to `to`.
        std::string from = "/files/moved.pdf";
        // With three hops the chain is /files/moved.pdf, /hop/1, /hop/2, then `to`. With one hop
        // the loop does not run and the first path points straight at `to`.
        for (int hop = 1; hop < hops; ++hop) {
            const std::string next = "/hop/" + std::to_string(hop);
            site.script("GET", from, redirect(site.origin() + next));
            from = next;
        }
        site.script("GET", from, redirect(to.toStdString()));
        const std::string pdf = "%PDF-1.4 the worksheet";
        host.script("GET", "/bucket/sheet.pdf", FakePlatform::Reply { .body = pdf, .contentType = "application/pdf" });
        tlsHost.script("GET", "/sheet.pdf", FakePlatform::Reply { .body = pdf, .contentType = "application/pdf" });
        // Must be set before the download, which resolves its path against this origin. The next
        // init() sets it back.
        registry().find<Settings>().webOrigin = QString::fromStdString(site.origin());

        const QString saved = download(QStringLiteral("/files/moved.pdf"), QStringLiteral("Worksheet"));

        // The sixth redirect is not followed.
        QCOMPARE(site.requests().size(), std::size_t(std::min(hops, 6)));
        if (!failure.isEmpty()) {
            QCOMPARE(m_lastFailure, translate(failure));
            QVERIFY(saved.isEmpty());
            QVERIFY(!m_busyAfterDownload);
            // In the failing rows no file server may receive a request. For the https host this
            // means that the certificate is rejected before any request is sent.
            QVERIFY(host.requests().empty());
            QVERIFY(tlsHost.requests().empty());
            // The folder need not exist, since init() removed it and a refused download may never
            // create it.
            QVERIFY(!QDir(documents()).exists()
                || QDir(documents()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
            return;
        }
        QCOMPARE(m_lastFailure, QString());
        QCOMPARE(contentOf(saved), QByteArray::fromStdString(pdf));
        const auto fetched = host.requests("GET", "/bucket/sheet.pdf");
        // The file host is asked once, and the loop below checks that the service's headers and
        // the Referer did not travel along with the redirect.
        QCOMPARE(fetched.size(), std::size_t(1));
        for (const char *header : { "x-api-key", "Authorization", "locale", "platform", "app-version", "Referer" })
            QVERIFY2(fetched[0].header(header).empty(), header);
    }

    void aFullDiskLeavesNothingAndTheLessonDownloadsLater_data()
    {
        QTest::addColumn<bool>("onTmpfs");
        QTest::newRow("a small tmpfs as the documents folder") << true;
        QTest::newRow("a file size limit") << false;
    }

    void aFullDiskLeavesNothingAndTheLessonDownloadsLater()
    {
        QFETCH(bool, onTmpfs);
        QVERIFY(QDir().mkpath(documents()));
        if (onTmpfs) {
            // A trial run with the harmless command `true`. QProcess::execute returns a negative
            // number when the program cannot be started, so a machine without unshare skips the
            // row too.
            if (QProcess::execute(QStringLiteral("unshare"), { QStringLiteral("-rm"), QStringLiteral("true") }) != 0)
                QSKIP("this machine does not let the test make a user and mount namespace to mount a tmpfs in; "
                      "the row \"a file size limit\" covers the same behaviour");
            // The case runs in a child process inside its own user and mount namespace, where
            // mounting needs no real root rights.
            const ChildOutcome outcome = runChildCase(
                QStringLiteral("fullTmpfsDownload"), { QStringLiteral("unshare"), QStringLiteral("-rm") });
            QVERIFY(outcome.finished);
            // Looked at before the general check, so that a refused mount skips the row and does
            // not fail it.
            if (outcome.exitCode == kCannotMount)
                QSKIP(qPrintable(QStringLiteral("no tmpfs can be mounted here (%1); the row \"a file size limit\" "
                                                "covers the same behaviour")
                                     .arg(outcome.standardError.trimmed())));
            QVERIFY2(!outcome.died(), qPrintable(outcome.standardError));
            return;
        }
        // Half the lesson fits.
        std::optional<FileSizeLimit> limit;
        // The limit takes effect when `fill` constructs it and is lifted when `free` resets the
        // optional. At half the size of the lesson it stops the download midway, while the 23
        // bytes of the older copy are already written.
        const QString problem = downloadOntoAFullDisk(
            documents(), m_pdf, QStringLiteral("File too large"), [&] { limit.emplace(rlim_t(m_pdf.size() / 2)); },
            [&] { limit.reset(); });
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void withoutATitleNothingHappens()
    {
        PdfDownloader downloader;
        QSignalSpy busy(&downloader, &PdfDownloader::isDownloadingChanged);
        // An empty QVariant stands for a missing title. No busy signal and no request may follow,
        // so the call must stop before it changes any state.
        downloader.start(QStringLiteral("/files/eng-tenses.pdf"), QVariant());
        QCOMPARE(busy.size(), 0);
        QVERIFY(m_platform->received().empty());
    }

    void aDownloaderDestroyedMidwayReportsNothingAndLeavesNothing()
    {
        QVERIFY(QDir().mkpath(documents()));
        auto downloader = std::make_unique<PdfDownloader>();
        QSignalSpy failed(downloader.get(), &PdfDownloader::failed);
        QSignalSpy downloaded(downloader.get(), &PdfDownloader::downloaded);
        downloader->start(QStringLiteral("/files/eng-tenses.pdf"), QStringLiteral("Gone"));
        // Makes sure a transfer is under way; otherwise the silence checked below would prove
        // nothing.
        QVERIFY(downloader->isDownloading());
        downloader.reset();
        // Keeps the event loop running for a while, so that a late reply or a queued signal would
        // have time to show up.
        QTest::qWait(200);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(downloaded.size(), 0);
        QVERIFY(QDir(documents()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }

private:
    // Built from the temporary home and not from PdfDownloader, so the expected place does not
    // depend on the code under test.
    [[nodiscard]] QString documents() const { return m_home.filePath(QStringLiteral("Documents")); }

    // The folder has to exist already; tests call mkpath first.
    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(QDir(documents()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The file path that the download reports.
    QString download(const QString &path, const QString &title)
    {
        PdfDownloader downloader;
        QSignalSpy downloaded(&downloader, &PdfDownloader::downloaded);
        QSignalSpy failed(&downloader, &PdfDownloader::failed);
        downloader.start(path, title);
        // QTRY_VERIFY contains a bare return, which does not compile in a function that returns a
        // QString, hence the lambda. On a timeout only the lambda returns: the failure is recorded
        // and the path comes back empty.
        [&] { QTRY_VERIFY(!downloaded.isEmpty() || !failed.isEmpty()); }();
        m_lastFailure = failed.isEmpty() ? QString() : failed[0][0].toString();
        // Read before finish(), and again after it, so a test can see that the busy state lasts
        // until the dialog is closed.
        m_busyAfterDownload = downloader.isDownloading();
        downloader.finish();
        m_busyAfterFinish = downloader.isDownloading();
        return downloaded.isEmpty() ? QString() : downloaded[0][0].toString();
    }

    // Declared first and so destroyed last: the folder goes only after the objects below it.
    QTemporaryDir m_home;
    std::unique_ptr<demo::DemoPlatform> m_platform;
    std::unique_ptr<BackendFixture> m_backend;
    QByteArray m_pdf;
    // This and the two flags below describe the latest call of download() and are overwritten by
    // the next one.
    QString m_lastFailure;
    bool m_busyAfterDownload = false;
    bool m_busyAfterFinish = false;
};

// The same executable serves as test runner and as child process: given the name of a child case
// it can run that function in place of the tests.
MERDIVA_TEST_MAIN_WITH_CHILD_CASES(TestCoursePdfE2e, QGuiApplication, kChildCases)
#include "test_course_pdf_e2e.moc"
