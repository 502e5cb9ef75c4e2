// Which lesson links may reach the video engine: the engine opens whatever an
// address names, and the links come from the platform's server.

#include "features/player/lesson_link.h"

#include <QtTest>

using namespace merdiva;

// Runs lessonLinkRefusal() over a table of links, each with the list of allowed media hosts. The
// function returns an empty optional for a link that may play and otherwise a message giving the
// reason. Rows name a fragment of that message, so a link refused for the wrong reason fails too.
class TestLessonLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyAStreamAddressPasses_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("mediaHosts");
        QTest::addColumn<QString>("refusal"); // empty: the link plays
        // An empty list means no restriction by host; the rules on scheme, user part and host
        // still apply.
        const QStringList anyHost;
        const QStringList listed { QStringLiteral("cdn.example.test") };

        QTest::newRow("https anywhere") << "https://cdn.other.test/hls/a/master.m3u8?Signature=x" << anyHost << "";
        // Host names match regardless of case: CDN.example.test passes for the listed
        // cdn.example.test.
        QTest::newRow("https on a listed host") << "https://CDN.example.test/hls/master.m3u8" << listed << "";
        QTest::newRow("http on this machine") << "http://127.0.0.1:8081/hls/master.m3u8" << anyHost << "";
        QTest::newRow("http on localhost") << "http://localhost/hls/master.m3u8" << anyHost << "";

        QTest::newRow("filter graph") << "av://lavfi:sine=d=1,aformat" << anyHost << "only https";
        QTest::newRow("descriptor") << "fd://3" << anyHost << "only https";
        QTest::newRow("descriptor closed after") << "fdclose://3" << anyHost << "only https";
        QTest::newRow("local file") << "file:///etc/hostname" << anyHost << "only https";
        QTest::newRow("edit list") << "edl://%10%/etc/hostname" << anyHost << "only https";
        QTest::newRow("a path") << "/etc/hostname" << anyHost << "only https";
        QTest::newRow("data") << "data:video/mp2t;base64,AAAA" << anyHost << "only https";
        QTest::newRow("plain http elsewhere") << "http://cdn.example.test/hls/master.m3u8" << anyHost << "only https";
        QTest::newRow("https outside the listed hosts")
            << "https://cdn.other.test/hls/master.m3u8" << listed << "not one of the media hosts";
        // The listed name is merely the beginning of this host, which ends in other.test, so
        // matching by prefix would let it through.
        QTest::newRow("a listed host's look-alike")
            << "https://cdn.example.test.other.test/hls/master.m3u8" << listed << "not one of the media hosts";
        QTest::newRow("a user part") << "https://student@cdn.example.test/hls/master.m3u8" << anyHost << "user name";
        QTest::newRow("a user and password")
            << "https://a:b@cdn.example.test/hls/master.m3u8" << anyHost << "user name";
        // The link is not trimmed first: with the space in front it does not count as https.
        QTest::newRow("space before") << " https://cdn.example.test/hls/master.m3u8" << anyHost << "only https";
        // The scheme is https here, yet the link is refused for its spelling, hence a different
        // reason from the rows above.
        QTest::newRow("upper-case scheme") << "HTTPS://cdn.example.test/hls/master.m3u8" << anyHost << "plain address";
        // Being listed does not make plain http acceptable.
        QTest::newRow("a listed host on plain http")
            << "http://cdn.example.test/hls/master.m3u8" << listed << "plain http only on this machine";
        // Passes when the list is empty, as above; once hosts are listed, this machine has to be
        // among them.
        QTest::newRow("this machine, not listed") << "http://127.0.0.1/hls/master.m3u8" << listed << "media hosts";
        // The third slash starts the path, which leaves the host empty.
        QTest::newRow("no host") << "https:///hls/master.m3u8" << anyHost << "no host";
        QTest::newRow("empty") << "" << anyHost << "only https";
    }

    void onlyAStreamAddressPasses()
    {
        QFETCH(QString, link);
        QFETCH(QStringList, mediaHosts);
        QFETCH(QString, refusal);
        const std::optional<QString> refused = lessonLinkRefusal(link, mediaHosts);
        if (refusal.isEmpty()) {
            // value_or() keeps the message valid when there is no refusal to read.
            QVERIFY2(!refused, qPrintable(refused.value_or(QString())));
        } else {
            // Must come before the next check, which dereferences the optional; QVERIFY2 leaves
            // the function when it fails.
            QVERIFY2(refused, "refused");
            QVERIFY2(refused->contains(refusal), qPrintable(*refused));
        }
    }
};

QTEST_MAIN(TestLessonLink)
#include "test_lesson_link.moc"
