// The client reads records straight from a reply's text; reading them from
// the decoded document is the oracle. For a table of texts at the edges of
// JSON and of the read rules, for the realistic replies and for the fuzz
// corpora, both give the same records, the same failure or the same error.

#include "core/network/api_response_handler.h"
#include "readers_agree.h"
#include "records/content_model.h"
#include "records/course_model.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace merdiva;

namespace {

using Json = nlohmann::ordered_json;

// The courses at "data" of a successful reply: their count, "failure" or "error".
QString coursesRead(const QByteArray &text)
{
    try {
        const auto result = ApiResponseHandler::handleListResponse<CourseModel>(
            { 200, QString::fromUtf8(text) }, QStringLiteral("data"));
        return result.isFailure() ? QStringLiteral("failure") : QString::number(result.value().size());
    } catch (const std::exception &) {
        return QStringLiteral("error");
    }
}

QByteArray courses(const QByteArray &course)
{
    return "{\"data\":[" + course + "]}";
}

// A chapter whose items nest `levels` deep.
QByteArray contentChain(int levels)
{
    QByteArray text = "{\"data\":[{\"id\":1,\"items\":[";
    for (int level = 1; level <= levels; ++level)
        text += "{\"id\":" + QByteArray::number(level) + (level < levels ? ",\"sub_items\":[" : "");
    for (int level = levels; level >= 1; --level)
        text += level < levels ? "]}" : "}";
    return text + "]}]}";
}

QByteArray nestedArrays(int levels)
{
    return QByteArray(levels, '[') + QByteArray(levels, ']');
}

void agree(const QByteArray &text)
{
    try {
        checkRecordReadersAgree(std::string_view(text.constData(), std::size_t(text.size())));
        checkListReadersAgree(QString::fromUtf8(text));
    } catch (const ReadersDisagree &error) {
        // nlohmann's messages quote the bytes they stopped at, which need not be UTF-8.
        QFAIL(QByteArray(error.what()).toPercentEncoding(" \"':,.()[]{}").constData());
    }
}

} // namespace

class TestRecordsReaders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readersAgree_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("courses"); // coursesRead of the text
        const auto row = [](const char *name, const QByteArray &text, const char *read) {
            QTest::newRow(name) << text << QString::fromLatin1(read);
        };
        // The text as JSON.
        row("two courses", courses("{\"id\":1,\"title\":\"a\"},{\"id\":2}"), "2");
        row("byte order mark", "\xEF\xBB\xBF{\"data\":[]}", "0");
        row("broken byte order mark", "\xEF\xBB{\"data\":[]}", "error");
        row("byte order mark after space", " \xEF\xBB\xBF{\"data\":[]}", "error");
        row("white space everywhere", " \t\r\n{ \"data\" : [ { \"id\" : 1 } , {} ] } \n", "2");
        row("form feed is not white space", "{\"data\":[]}\f", "error");
        row("trailing content", "{\"data\":[]} x", "error");
        row("two documents", "{\"data\":[]}{}", "error");
        row("empty text", "", "error");
        row("only space", "  ", "error");
        row("missing comma", "{\"data\":[{\"id\":1} {\"id\":2}]}", "error");
        row("trailing comma", "{\"data\":[{\"id\":1},]}", "error");
        row("missing colon", "{\"data\" []}", "error");
        row("key not a string", "{data:[]}", "error");
        row("unclosed", "{\"data\":[{\"id\":1}", "error");
        row("wrong closer", "{\"data\":[{\"id\":1]]}", "error");
        row("escapes",
            courses("{\"title\":\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\\u0041\\u00e9\\u20AC\\ud83d\\ude00\\u0000z\"}"), "1");
        row("lone low surrogate", courses("{\"title\":\"\\udc00\"}"), "error");
        row("high surrogate alone", courses("{\"title\":\"\\ud800x\"}"), "error");
        row("high surrogate and no low one", courses("{\"title\":\"\\ud800\\u0041\"}"), "error");
        row("unknown escape", courses("{\"title\":\"\\x\"}"), "error");
        row("short unicode escape", courses("{\"title\":\"\\u12G4\"}"), "error");
        row("control character in a long text",
            courses("{\"title\":\"" + QByteArray(16, 'x') + "\x01" + QByteArray(16, 'x') + "\"}"), "error");
        row("tab inside text", courses("{\"title\":\"a\tb\"}"), "error");
        row("Arabic text", courses("{\"title\":\"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xF0\x9F\x98\x80\"}"), "1");
        // Ill-formed UTF-8: refused as a text; a reply's body has been
        // decoded into a QString, which replaces such bytes.
        row("overlong two bytes", courses("{\"title\":\"\xC0\xAF\"}"), "1");
        row("overlong three bytes", courses("{\"title\":\"\xE0\x80\xAF\"}"), "1");
        row("encoded surrogate", courses("{\"title\":\"\xED\xA0\x80\"}"), "1");
        row("past the last code point", courses("{\"title\":\"\xF4\x90\x80\x80\"}"), "1");
        row("cut sequence", courses("{\"title\":\"\xE2\x82\"}"), "1");
        row("stray continuation", courses("{\"title\":\"a\x80\"}"), "1");
        row("byte FF", courses("{\"title\":\"\xFF\"}"), "1");
        row("long ASCII text",
            courses("{\"title\":\"" + QByteArray(1000, 'x') + "\",\"link\":\"" + QByteArray(7, 'y') + "\"}"), "1");
        // Plain text is scanned in blocks of 16 bytes, and of 8 near the end:
        // what stops the scan at every place of a block, and across its end.
        QByteArray escapes;
        QByteArray multiByte;
        for (int length = 0; length < 34; ++length) {
            const QByteArray run(length, 'x');
            escapes += (length > 0 ? "," : "") + ("{\"title\":\"" + run + "\\\"y\\u00e9" + run + "\"}");
            multiByte += (length > 0 ? "," : "")
                + ("{\"title\":\"" + run + "\xD9\x85" + run + "\xE2\x82\xAC" + run + "\xF0\x9F\x98\x80\"}");
        }
        row("escapes at every place of a block", courses(escapes), "34");
        row("multi-byte characters across blocks", courses(multiByte), "34");
        for (const int length : { 0, 7, 8, 15, 16, 17, 31 }) {
            const QByteArray run(length, 'x');
            QTest::newRow(qPrintable(QStringLiteral("control character after %1 bytes").arg(length)))
                << courses("{\"title\":\"" + run + "\x1F" + run + "\"}") << QStringLiteral("error");
            QTest::newRow(qPrintable(QStringLiteral("ill-formed UTF-8 after %1 bytes").arg(length)))
                << courses("{\"title\":\"" + run + "\xE0\x80\xAF" + run + "\"}") << QStringLiteral("1");
        }
        row("text ending inside a block", "{\"data\":[],\"t\":\"abcdefghijk\"}", "0");
        row("control character in the last block",
            "{\"data\":[],\"t\":\"ab\x01"
            "cdefghijk\"}",
            "error");
        row("text cut inside the last block", "{\"data\":[],\"t\":\"abcdefghijklmnop", "error");
        row("escape at the text's end", "{\"data\":[],\"t\":\"abcdefgh\\", "error");
        // Numbers: the kinds nlohmann gives them, and JSON's grammar.
        row("largest id", courses("{\"id\":9223372036854775807}"), "1");
        row("largest unsigned and one past it",
            "{\"data\":[],\"n\":[18446744073709551615,18446744073709551616,"
            "18446744073709551619,18446744073709551620,99999999999999999999]}",
            "0");
        row("smallest id", courses("{\"id\":-9223372036854775808}"), "1");
        row("unsigned past the id range", courses("{\"id\":18446744073709551615}"), "error");
        row("integer past every range", courses("{\"id\":18446744073709551616}"), "error");
        row("negative past the range", courses("{\"id\":-9223372036854775809}"), "error");
        row("minus zero", courses("{\"id\":-0}"), "1");
        row("integer written as real", courses("{\"id\":1.0}"), "error");
        row("integer with exponent", courses("{\"id\":1e2}"), "error");
        row("prices truncated",
            courses("{\"price\":1e2},{\"price\":-1.5},{\"price\":2.5E+1},{\"price\":18446744073709551615}"), "error");
        row("price past the range", courses("{\"price\":-1e30}"), "error");
        row("real past double", courses("{\"price\":1e400}"), "error");
        row("real below double", courses("{\"price\":1e-400},{\"price\":-4e-330}"), "2");
        row("leading zero", courses("{\"id\":01}"), "error");
        row("point without digits", courses("{\"price\":1.}"), "error");
        row("exponent without digits", courses("{\"price\":1e}"), "error");
        row("bare minus", courses("{\"price\":-}"), "error");
        row("leading point", courses("{\"price\":.5}"), "error");
        row("plus sign", courses("{\"price\":+1}"), "error");
        row("literals", courses("{\"auth\":true,\"expired\":false,\"image\":null}"), "1");
        row("cut literal", courses("{\"auth\":tru}"), "error");
        row("capital literal", courses("{\"auth\":True}"), "error");
        // The read rules.
        row("rate in every form",
            courses(
                "{\"rate\":4.5},{\"rate\":4},{\"rate\":\"4.5\"},{\"rate\":true},{\"rate\":null},{},{\"rate\":1e21},"
                "{\"rate\":1e-7},{\"rate\":-0.0},{\"rate\":[]},{\"rate\":{\"b\":1,\"a\":[1.5,\"x\\n\",null],\"b\":2}}"),
            "11");
        row("teacher's text forms",
            courses("{\"teacher\":{\"offline\":{\"a\":1,\"a\":[2]},\"verified\":18446744073709551615,\"rate\":\"x\"}}"),
            "1");
        row("teacher of the wrong kind", courses("{\"teacher\":[]}"), "error");
        row("duplicate keys, the last one kept", courses("{\"id\":\"x\",\"id\":2,\"title\":\"a\",\"title\":\"b\"}"),
            "1");
        row("duplicate keys, the last one wrong", courses("{\"id\":2,\"id\":\"x\"}"), "error");
        row("a key repeated far from the first", courses("{\"id\":\"x\",\"title\":\"a\",\"link\":\"l\",\"id\":3}"),
            "1");
        row("a wrong key repeated far from the first",
            courses("{\"id\":3,\"title\":\"a\",\"link\":\"l\",\"id\":\"x\"}"), "error");
        row("a key repeated escaped", courses("{\"id\":\"x\",\"\\u0069d\":4},{\"id\":4,\"\\u0069d\":\"x\"}"), "error");
        row("keys in the reverse of their reading order",
            courses("{\"lessons\":2,\"category\":\"c\",\"rate\":1,\"title\":\"t\",\"id\":5,\"image\":\"i\","
                    "\"thumbnail\":\"x\"}"),
            "1");
        row("escaped keys",
            courses("{\"\\u0069d\":5,\"t\\u0069tle\":\"a\",\"description\":\"d\",\"descriptio\\u006e\":\"e\"}"), "1");
        row("key that only starts the same",
            courses(
                "{\"idx\":\"a\",\"i\":\"b\",\"id_\":\"c\",\"titles\":1,\"descriptiom\":5,\"live_webinar_statuz\":1}"),
            "1");
        row("absent and null",
            courses("{\"thumbnail\":null,\"teacherList\":null,\"can\":null,\"badges\":null,\"translations\":[]}"), "1");
        row("any value kept as decoded",
            courses("{\"can_view_error\":{\"x\":[1,{\"y\":null}],\"x\":2,\"z\":\"\\u00e9\"},\"best_ticket_price\":"
                    "18446744073709551615},"
                    "{\"best_ticket_price\":-5,\"sales\":{\"count\":2.50,\"amount\":\"9\"}}"),
            "2");
        row("category forms",
            courses("{\"category\":\"math\"},{\"category\":{\"slug\":\"art\",\"slug\":null}},{\"category\":{}}"), "3");
        row("category slug of the wrong kind", courses("{\"category\":{\"slug\":1}}"), "error");
        row("category array", courses("{\"category\":[]}"), "error");
        row("badges",
            courses("{\"badges\":[{\"id\":1,\"badge\":{\"id\":2,\"translations\":[{\"name\":\"n\"},{\"title\":\"t\","
                    "\"name\":\"n\"}]}}]}"),
            "1");
        row("badge's translation wrong", courses("{\"badges\":[{\"badge\":{\"translations\":[{},{\"locale\":1}]}}]}"),
            "error");
        row("purchases' delivery fees",
            "{\"data\":{\"purchases\":[{\"product_delivery_fee\":\"12\"},{\"product_delivery_fee\":\" -12 \"},"
            "{\"product_delivery_fee\":\"1.5\"},{\"product_delivery_fee\":12},{\"product_delivery_fee\":true},"
            "{\"webinar\":{\"id\":3},\"bundle\":null,\"expired_at\":\"x\"}]}}",
            "failure");
        row("notifications",
            "{\"data\":{\"notifications\":[{\"id\":1,\"status\":\"unread\",\"created_at\":5},{\"title\":2}]}}",
            "failure");
        row("content with lenient sub-items",
            "{\"data\":[{\"items\":[{\"id\":1,\"sub_items\":[2,null,{\"id\":3,\"sub_items\":{}},[],{\"id\":4,\"time\":"
            "\"x\"}]}]}]}",
            "1");
        row("content item's checked keys",
            "{\"data\":[{\"items\":[{\"time\":1,\"question_count\":null,\"date\":2,\"summary\":\"s\"}]}]}", "1");
        row("deepest content", contentChain(512), "1");
        row("content too deep", contentChain(513), "1");
        // The envelope.
        row("list at the top", "[{\"id\":1}]", "1");
        row("nothing at the path", "{\"data\":null}", "failure");
        row("object at the path", "{\"data\":{}}", "failure");
        row("other key", "{\"Data\":[]}", "failure");
        row("text at the top", "\"data\"", "failure");
        row("element not an object", "{\"data\":[1]}", "error");
        row("null element", "{\"data\":[{},null]}", "error");
        row("list given twice, the last kept", "{\"data\":[],\"data\":[{\"id\":1}]}", "1");
        row("deepest JSON", "{\"x\":" + nestedArrays(1099) + ",\"data\":[]}", "0");
        row("JSON too deep", "{\"x\":" + nestedArrays(1100) + ",\"data\":[]}", "error");
        row("JSON too deep inside a record", courses("{\"can_view_error\":" + nestedArrays(1100) + "}"), "error");
        row("deep value kept as decoded", courses("{\"can_view_error\":" + nestedArrays(1000) + "}"), "1");
    }

    void readersAgree()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, courses);
        agree(text);
        QCOMPARE(coursesRead(text), courses);
    }

    // The realistic replies and the seeds and crashers of the records' and
    // the replies' fuzz targets (a reply's first byte picks its status).
    void corporaAgree_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("reply");
        const auto add = [](const QString &folder, bool reply) {
            const QDir dir(folder);
            const auto files = dir.entryList(QDir::Files, QDir::Name);
            QVERIFY(!files.isEmpty());
            for (const QString &file : files)
                QTest::newRow(qPrintable(dir.dirName() + QLatin1Char('/') + file)) << dir.filePath(file) << reply;
        };
        add(QStringLiteral(MERDIVA_TEST_DATA_DIR), false);
        add(QStringLiteral(MERDIVA_FUZZ_DIR "/corpus/records"), false);
        add(QStringLiteral(MERDIVA_FUZZ_DIR "/corpus/replies"), true);
    }

    void corporaAgree()
    {
        QFETCH(QString, path);
        QFETCH(bool, reply);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        agree(reply ? bytes.mid(1) : bytes);
    }

    // The client's own reading of its realistic replies holds their records.
    void realisticRepliesRead()
    {
        QFile content(QStringLiteral(MERDIVA_TEST_DATA_DIR "/content_reply.json"));
        QVERIFY(content.open(QIODevice::ReadOnly));
        const auto chapters = ApiResponseHandler::handleListResponse<ContentModel>(
            { 200, QString::fromUtf8(content.readAll()) }, QStringLiteral("data"));
        QVERIFY(!chapters.isFailure());
        QVERIFY(!chapters.value().empty());
        QVERIFY(chapters.value().front().items.has_value());
        QFile list(QStringLiteral(MERDIVA_TEST_DATA_DIR "/courses_reply.json"));
        QVERIFY(list.open(QIODevice::ReadOnly));
        QVERIFY(coursesRead(list.readAll()).toInt() > 0);
    }
};

QTEST_GUILESS_MAIN(TestRecordsReaders)
#include "test_records_readers.moc"
