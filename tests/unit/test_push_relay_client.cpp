// The push relay client against the fake platform standing in for the relay:
// the waits before each reconnection of its event stream, which double from
// 1 s up to 30 s and start again from 1 s once a stream has opened.

#include "features/push/push_relay_client.h"
#include "support/fake_platform.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

#include <qcoro/qcorosignal.h>

using namespace merdiva;
using namespace merdiva::test;
using namespace std::chrono_literals;

using Reply = FakePlatform::Reply;

Q_DECLARE_METATYPE(std::vector<Reply>)

namespace {

const Reply kRegistered { .status = 201, .body = R"({"installation":"c0ffee","subscription_id":"sub-41"})" };
const Reply kRefused { .status = 503, .body = R"({"message":"busy"})" };
const Reply kDropped { .drop = true };
// A stream that opens (one comment) and then ends, as when the relay restarts.
const Reply kOpenThenEnded { .body = ": open\n\n", .contentType = "text/event-stream; charset=utf-8" };

QString millisecondsOf(const std::vector<std::chrono::milliseconds> &waits)
{
    QStringList texts;
    for (const auto wait : waits)
        texts.append(QString::number(wait.count()));
    return texts.join(QLatin1Char(' '));
}

} // namespace

// Holds a wait until it is opened.
class Gate : public QObject
{
    Q_OBJECT

public:
    // The waiting coroutine has resumed when this returns (its resumption is queued).
    void open()
    {
        Q_EMIT opened();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }

Q_SIGNALS:
    void opened();
};

class TestPushRelayClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_platform = std::make_unique<FakePlatform>();
        m_network = std::make_unique<QNetworkAccessManager>();
        m_relay = std::make_unique<PushRelayClient>(
            QUrl(QString::fromStdString(m_platform->origin()) + QStringLiteral("/relay")), *m_network);
    }

    void cleanup()
    {
        m_relay.reset();
        m_network.reset();
        m_platform.reset();
    }

    void reconnectionWaitsDoubleUntilAStreamOpens_data()
    {
        QTest::addColumn<std::vector<Reply>>("registrations");
        QTest::addColumn<std::vector<Reply>>("streams");
        QTest::addColumn<QString>("waits");

        QTest::newRow("streams refused, up to 30 s") << std::vector { kRegistered } << std::vector { kRefused }
                                                     << QStringLiteral("1000 2000 4000 8000 16000 30000 30000 30000");
        QTest::newRow("connections dropped")
            << std::vector { kRegistered } << std::vector { kDropped } << QStringLiteral("1000 2000 4000 8000");
        QTest::newRow("an opened stream starts again from 1 s")
            << std::vector { kRegistered } << std::vector { kRefused, kRefused, kRefused, kOpenThenEnded, kRefused }
            << QStringLiteral("1000 2000 4000 1000 2000 4000");
        QTest::newRow("opened streams, each ending")
            << std::vector { kRegistered } << std::vector { kOpenThenEnded } << QStringLiteral("1000 1000 1000");
        QTest::newRow("30 s, then an opened stream")
            << std::vector { kRegistered }
            << std::vector { kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kOpenThenEnded, kRefused }
            << QStringLiteral("1000 2000 4000 8000 16000 30000 1000 2000");
        QTest::newRow("no registration") << std::vector { kRefused } << std::vector { kOpenThenEnded }
                                         << QStringLiteral("1000 2000 4000 8000");
    }

    void reconnectionWaitsDoubleUntilAStreamOpens()
    {
        QFETCH(std::vector<Reply>, registrations);
        QFETCH(std::vector<Reply>, streams);
        QFETCH(QString, waits);
        m_platform->script("POST", "/relay/installations", registrations);
        m_platform->script("GET", "/relay/events", streams);
        const qsizetype expected = waits.count(QLatin1Char(' ')) + 1;
        std::vector<std::chrono::milliseconds> asked;
        m_relay->setReconnectWait([&asked](std::chrono::milliseconds wait) -> QCoro::Task<> {
            asked.push_back(wait);
            co_return;
        });

        m_relay->startListening();
        QTRY_VERIFY(qsizetype(asked.size()) >= expected);
        m_relay->stopListening();
        asked.resize(std::size_t(expected));
        QCOMPARE(millisecondsOf(asked), waits);
    }

    // A stop ends the wait under way: when the client listens again, a wait
    // that began before the stop and ends first opens no stream ahead of the
    // new one's, and the waits start again from 1 s.
    void aWaitFromBeforeAStopOpensNoStream()
    {
        m_platform->script("POST", "/relay/installations", kRegistered);
        m_platform->script("GET", "/relay/events", kRefused);
        std::vector<std::chrono::milliseconds> asked;
        // One gate for each wait, opened by the test.
        std::vector<std::unique_ptr<Gate>> gates;
        m_relay->setReconnectWait([&asked, &gates](std::chrono::milliseconds wait) -> QCoro::Task<> {
            asked.push_back(wait);
            const QPointer<Gate> gate = gates.emplace_back(std::make_unique<Gate>()).get();
            co_await qCoro(gate.data(), &Gate::opened);
        });

        m_relay->startListening();
        QTRY_COMPARE(asked.size(), std::size_t(1));
        m_relay->stopListening();
        m_relay->startListening();
        QTRY_COMPARE(asked.size(), std::size_t(2));
        QCOMPARE(unfinishedReplies(), 0);

        gates[0]->open();
        QCOMPARE(unfinishedReplies(), 0);
        gates[1]->open();
        QCOMPARE(unfinishedReplies(), 1);
        QTRY_COMPARE(asked.size(), std::size_t(3));
        m_relay->stopListening();
        gates[2]->open();
        QCOMPARE(unfinishedReplies(), 0);
        QCOMPARE(millisecondsOf(asked), QStringLiteral("1000 1000 2000"));
    }

private:
    // Requests of the relay still in flight.
    [[nodiscard]] int unfinishedReplies() const
    {
        const auto replies = m_network->findChildren<QNetworkReply *>();
        return int(std::count_if(
            replies.begin(), replies.end(), [](const QNetworkReply *reply) { return !reply->isFinished(); }));
    }

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<PushRelayClient> m_relay;
};

QTEST_GUILESS_MAIN(TestPushRelayClient)
#include "test_push_relay_client.moc"
