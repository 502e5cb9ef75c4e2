// A reply's body as it arrives: inflated when it comes as gzip, however the
// bytes are split, capped on what it inflates to, and a compressed stream that
// stops early or is not gzip is told apart from a whole one.

#include "core/network/reply_body.h"
#include "support/gzip.h"

#include <QtTest>

using namespace merdiva;
using merdiva::test::gzip;

namespace {

constexpr qint64 kLimit = 8 * 1024 * 1024;

QList<QByteArray> bytesOneByOne(const QByteArray &bytes)
{
    QList<QByteArray> pieces;
    for (const char byte : bytes)
        pieces.append(QByteArray(1, byte));
    return pieces;
}

// `bytes` cut into pieces of `size` bytes (the last one shorter).
QList<QByteArray> piecesOf(const QByteArray &bytes, qsizetype size)
{
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < bytes.size(); at += size)
        pieces.append(bytes.mid(at, size));
    return pieces;
}

} // namespace

Q_DECLARE_METATYPE(ReplyBody::State)

class TestReplyBody : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheBodyAsItArrives_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<ReplyBody::State>("state");
        QTest::addColumn<QByteArray>("body");

        const QByteArray json = R"({"data":{"message":"تم","items":[1,2,3]}})";
        const QByteArray large = QByteArray(6 * 1024 * 1024, ' ') + json;
        const QByteArray packed = gzip(json);
        using State = ReplyBody::State;
        QTest::newRow("plain") << QByteArray() << QList { json } << State::Whole << json;
        QTest::newRow("identity") << QByteArray("identity") << QList { json.left(5), json.mid(5) } << State::Whole
                                  << json;
        QTest::newRow("gzip") << QByteArray("gzip") << QList { packed } << State::Whole << json;
        QTest::newRow("gzip, a byte at a time") << QByteArray("GZip") << bytesOneByOne(packed) << State::Whole << json;
        // What one read expands to is far past what one inflate call gives.
        QTest::newRow("6 MB in a few hundred bytes")
            << QByteArray("gzip") << QList { gzip(large) } << State::Whole << large;
        QTest::newRow("two gzip members")
            << QByteArray("x-gzip") << QList { packed, gzip("tail") } << State::Whole << json + "tail";
        QTest::newRow("empty") << QByteArray("gzip") << QList<QByteArray>() << State::Whole << QByteArray();
        QTest::newRow("gzip cut short") << QByteArray("gzip") << QList { packed.chopped(6) } << State::Cut
                                        << QByteArray();
        QTest::newRow("not gzip") << QByteArray("gzip") << QList { json } << State::Damaged << QByteArray();
        QTest::newRow("gzip past the limit")
            << QByteArray("gzip") << QList { gzip(QByteArray(kLimit + 1, '0')) } << State::TooLarge << QByteArray();
        QTest::newRow("plain past the limit")
            << QByteArray() << QList { QByteArray(kLimit, ' '), QByteArray(1, ' ') } << State::TooLarge << QByteArray();
        QTest::newRow("not asked for") << QByteArray("br") << QList { json } << State::Unsupported << QByteArray();
    }

    void readsTheBodyAsItArrives()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(ReplyBody::State, state);
        QFETCH(QByteArray, body);

        ReplyBody reply(encoding, kLimit);
        qint64 sent = 0;
        for (const QByteArray &piece : pieces) {
            reply.feed(piece);
            sent += piece.size();
        }
        QCOMPARE(reply.finish(), state);
        // Every byte counts against an announced length, refused or not.
        QCOMPARE(reply.received(), sent);
        if (state == ReplyBody::State::Whole) {
            const QByteArray whole = reply.take();
            QCOMPARE(whole.size(), body.size());
            QVERIFY(whole == body);
        }
    }

    // The limit itself is the largest body kept, plain or inflated, whole or
    // in pieces; a byte more is refused.
    void theLimitIsTheLargestBodyKept_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<ReplyBody::State>("state");
        QTest::addColumn<qint64>("size");

        for (const qint64 offset : { qint64 { -1 }, qint64 { 0 }, qint64 { 1 } }) {
            const qint64 size = kLimit + offset;
            const QByteArray body(size, ' ');
            const QByteArray packed = gzip(body);
            const auto state = offset <= 0 ? ReplyBody::State::Whole : ReplyBody::State::TooLarge;
            const char *edge = offset < 0 ? "less a byte" : offset > 0 ? "and a byte" : "exactly";
            QTest::addRow("plain, the limit %s", edge) << QByteArray() << QList { body } << state << size;
            QTest::addRow("plain in 64 KiB pieces, the limit %s", edge)
                << QByteArray() << piecesOf(body, 64 * 1024) << state << size;
            QTest::addRow("gzip, the limit %s", edge) << QByteArray("gzip") << QList { packed } << state << size;
            QTest::addRow("gzip in 7-byte pieces, the limit %s", edge)
                << QByteArray("gzip") << piecesOf(packed, 7) << state << size;
        }
    }

    void theLimitIsTheLargestBodyKept()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(ReplyBody::State, state);
        QFETCH(qint64, size);

        ReplyBody reply(encoding, kLimit);
        for (const QByteArray &piece : pieces)
            reply.feed(piece);
        QCOMPARE(reply.finish(), state);
        if (state == ReplyBody::State::Whole)
            QCOMPARE(qint64(reply.take().count(' ')), size);
        else
            QVERIFY(reply.take().size() <= kLimit);
    }

    // A compressed bomb is refused while it inflates: what is held never
    // passes the limit, however far the stream would expand.
    void aBodyPastTheLimitIsNotKept()
    {
        ReplyBody reply("gzip", kLimit);
        QCOMPARE(reply.feed(gzip(QByteArray(64 * 1024 * 1024, '0'))), ReplyBody::State::TooLarge);
        QVERIFY(reply.take().size() <= kLimit);
    }
};

QTEST_GUILESS_MAIN(TestReplyBody)
#include "test_reply_body.moc"
