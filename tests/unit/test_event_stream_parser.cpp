// Reading the push relay's server-sent event stream as it arrives, in pieces
// of any size.

#include "features/push/event_stream_parser.h"
#include "support/qtest_std_string.h"

#include <QtTest>

using namespace merdiva;

namespace {

// Every event's "type|data|id", one per line.
QString described(const std::vector<StreamEvent> &events)
{
    // Joined with a newline, so an event whose data itself holds one spans two lines of the
    // result, and no events at all give an empty string.
    QStringList lines;
    for (const StreamEvent &event : events)
        lines << QString::fromStdString(event.type + "|" + event.data + "|" + event.lastEventId);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestEventStreamParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void streams_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one message") << QByteArray("id: 1\nevent: message\ndata: {\"a\":1}\n\n")
                                     << R"(message|{"a":1}|1)";
        // In "x\r\r" the first CR ends the data line and the second is the blank line that
        // dispatches. The second event sends no id and still reports 2, since the last id carries
        // over.
        QTest::newRow("CR LF and CR line ends")
            << QByteArray("id: 2\r\ndata: x\r\rdata: y\r\n\r\n") << "message|x|2\nmessage|y|2";
        // Comment lines and a block holding just a retry dispatch nothing, so z is the sole event.
        QTest::newRow("comments and keep-alives")
            << QByteArray(": connected\nretry: 1000\n\n: keep-alive\n\ndata: z\n\n") << "message|z|";
        QTest::newRow("lines of one data joined")
            << QByteArray("data: first\ndata: second\n\n") << "message|first\nsecond|";
        QTest::newRow("no space after the colon") << QByteArray("data:tight\n\n") << "message|tight|";
        QTest::newRow("field without a colon") << QByteArray("data\n\n") << "message||";
        QTest::newRow("unfinished event is not dispatched") << QByteArray("id: 9\ndata: later") << "";
        // The NUL is appended as a char because a QByteArray made from a plain literal stops at
        // the first NUL. The block "id: 3" has no data and gives no event, yet its id stays and is
        // reported with a.
        QTest::newRow("id with NUL is ignored")
            << (QByteArray("id: 3\n\nid: 4") + '\0' + QByteArray("x\ndata: a\n\n")) << "message|a|3";
        // The literal is split because "\xBF" followed directly by "da" would be read as one
        // longer hex escape.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                       "data: bom\n\n")
                                         << "message|bom|";
        QTest::newRow("other event types kept") << QByteArray("event: ping\ndata: 1\n\n") << "ping|1|";
    }

    void streams()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QString, expected);
        EventStreamParser whole;
        QCOMPARE(described(whole.feed(stream.toStdString())), expected);
        // The same bytes one at a time give the same events: a piece boundary
        // may fall anywhere, between CR and LF too.
        EventStreamParser bytewise;
        // Each view covers a loop variable that the next byte overwrites, so the parser has to
        // keep its own copy of a partial line.
        std::vector<StreamEvent> events;
        for (const char byte : stream)
            for (StreamEvent &event : bytewise.feed(std::string_view(&byte, 1)))
                events.push_back(std::move(event));
        QCOMPARE(described(events), expected);
    }

    void retryAndLastIdSurviveARestart()
    {
        EventStreamParser parser;
        (void)parser.feed("retry: 2500\nid: 7\ndata: a\n\nid: 8\ndata: half");
        QCOMPARE(parser.retryMilliseconds(), std::optional<std::int64_t>(2500));
        parser.restart();
        // The id line was complete, so 8 counts although its event was never dispatched; "half"
        // must not turn up in the data of the next event.
        QCOMPARE(parser.lastEventId(), std::string("8"));
        // The half event of the old connection is gone.
        QCOMPARE(described(parser.feed("data: b\n\n")), QStringLiteral("message|b|8"));
    }

    void endlessLineIsRefused()
    {
        EventStreamParser parser;
        // No chunk has a line end. The loop runs while the bytes already sent are at most the
        // limit, so its last pass would take the line past it.
        const std::string chunk(64 * 1024, 'x');
        QVERIFY_THROWS_EXCEPTION(std::length_error, {
            for (std::size_t sent = 0; sent <= EventStreamParser::kMaxLineLength; sent += chunk.size())
                (void)parser.feed(chunk);
        });
    }
};

QTEST_GUILESS_MAIN(TestEventStreamParser)
#include "test_event_stream_parser.moc"
