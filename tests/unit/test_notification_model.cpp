// The notification record, its one change (the status) and the unread-first order.

#include "records/notification_model.h"
#include "support/record_test_utils.h"

#include <QtTest>

#include <algorithm>

using namespace merdiva;
using merdiva::test::at;
using merdiva::test::dumped;
using merdiva::test::fixture;
using merdiva::test::json;
using merdiva::test::readError;

namespace {

// A record without an id gives -1 rather than being skipped, so the result has one entry for each
// record and positions still match.
QList<qint64> idsOf(const std::vector<NotificationModel> &notifications)
{
    QList<qint64> ids;
    for (const NotificationModel &notification : notifications)
        ids.push_back(notification.id.value_or(-1));
    return ids;
}

} // namespace

// The tests feed JSON text to the record and compare what it writes, which key a read error names,
// and how a list is ordered. The fields are optional: a missing key is accepted and written as
// null, while a value of the wrong kind is an error.
class TestNotificationModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readAndWritten_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");

        // The input has its keys in another order than the expected text and an additional key,
        // extra, which the record drops.
        QTest::newRow("full") << QByteArray(
            R"({"created_at":1701388800,"status":"unread","id":5,"title":"T","message":"<b>M</b>",)"
            R"("type":"single","extra":1})")
                              << QByteArray(
                                     R"({"id":5,"title":"T","message":"<b>M</b>","type":"single","status":"unread",)"
                                     R"("created_at":1701388800})");
        QTest::newRow("no type, no time")
            << QByteArray(R"({"id":5,"status":"read"})")
            << QByteArray(R"({"id":5,"title":null,"message":null,"type":null,"status":"read","created_at":null})");
    }

    void readAndWritten()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        // The expected text is parsed and dumped too, so spacing in the rows does not matter.
        QCOMPARE(dumped(NotificationModel::fromJson(json(input)).toJson()), dumped(json(written)));
    }

    void wrongKindFails_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("keyPath");

        QTest::newRow("id as text") << QByteArray(R"({"id":"5"})") << QStringLiteral("id");
        // A real number is refused rather than cut to 1.
        QTest::newRow("time as real") << QByteArray(R"({"created_at":1.5})") << QStringLiteral("created_at");
        QTest::newRow("time as date") << QByteArray(R"({"created_at":"2024-01-01"})") << QStringLiteral("created_at");
        QTest::newRow("status as bool") << QByteArray(R"({"status":true})") << QStringLiteral("status");
        QTest::newRow("message as object") << QByteArray(R"({"message":{}})") << QStringLiteral("message");
    }

    void wrongKindFails()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, keyPath);
        const Json value = json(input);
        const auto error = readError([&] { return NotificationModel::fromJson(value); });
        // Must come before the key path is read: the error is empty when fromJson accepts the
        // value.
        QVERIFY(error);
        QCOMPARE(QString::fromStdString(error->keyPath()), keyPath);
    }

    void copyWithChangesOnlyTheStatus()
    {
        const NotificationModel unread = NotificationModel::fromJson(
            json(R"({"id":5,"title":"T","message":"M","type":"single","status":"unread","created_at":1701388800})"));
        const NotificationModel read = unread.copyWith("read");
        QCOMPARE(read.status, std::optional<std::string>("read"));
        QCOMPARE(unread.status, std::optional<std::string>("unread"));
        // Comparing with a full copy, and not only the status, also catches a field that copyWith
        // loses.
        NotificationModel expected = unread;
        expected.status = "read";
        QCOMPARE(read, expected);
    }

    void unreadFirstOrder_data()
    {
        QTest::addColumn<QByteArray>("statuses");
        QTest::addColumn<QList<qint64>>("ids"); // ids are positions from 1

        // The unread entries 2 and 4 move to the front in their own order. The read entry 1 and
        // the one without a status, 3, follow in theirs, so a null status ranks with read.
        QTest::newRow("read, unread, null, unread")
            << QByteArray(R"(["read","unread",null,"unread"])") << QList<qint64> { 2, 4, 1, 3 };
        QTest::newRow("already in order") << QByteArray(R"(["unread","read","read"])") << QList<qint64> { 1, 2, 3 };
        // Only the exact text "unread" moves an entry: 3 comes first, and 1, 2 and 4 stay in order
        // although their statuses differ.
        QTest::newRow("unknown statuses keep their place")
            << QByteArray(R"(["seen","read","unread","other"])") << QList<qint64> { 3, 1, 2, 4 };
        QTest::newRow("empty") << QByteArray("[]") << QList<qint64> {};
    }

    void unreadFirstOrder()
    {
        QFETCH(QByteArray, statuses);
        QFETCH(QList<qint64>, ids);
        std::vector<NotificationModel> notifications;
        std::int64_t id = 0;
        // The id is raised before it is used, so the first record gets 1, as the expected
        // positions require.
        for (const Json &status : json(statuses)) {
            NotificationModel notification;
            notification.id = ++id;
            // A null status leaves the field empty. Asking a JSON null for a string would throw.
            if (!status.is_null())
                notification.status = status.get<std::string>();
            notifications.push_back(notification);
        }
        sortUnreadFirst(notifications);
        QCOMPARE(idsOf(notifications), ids);
        // Checks that the comparator agrees with the sort. It says nothing about entries of equal
        // rank; their order is covered by the comparison of ids above.
        QVERIFY(std::is_sorted(notifications.begin(), notifications.end(), unreadFirst));
    }

    void notificationsReply()
    {
        auto notifications = readList<NotificationModel>(
            at(fixture(QStringLiteral("notifications_reply.json")), "data.notifications"));
        sortUnreadFirst(notifications);
        QCOMPARE(idsOf(notifications), (QList<qint64> { 802, 804, 801, 803 }));
        // Index 1 is the record with id 804 after sorting, and index 2 is 801. The first shows
        // that a missing type stays empty in a real list, the second that Arabic text is kept.
        QCOMPARE(notifications[1].type, std::optional<std::string>());
        QCOMPARE(notifications[2].title, std::optional<std::string>("تم شراء الدورة"));
    }
};

QTEST_GUILESS_MAIN(TestNotificationModel)
#include "test_notification_model.moc"
