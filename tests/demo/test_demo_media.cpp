// The demo web site: pictures, PDFs and HLS lessons, the Referer rule of
// streams, and paths that try to leave the media folder.

#include "demo_session.h"
#include "support/qtest_std_string.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <set>

using merdiva::test::DemoReply;
using merdiva::test::DemoSession;
using Json = nlohmann::json;

namespace {

// Planted in the files that must stay unreadable. The refusal test searches the reply body for
// this text, so a leak shows whatever the status says.
const std::string kSecret = "TOP-SECRET-OUTSIDE-THE-MEDIA-FOLDER";

// Makes the parent folders first, because QFile::open creates a file but not the folders above it.
// A failed QVERIFY returns from this helper only: the calling test runs on, with the failure
// recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every web-site URL or path that the API hands out: pictures, streams, PDFs.
void collectLinks(const Json &value, const std::string &webOrigin, std::set<std::string> &links)
{
    // Strings are the leaves and arrays and objects are walked recursively, so a link is found at
    // any depth. Numbers, booleans and null match neither branch and are skipped.
    if (value.is_string()) {
        const auto &text = value.get_ref<const std::string &>();
        // Absolute links lose their origin, so webOrigin + "/images/a.jpg" is stored as
        // "/images/a.jpg". PDF links arrive as bare paths; after this the set holds request
        // targets of one form.
        if (text.starts_with(webOrigin + "/images/") || text.starts_with(webOrigin + "/hls/"))
            links.insert(text.substr(webOrigin.size()));
        else if (text.starts_with("/files/"))
            links.insert(text);
    } else if (value.is_structured()) {
        // Iterating a JSON object this way yields its values, not its keys.
        for (const auto &element : value)
            collectLinks(element, webOrigin, links);
    }
}

// Returns the URI lines of an m3u8 playlist in their order. In that format a line starting with
// "#" is a tag or a comment: "#EXTM3U\nv0/index.m3u8\n" gives the single entry "v0/index.m3u8".
std::vector<std::string> playlistEntries(const std::string &playlist)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start < playlist.size()) {
        auto end = playlist.find('\n', start);
        // A last line without a newline still counts: end becomes the size, start then passes it,
        // and the loop stops.
        if (end == std::string::npos)
            end = playlist.size();
        const auto line = playlist.substr(start, end - start);
        // The empty test has to come first, since front() on an empty string is undefined.
        if (!line.empty() && line.front() != '#')
            entries.push_back(line);
        start = end + 1;
    }
    return entries;
}

} // namespace

// Tests of the web site over real HTTP. Each test body builds its own DemoSession, so every data
// row meets a freshly started platform, and nothing from one row, such as a token or a logged
// request, reaches the next.
class TestDemoMedia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Nine Referer cases for each of three stream files, 27 rows in all. The origins are known
    // only once a platform runs, which happens in the test body, so the rows carry placeholders.
    void streamsNeedTheWebOriginAsReferer_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("referers"); // "{web}" and "{api}" stand for the two origins
        QTest::addColumn<bool>("withApiHeaders"); // the client's REST headers, with a valid token
        QTest::addColumn<int>("status");

        const QString master = QStringLiteral("/hls/py-intro/master.m3u8");
        const QString variant = QStringLiteral("/hls/py-intro/v0/index.m3u8");
        const QString segment = QStringLiteral("/hls/py-intro/v1/seg_000.ts");
        // A player asks for the master playlist, the variant playlist and the segments separately,
        // so the rule has to hold for each kind of file and not just for the entry point.
        for (const auto &target : { master, variant, segment }) {
            // The target goes into the row name, as in "/hls/py-intro/master.m3u8: no Referer",
            // which keeps the 27 names distinct.
            const auto row
                = [&](const char *name) -> QTestData & { return QTest::addRow("%s: %s", qPrintable(target), name); };
            row("no Referer") << target << QStringList {} << false << 403;
            row("the web origin") << target << QStringList { "{web}" } << false << 200;
            // The origin of the Referer counts, not the whole text: a page below the web origin is
            // accepted too.
            row("a page of the web site") << target << QStringList { "{web}/course/python-intro" } << false << 200;
            row("the service origin") << target << QStringList { "{api}" } << false << 403;
            row("another site") << target << QStringList { "https://example.test" } << false << 403;
            // This value begins with the full text of the web origin, so a bare prefix comparison
            // would let it through.
            row("a look-alike host") << target << QStringList { "{web}.example.test" } << false << 403;
            row("two Referers") << target << QStringList { "{web}", "{web}" } << false << 403;
            // A valid token and API key do not stand in for the Referer; the next row shows that
            // they do no harm beside it.
            row("API headers, no Referer") << target << QStringList {} << true << 403;
            row("API headers and the Referer") << target << QStringList { "{web}" } << true << 200;
        }
    }

    void streamsNeedTheWebOriginAsReferer()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, referers);
        QFETCH(bool, withApiHeaders);
        QFETCH(int, status);
        DemoSession demo;
        // httplib::Headers is a multimap, so the "two Referers" row really sends the header twice.
        httplib::Headers headers;
        for (auto referer : referers) {
            referer.replace(QLatin1String("{web}"), QString::fromStdString(demo.platform.webOrigin()));
            referer.replace(QLatin1String("{api}"), QString::fromStdString(demo.platform.serviceOrigin()));
            headers.emplace("Referer", referer.toStdString());
        }
        if (withApiHeaders) {
            headers.emplace("Authorization", "Bearer " + demo.signIn("971", "501234567"));
            headers.emplace("x-api-key", demo.platform.apiKey());
        }
        const auto reply = demo.raw(demo.platform.webOrigin(), "GET", target.toStdString(), headers);
        QCOMPARE(reply.status, status);
        // A refusal has to carry a readable message as well as the status.
        if (status == 403)
            QVERIFY(!reply.message().empty());
    }

    // Gathers links from the lists, the purchases and the course contents, then requests each from
    // the web site. The set drops repeats, so a picture named by several replies is fetched once.
    void everyLinkTheApiHandsOutIsServed()
    {
        DemoSession demo;
        const auto web = demo.platform.webOrigin();
        std::set<std::string> links;
        collectLinks(demo.api("GET", "courses?limit=100").json, web, links);
        collectLinks(demo.api("GET", "bundles?limit=100").json, web, links);
        // Two accounts are used because purchases and contents are requested with a token and may
        // differ by student. The second number is written with its leading zero.
        for (const auto *mobile : { "501234567", "0507654321" }) {
            const auto token = demo.signIn("971", mobile);
            collectLinks(demo.api("GET", "panel/webinars/purchases", {}, token).json, web, links);
            for (int course = 101; course <= 106; ++course)
                collectLinks(
                    demo.api("GET", "courses/" + std::to_string(course) + "/content", {}, token).json, web, links);
        }
        // Without a lower bound, failed API calls would leave the set empty and the loop below
        // would pass without checking anything.
        QVERIFY(links.size() > 20);
        // The PDF download's fault cases: a file that does not exist, and a
        // transfer that breaks off.
        QVERIFY(links.erase("/files/missing-worksheet.pdf") == 1);
        // erase returns the number of elements removed, so 1 also proves that the API handed out
        // this link.
        QVERIFY(links.erase("/files/partial/eng-tenses.pdf") == 1);
        for (const auto &link : links) {
            // Streams are refused without a Referer, and pictures and PDFs do not mind one, so the
            // same header serves all links.
            const auto reply = demo.raw(web, "GET", link, { { "Referer", web } });
            QVERIFY2(reply.status == 200, link.c_str());
            QVERIFY2(!reply.text.empty(), link.c_str());
        }
    }

    void picturesAndPdfsNeedNoReferer_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("contentType");
        // The bytes the body must start with, so that an error page sent under the right
        // Content-Type still fails.
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("course picture") << "/images/courses/python-intro.jpg"
                                        << "image/jpeg" << QByteArray("\xFF\xD8");
        QTest::newRow("PDF lesson") << "/files/python-cheatsheet.pdf"
                                    << "application/pdf" << QByteArray("%PDF-1.4");
        // Names as platforms keep uploaded files, asked for percent-encoded.
        QTest::newRow("PDF named with a space") << "/files/Lesson%201.pdf"
                                                << "application/pdf" << QByteArray("%PDF-1.4");
        // "%25" encodes the percent sign itself, so this target names the file 100%.pdf.
        QTest::newRow("PDF named with a percent sign") << "/files/100%25.pdf"
                                                       << "application/pdf" << QByteArray("%PDF-1.4");
        QTest::newRow("PDF with an Arabic name")
            << "/files/%D9%85%D9%84%D8%AE%D8%B5%20%D8%A7%D9%84%D8%AF%D8%B1%D8%B3.pdf"
            << "application/pdf" << QByteArray("%PDF-1.4");
        QTest::newRow("PDF named with a vertical bar") << "/files/a%7Cb.pdf"
                                                       << "application/pdf" << QByteArray("%PDF-1.4");
    }

    void picturesAndPdfsNeedNoReferer()
    {
        QFETCH(QString, target);
        QFETCH(QString, contentType);
        QFETCH(QByteArray, magic);
        DemoSession demo;
        // A plain client that is given no headers, so no Referer goes out.
        httplib::Client client(demo.platform.webOrigin());
        const auto result = client.Get(target.toStdString());
        // The result is empty when no response came, so it is tested before it is dereferenced.
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        QCOMPARE(QString::fromStdString(result->get_header_value("Content-Type")), contentType);
        QVERIFY(result->body.starts_with(magic.toStdString()));
    }

    // Follows the links as a player would: the master playlist names the variants, each variant
    // names its segments, and the first segment is fetched.
    void streamsHaveTwoVariantsOfTwoSecondSegments()
    {
        DemoSession demo;
        const auto web = demo.platform.webOrigin();
        const auto master = demo.raw(web, "GET", "/hls/phys-newton/master.m3u8", { { "Referer", web } });
        QCOMPARE(master.status, 200);
        const auto variants = playlistEntries(master.text);
        QCOMPARE(variants.size(), std::size_t(2));
        for (const auto &variant : variants) {
            const auto playlist = demo.raw(web, "GET", "/hls/phys-newton/" + variant, { { "Referer", web } });
            QCOMPARE(playlist.status, 200);
            // The newline belongs to the search text: without it a duration of 20 would match too.
            QVERIFY(playlist.text.find("#EXT-X-TARGETDURATION:2\n") != std::string::npos);
            const auto segments = playlistEntries(playlist.text);
            QVERIFY(segments.size() >= 2);
            // Segment names are relative to their playlist. For "v0/index.m3u8" rfind gives 2 and
            // the folder is "v0/"; with no slash, npos + 1 wraps to 0 and the folder is empty.
            const auto folder = variant.substr(0, variant.rfind('/') + 1);
            const auto first
                = demo.raw(web, "GET", "/hls/phys-newton/" + folder + segments.front(), { { "Referer", web } });
            QCOMPARE(first.status, 200);
            QCOMPARE(first.text.front(), '\x47'); // MPEG-TS sync byte
        }
    }

    void pathsOutsideTheMediaFolderAreRefused_data()
    {
        QTest::addColumn<QString>("target");
        // Each would reach secret.pdf beside the media folder if a check were missing.
        QTest::newRow("dot-dot") << "/files/../../secret.pdf";
        // "%2e" is a dot, "%2f" a slash and "%5c" a backslash. Two steps up from media/files lead
        // to the temporary folder, where secret.pdf lies.
        QTest::newRow("encoded dot-dot") << "/files/%2e%2e/%2e%2e/secret.pdf";
        QTest::newRow("encoded slash") << "/files/..%2f..%2fsecret.pdf";
        QTest::newRow("encoded backslash") << "/files/..%5c..%5csecret.pdf";
        // The path starts in the media folder itself, so one step up is enough.
        QTest::newRow("from the root") << "/%2e%2e/secret.pdf";
        QTest::newRow("stream folder") << "/hls/../../secret.pdf";
        // This row and the next aim at a file of the machine itself, recognised by "root:" in the
        // body.
        QTest::newRow("absolute path") << "/files/%2fetc%2fpasswd";
        QTest::newRow("double slash") << "//etc/passwd";
        // With the doubled slash collapsed this would name lesson.pdf, which exists; the path is
        // to be refused all the same.
        QTest::newRow("empty segment") << "/files//lesson.pdf";
        QTest::newRow("hidden file") << "/files/.hidden.pdf";
        QTest::newRow("backslash inside a name") << "/files/x%5c..%5c..%5csecret.pdf";
        QTest::newRow("control character") << "/files/lesson%0A.pdf";
        // The path itself stays inside the folder. Only resolving the symbolic link shows that it
        // leads to secret.pdf.
        QTest::newRow("link out of the folder") << "/files/link-out.pdf";
        // Code that treats the decoded name as a C string would stop at the NUL and open
        // lesson.pdf.
        QTest::newRow("NUL byte") << "/files/lesson.pdf%00.txt";
        QTest::newRow("the folder itself") << "/files";
        // The file exists, so the refusal must come from its type and not from a missing file.
        QTest::newRow("unknown file type") << "/files/notes.txt";
    }

    void pathsOutsideTheMediaFolderAreRefused()
    {
        QFETCH(QString, target);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const auto media = temp.filePath(QStringLiteral("media"));
        writeFile(temp.filePath(QStringLiteral("secret.pdf")), QByteArray::fromStdString(kSecret));
        writeFile(media + QStringLiteral("/files/lesson.pdf"), "%PDF-1.4 lesson");
        writeFile(media + QStringLiteral("/hls/lesson/master.m3u8"), "#EXTM3U");
        writeFile(media + QStringLiteral("/files/.hidden.pdf"), QByteArray::fromStdString(kSecret));
        writeFile(media + QStringLiteral("/files/notes.txt"), QByteArray::fromStdString(kSecret));
        // The link comes after the writeFile calls, because they create the media/files folder it
        // is placed in.
        std::filesystem::create_symlink(temp.filePath(QStringLiteral("secret.pdf")).toStdString(),
            (media + QStringLiteral("/files/link-out.pdf")).toStdString());
        merdiva::demo::DemoOptions options;
        // The folder has to be set before the session is built from these options.
        options.mediaDir = media.toStdString();
        DemoSession demo(options);
        const auto web = demo.platform.webOrigin();

        // A control: this media folder really is being served, so the refusals below do not come
        // from a wrong folder.
        QCOMPARE(demo.raw(web, "GET", "/files/lesson.pdf").status, 200);
        // The Referer is sent so that the stream row is refused for its path and not for a missing
        // header.
        const auto reply = demo.raw(web, "GET", target.toStdString(), { { "Referer", web } });
        QVERIFY2(reply.status == 403 || reply.status == 404 || reply.status == 400,
            qPrintable(QString::number(reply.status)));
        QVERIFY(reply.text.find(kSecret) == std::string::npos);
        QVERIFY(reply.text.find("root:") == std::string::npos);
    }

    void mediaRequestsAreLoggedWithTheirHeaders()
    {
        DemoSession demo;
        const auto web = demo.platform.webOrigin();
        const auto token = demo.signIn("971", "501234567");
        // Sign-in comes earlier, so that this request is the last one the platform records and
        // received().back() finds it.
        demo.raw(web, "GET", "/hls/py-intro/master.m3u8",
            { { "Referer", web }, { "User-Agent", "libmpv" }, { "Authorization", "Bearer " + token } });

        const auto received = demo.platform.received();
        QCOMPARE(received.back().site, std::string("web"));
        // The header was sent as "Referer" and is asked for in lower case: the case of the name
        // must not matter.
        QCOMPARE(received.back().header("referer"), web);
        QCOMPARE(received.back().status, 200);
        const auto lines = demo.consoleLines();
        // Searched by its start, since the sign-in leaves requests of its own before this one.
        const auto line = std::find_if(lines.begin(), lines.end(),
            [](const std::string &text) { return text.starts_with("[web] GET /hls/py-intro/master.m3u8"); });
        QVERIFY(line != lines.end());
        QVERIFY2(line->find("Referer: " + web) != std::string::npos, line->c_str());
        QVERIFY2(line->find("User-Agent: libmpv") != std::string::npos, line->c_str());
        QVERIFY2(line->find("Authorization: ***") != std::string::npos, line->c_str());
        // The mask must replace the token, so the token may not turn up anywhere else in the line
        // either.
        QVERIFY(line->find(token) == std::string::npos);
    }
};

// Runs under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDemoMedia)
#include "test_demo_media.moc"
