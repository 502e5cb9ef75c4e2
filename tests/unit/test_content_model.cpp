// The course content tree: chapters, items, the lenient sub-item list and the
// nesting limit.

#include "records/content_model.h"
#include "support/qtest_std_string.h"
#include "support/record_test_utils.h"

#include <QtTest>

using namespace merdiva;
using merdiva::test::at;
using merdiva::test::dumped;
using merdiva::test::fixture;
using merdiva::test::json;
using merdiva::test::readError;

namespace {

// A reply whose one chapter holds a chain of items `levels` deep.
std::string replyWithChain(std::size_t levels)
{
    // The text is put together by hand, so it can be nested deeper than the parser accepts. Two
    // levels give {"data":[{"id":1,"items":[{"id":1,"sub_items":[{"id":2}]}]}]}.
    std::string text = "{\"data\":[{\"id\":1,\"items\":[";
    for (std::size_t level = 1; level <= levels; ++level)
        text += "{\"id\":" + std::to_string(level) + (level < levels ? ",\"sub_items\":[" : "");
    // Closes from the inside out: the innermost item opened no list and needs only a brace, the
    // others close their list first. The unsigned counter ends the loop on reaching 0 and never
    // goes below it.
    for (std::size_t level = levels; level >= 1; --level)
        text += level < levels ? "]}" : "}";
    return text + "]}]}";
}

// Follows the first child of each item with a pointer instead of recursing, so it can also measure
// the tree of 100,000 levels below. An item without children has depth 1.
std::size_t chainDepth(const ContentItem &item)
{
    std::size_t depth = 1;
    for (const ContentItem *current = &item; !current->sub_items.empty(); current = &current->sub_items.front())
        ++depth;
    return depth;
}

} // namespace

// Reads small JSON texts into chapters and items, then checks the fields, the JSON they write back
// or the key path of the error. The last tests build very deep trees, where the reader, the parser
// and the destructor each have to cope without exhausting the stack.
class TestContentModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chapterItems_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");

        // A missing list stays missing when written, while the other keys are written as null. The
        // next row shows that an empty list is a different state and is written as [].
        QTest::newRow("no items: no list, not written")
            << QByteArray(R"({"id":1,"title":"Intro"})")
            << QByteArray(R"({"type":null,"id":1,"title":"Intro","topics_count":null,"created_at":null,)"
                          R"("check_all_contents_pass":null})");
        QTest::newRow("empty items")
            << QByteArray(R"({"items":[]})")
            << QByteArray(R"({"type":null,"id":null,"title":null,"topics_count":null,"created_at":null,)"
                          R"("check_all_contents_pass":null,"items":[]})");
        // The video link in the input does not appear in the expected output, and an item writes
        // its sub-item list even when it is empty.
        QTest::newRow("item defaults")
            << QByteArray(R"({"items":[{"id":7,"video_link":"/hls/7/master.m3u8"}]})")
            << QByteArray(R"({"type":null,"id":null,"title":null,"topics_count":null,"created_at":null,)"
                          R"("check_all_contents_pass":null,"items":[{"can_view_error":null,"auth_has_read":false,)"
                          R"("type":null,"created_at":null,"link":null,"id":7,"title":null,"accessibility":null,)"
                          R"("file_type":null,"storage":null,"volume":null,"downloadable":null,"isOpen":false,)"
                          R"("sub_items":[]}]})");
    }

    void chapterItems()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        const ContentModel chapter = ContentModel::fromJson(json(input));
        QVERIFY(!chapter.isExpanded);
        // The expected text is parsed and dumped as well, so its own spacing plays no part in the
        // comparison.
        QCOMPARE(dumped(chapter.toJson()), dumped(json(written)));
    }

    void subItemsAreLenient_data()
    {
        QTest::addColumn<QByteArray>("subItems"); // empty: the key is absent
        QTest::addColumn<QList<qint64>>("ids");

        QTest::newRow("absent") << QByteArray() << QList<qint64> {};
        QTest::newRow("null") << QByteArray("null") << QList<qint64> {};
        // A value of the wrong kind counts as no sub-items. The items of a chapter are stricter:
        // an object there is an error, as a row of wrongKindFails shows.
        QTest::newRow("object") << QByteArray("{}") << QList<qint64> {};
        QTest::newRow("text") << QByteArray("\"x\"") << QList<qint64> {};
        // The inner list is skipped whole, so the item with id 9 is not lifted into the result.
        // The two objects keep their order.
        QTest::newRow("non-objects skipped")
            << QByteArray(R"([{"id":1},5,null,"s",[{"id":9}],true,{"id":2}])") << QList<qint64> { 1, 2 };
    }

    void subItemsAreLenient()
    {
        QFETCH(QByteArray, subItems);
        QFETCH(QList<qint64>, ids);
        const ContentItem item
            = ContentItem::fromJson(json(subItems.isEmpty() ? QByteArray("{}") : "{\"sub_items\":" + subItems + "}"));
        QList<qint64> read;
        for (const ContentItem &child : item.sub_items)
            read.push_back(child.id.value_or(-1));
        QCOMPARE(read, ids);
        // Even a null or wrong-kind input is written back as a list.
        QVERIFY(item.toJson().at("sub_items").is_array());
    }

    void itemWrittenForm()
    {
        // The input keys are deliberately out of order, and the output follows the record's own
        // order. The video link, time, summary and question count are accepted but not written.
        const ContentItem item = ContentItem::fromJson(
            json(R"({"sub_items":[{"id":2}],"downloadable":1,"video_link":"/store/a.pdf","id":1,"can":{"view":true},)"
                 R"("type":"file","auth_has_read":true,"time":600,"summary":"s","question_count":null})"));
        QCOMPARE(item.video_link, std::string("/store/a.pdf"));
        QVERIFY(!item.isOpen);
        // The comparison is against a literal, so key order counts. A given "can" writes all four
        // flags, with null for those not sent, while the child without one has no such key.
        QCOMPARE(dumped(item.toJson()),
            QStringLiteral(R"({"can":{"pin":null,"resolve":null,"update":null,"view":true},)"
                           R"("can_view_error":null,"auth_has_read":true,"type":"file","created_at":null,)"
                           R"("link":null,"id":1,"title":null,"accessibility":null,"file_type":null,)"
                           R"("storage":null,"volume":null,"downloadable":1,"isOpen":false,"sub_items":[)"
                           R"({"can_view_error":null,"auth_has_read":false,"type":null,"created_at":null,)"
                           R"("link":null,"id":2,"title":null,"accessibility":null,"file_type":null,)"
                           R"("storage":null,"volume":null,"downloadable":null,"isOpen":false,"sub_items":[]}]})"));
    }

    void wrongKindFails_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("keyPath");

        QTest::newRow("time as text") << QByteArray(R"({"items":[{"time":"600"}]})") << QStringLiteral("items[0].time");
        QTest::newRow("summary as number")
            << QByteArray(R"({"items":[{"summary":5}]})") << QStringLiteral("items[0].summary");
        // A fraction in an integer field is refused, not cut to 1.
        QTest::newRow("question count as real")
            << QByteArray(R"({"items":[{"question_count":1.5}]})") << QStringLiteral("items[0].question_count");
        QTest::newRow("date as text") << QByteArray(R"({"items":[{"date":"2024-01-01"}]})")
                                      << QStringLiteral("items[0].date");
        // One bad element fails the whole chapter, where the same 5 inside sub_items would be
        // skipped.
        QTest::newRow("items element not an object")
            << QByteArray(R"({"items":[{"id":1},5]})") << QStringLiteral("items[1]");
        QTest::newRow("items as object") << QByteArray(R"({"items":{}})") << QStringLiteral("items");
        QTest::newRow("read flag as number")
            << QByteArray(R"({"items":[{"auth_has_read":1}]})") << QStringLiteral("items[0].auth_has_read");
        QTest::newRow("video link as number")
            << QByteArray(R"({"items":[{"video_link":5}]})") << QStringLiteral("items[0].video_link");
        // The leniency covers only elements that are not objects. An object in a sub-item list is
        // read strictly, and its error carries the full path from the chapter down.
        QTest::newRow("deep sub-item") << QByteArray(
            R"({"items":[{"sub_items":[{"sub_items":[{"can":{"view":"yes"}}]}]}]})")
                                       << QStringLiteral("items[0].sub_items[0].sub_items[0].can.view");
        QTest::newRow("chapter id as text") << QByteArray(R"({"id":"301"})") << QStringLiteral("id");
    }

    void wrongKindFails()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, keyPath);
        // The text is parsed outside the guarded call, so the error can only come from reading the
        // record.
        const Json value = json(input);
        const auto error = readError([&] { return ContentModel::fromJson(value); });
        // QVERIFY leaves the test on failure, so the error is dereferenced only when there is one.
        QVERIFY(error);
        QCOMPARE(QString::fromStdString(error->keyPath()), keyPath);
    }

    void contentReply()
    {
        const auto chapters = readList<ContentModel>(at(fixture(QStringLiteral("content_reply.json")), "data"));
        QCOMPARE(chapters.size(), std::size_t(2));
        // The reference points into the chapters list, which has to stay alive and unchanged while
        // it is used.
        const auto &items = *chapters[0].items;
        QCOMPARE(items.size(), std::size_t(2));
        QCOMPARE(items[0].file_type, std::optional<std::string>("video"));
        QCOMPARE(items[0].video_link, std::string("https://videos.merdiva.example/hls/9001/master.m3u8"));
        QVERIFY(items[0].auth_has_read);
        QCOMPARE(items[1].sub_items.size(), std::size_t(2));
        QCOMPARE(items[1].sub_items[0].can->view, std::optional<bool>(false));
        // The reason for a refusal is kept as raw JSON, here a text, so the comparison wraps it in
        // Json.
        QCOMPARE(items[1].sub_items[0].can_view_error, std::optional<Json>("You must buy the course"));
        // The list has to be present and empty; a missing list would fail the first half.
        QVERIFY(chapters[1].items && chapters[1].items->empty());
        const Json written = chapters[0].toJson();
        // Searching the whole dumped text covers the sub-items too, so a link written at any depth
        // would be found.
        QVERIFY(written.dump().find("video_link") == std::string::npos);
    }

    // Both sides of the nesting limit, from the reply's text to the records.
    void nestingLimit_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("100 levels") << 100 << true;
        // The limit itself is still accepted; the error text checked below puts it at 512 levels.
        QTest::newRow("at the limit") << int(kMaxContentDepth) << true;
        QTest::newRow("one deeper") << int(kMaxContentDepth) + 1 << false;
    }

    void nestingLimit()
    {
        QFETCH(int, levels);
        QFETCH(bool, accepted);
        // Each item level costs two JSON levels, an object and a list. Four levels surround the
        // chain and the last item has no list, so 513 items make 4 + 2 * 513 - 1 = 1029 JSON
        // levels. The parser's limit has to lie at or above that, or the row one deeper would fail
        // here and not in the record reader.
        const Json reply = parseJsonLimited(replyWithChain(std::size_t(levels)));
        // Kept as a function because it runs twice: once to catch an error, and again for the
        // result when there was none.
        const auto read = [&] { return readList<ContentModel>(reply.at("data")); };
        const auto error = readError(read);
        QCOMPARE(!error, accepted);
        if (accepted) {
            const auto chapters = read();
            QCOMPARE(chainDepth(chapters[0].items->front()), std::size_t(levels));
            // The round trip makes writing, reading back and comparing all work at the full
            // permitted depth.
            QCOMPARE(ContentModel::fromJson(chapters[0].toJson()), chapters[0]);
        } else {
            // The message starts with the key path, so only its ending is compared.
            QVERIFY2(QString::fromUtf8(error->what())
                         .endsWith(QStringLiteral(": content items nested deeper than 512 levels")),
                error->what());
            // The message stays short enough to show, however deep the path.
            QVERIFY(std::string_view(error->what()).size() < 300);
        }
    }

    // Text nested beyond the content limit and the JSON limit is refused while
    // it is parsed, before any record code runs.
    void nestingBeyondTheJsonLimitFailsInTheParse()
    {
        // That many items nest about twice as deep in JSON, which puts the text well past the
        // parser's limit.
        const auto error = readError([] { return parseJsonLimited(replyWithChain(kMaxJsonDepth)); });
        QVERIFY(error);
        // The wording tells the parser's error from the record reader's, which speaks of content
        // items.
        QVERIFY(QString::fromUtf8(error->what()).startsWith(QStringLiteral("JSON nested deeper than")));
    }

    // A tree deeper than any stack could recurse through, built in code, is
    // taken apart without recursion; so are moved and reassigned trees.
    void deepTreeDestroysWithoutRecursion()
    {
        constexpr std::size_t depth = 100'000;
        const auto build = [] {
            ContentItem root;
            ContentItem *current = &root;
            // The root is level 1, so 99,999 children are added. Each list receives a single
            // element, so the pointer to it is not invalidated by later growth.
            for (std::size_t level = 1; level < depth; ++level) {
                current->sub_items.emplace_back();
                current = &current->sub_items.back();
            }
            return root;
        };
        ContentModel chapter;
        chapter.items.emplace();
        chapter.items->push_back(build());
        // The full depth shows that moving the tree into the list lost nothing. From here on the
        // real check is that the process survives: a recursive destructor would overflow the stack
        // in the assignment or the reset below.
        QCOMPARE(chainDepth(chapter.items->front()), depth);
        // Replacing a tree destroys the old one; so does dropping the list.
        chapter.items->front() = build();
        chapter.items.reset();
        QVERIFY(!chapter.items);
    }
};

QTEST_GUILESS_MAIN(TestContentModel)
#include "test_content_model.moc"
