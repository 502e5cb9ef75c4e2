// The home's lists against the fake platform: nothing without a session,
// unread-first notifications, marking read on screen first and back on
// failure, and the seen reply's rules.

#include "core/services/hive_services.h"
#include "core/services/localization.h"
#include "core/utils/toast_utils.h"
#include "di/service_registry.h"
#include "features/home/d_home_controller.h"
#include "features/home/d_home_datasource.h"
#include "support/backend_fixture.h"
#include "support/fake_platform.h"
#include "support/qtest_std_string.h"
#include "support/run_task.h"

#include <QFile>
#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;

using Reply = FakePlatform::Reply;
using Ids = std::vector<std::int64_t>;

namespace {

// Reads a reply from the test data directory. A missing file ends the run through qFatal, so it
// cannot pass for an empty reply and show up later as a puzzling parse failure.
std::string fixture(const char *name)
{
    QFile file(QStringLiteral(MERDIVA_TEST_DATA_DIR "/%1").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll().toStdString();
}

// A notifications reply; statuses in order, ids 1, 2, ...; "-" is null.
std::string notificationsReply(const QStringList &statuses)
{
    QStringList items;
    for (int i = 0; i < statuses.size(); ++i) {
        // The null has to go in without quotes, otherwise the model would receive the text "null"
        // as a status.
        const QString status = statuses[i] == QLatin1String("-") ? QStringLiteral("null")
                                                                 : QLatin1Char('"') + statuses[i] + QLatin1Char('"');
        // The first arg() fills both places of %1, the second fills %2. For i = 0 and "unread"
        // this gives id 1, title "N1" and status "unread". The time is the same for every item, so
        // it gives no hint for sorting.
        items.append(
            QStringLiteral(R"({"id":%1,"title":"N%1","status":%2,"created_at":1700000000})").arg(i + 1).arg(status));
    }
    return QStringLiteral(R"({"success":true,"data":{"notifications":[%1]}})")
        .arg(items.join(QLatin1Char(',')))
        .toStdString();
}

// A notification without an id is listed as -1, so it shows up in a comparison instead of being
// skipped.
Ids idsOf(const NotificationListModel &model)
{
    Ids ids;
    for (const NotificationModel &notification : model.notifications())
        ids.push_back(notification.id.value_or(-1));
    return ids;
}

// Tells three cases apart: the status itself, "null" for a notification that has none, and
// "absent" when no row has the id. Going by id keeps the checks independent of the unread-first
// order.
std::string statusOf(const NotificationListModel &model, std::int64_t id)
{
    const auto row = model.rowOf(id);
    return row ? model.notifications()[std::size_t(*row)].status.value_or("null") : "absent";
}

} // namespace

// Most tests script their replies, store a token, then fetch the controller and run its tasks. The
// token matters because the fetches send nothing without one. Marking read changes the model first
// and asks the server second, so those tests record the values at each signal as well as the final
// state.
class TestDHomeController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_platform = std::make_unique<FakePlatform>();
        m_backend = std::make_unique<BackendFixture>(QString::fromStdString(m_platform->origin()));
    }

    void cleanup()
    {
        m_backend.reset();
        m_platform.reset();
        // The toast object is shared by the whole process. Deleting it makes the next instance()
        // start afresh, so that a message from one test does not reach the next, where some checks
        // expect an empty one.
        delete &ToastUtils::instance();
    }

    void withoutATokenNothingIsRequested()
    {
        auto &home = registry().find<DHomeController>();
        QSignalSpy loading(&home, &DHomeController::isLoadingChanged);
        runTask(home.fetchPurchasedCourses());
        runTask(home.fetchNotifications());
        home.loadPurchasedCoursesIfEmpty();
        // loadPurchasedCoursesIfEmpty() returns nothing to wait for, so queued events get a turn
        // before the check that no request went out.
        QCoreApplication::processEvents();
        QVERIFY(m_platform->requests().empty());
        QCOMPARE(home.purchasedCourses()->count(), 0);
        QCOMPARE(home.notifications()->count(), 0);
        // The loading flag must not flicker when there is nothing to load.
        QCOMPARE(loading.size(), 0);
        QVERIFY(!ToastUtils::instance().isVisible());
    }

    void withAStoredTokenTheStartFetchesBothInTurn()
    {
        // The long delay holds the purchases open, giving the test time to see that the
        // notifications have not been requested yet.
        m_platform->scriptApi("GET", "panel/webinars/purchases",
            Reply { .body = fixture("purchases_reply.json"), .delay = std::chrono::milliseconds(1500) });
        m_platform->scriptApi("GET", "panel/notifications", Reply { .body = fixture("notifications_reply.json") });
        // Must be stored before the controller is constructed, because it is the constructor that
        // starts loading when it finds a token.
        m_backend->hive().setToken(QStringLiteral("3|home"));
        // Constructs the controller here and registers it, so that the moment of its start is
        // known and isLoading() can be checked right after it.
        auto &home
            = registry().put(std::make_unique<DHomeController>(m_backend->hive(), registry().find<DHomeDatasource>()));
        QVERIFY(home.isLoading());
        // The notifications wait for the purchases' answer.
        QTRY_COMPARE(m_platform->apiRequests("GET", "panel/webinars/purchases").size(), size_t(1));
        // Long enough for a parallel request to show up, yet well within the 1500 ms the purchases
        // are held back.
        QTest::qWait(200);
        QVERIFY(home.isLoading());
        QVERIFY(m_platform->apiRequests("GET", "panel/notifications").empty());
        // The notifications come last, so once they are in, the purchases are in too and loading
        // is over.
        QTRY_COMPARE(home.notifications()->count(), 4);
        QVERIFY(!home.isLoading());
        QCOMPARE(home.purchasedCourses()->count(), 2);
        QCOMPARE(home.purchasedCourses()->purchases()[0].id, std::optional<std::int64_t>(5501));
        const auto sent = m_platform->requests();
        // Two requests in all: the start fetches each list once, purchases first.
        QCOMPARE(sent.size(), size_t(2));
        QCOMPARE(sent[0].path, std::string("/api/development/panel/webinars/purchases"));
        QCOMPARE(sent[1].path, std::string("/api/development/panel/notifications"));
    }

    void notificationsComeUnreadFirst_data()
    {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<Ids>("unreadFirst");
        QTest::addColumn<Ids>("rest");
        QTest::newRow("read, unread, read") << QStringList { "read", "unread", "read" } << Ids { 2 } << Ids { 1, 3 };
        // A null status is not unread, so id 3 belongs to the rest along with the read id 1.
        QTest::newRow("read, unread, null, unread")
            << QStringList { "read", "unread", "-", "unread" } << Ids { 2, 4 } << Ids { 1, 3 };
    }

    void notificationsComeUnreadFirst()
    {
        QFETCH(QStringList, statuses);
        QFETCH(Ids, unreadFirst);
        QFETCH(Ids, rest);
        m_platform->scriptApi("GET", "panel/notifications", Reply { .body = notificationsReply(statuses) });
        m_backend->hive().setToken(QStringLiteral("3|home"));
        auto &home = registry().find<DHomeController>();
        runTask(home.fetchNotifications());
        const Ids shown = idsOf(*home.notifications());
        // The unread ones must lead and keep the order of the reply: for the second data row the
        // list has to begin with 2, 4.
        QCOMPARE(Ids(shown.begin(), shown.begin() + qsizetype(unreadFirst.size())), unreadFirst);
        Ids others(shown.begin() + qsizetype(unreadFirst.size()), shown.end());
        // The order of the remaining ones is left open, so they are sorted before comparing. Both
        // 2, 4, 1, 3 and 2, 4, 3, 1 pass.
        std::sort(others.begin(), others.end());
        QCOMPARE(others, rest);
    }

    void failedFetchesKeepTheLists()
    {
        // The replies are given out in turn: the first fetch fills the list, the second one fails.
        m_platform->scriptApi("GET", "panel/notifications",
            { Reply { .body = notificationsReply({ "unread" }) },
                Reply { .status = 500, .body = R"({"message":"Down"})" } });
        // The second reply fails in another way: it arrives without an error status, but the id is
        // text where a number is expected, so reading it fails.
        m_platform->scriptApi("GET", "panel/webinars/purchases",
            { Reply { .body = fixture("purchases_reply.json") },
                Reply { .body = R"({"data":{"purchases":[{"id":"x"}]}})" } });
        m_backend->hive().setToken(QStringLiteral("3|home"));
        auto &home = registry().find<DHomeController>();
        runTask(home.fetchNotifications());
        runTask(home.fetchPurchasedCourses());

        // From here on both endpoints give their second, failing reply, while both lists are
        // already filled.
        runTask(home.fetchNotifications());
        QCOMPARE(ToastUtils::instance().message(), QStringLiteral("Down"));
        runTask(home.fetchPurchasedCourses());
        // The toast may still read "Down" at this point. The check waits until the parse failure,
        // which names the field, takes its place.
        QTRY_VERIFY(ToastUtils::instance().message().contains(QLatin1String("id")));
        QCOMPARE(idsOf(*home.notifications()), Ids { 1 });
        QCOMPARE(home.purchasedCourses()->count(), 2);
        QVERIFY(!home.isLoading());
    }

    void markingReadWithoutConfirmationTurnsItBack_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << false << QByteArray(R"({"success":true})") << true;
        // The scripted body would confirm the reading, so the lost connection alone accounts for
        // the failure.
        QTest::newRow("offline") << true << QByteArray(R"({"success":true})") << false;
        QTest::newRow("success false") << false << QByteArray(R"({"success":false})") << false;
        // Only the JSON value true confirms. Text that reads "true" counts as a refusal, just like
        // a missing field.
        QTest::newRow("success as text") << false << QByteArray(R"({"success":"true"})") << false;
        QTest::newRow("no success") << false << QByteArray(R"({"message":"ok"})") << false;
        QTest::newRow("not JSON") << false << QByteArray("<html>ok</html>") << false;
    }

    void markingReadWithoutConfirmationTurnsItBack()
    {
        QFETCH(bool, offline);
        QFETCH(QByteArray, body);
        QFETCH(bool, confirmed);
        m_platform->scriptApi("GET", "panel/notifications", Reply { .body = notificationsReply({ "read", "unread" }) });
        m_platform->scriptApi("POST", "panel/notifications/2/seen", Reply { .body = body.toStdString() });
        m_backend->hive().setToken(QStringLiteral("3|home"));
        auto &home = registry().find<DHomeController>();
        runTask(home.fetchNotifications());
        // Cut off only now, because the list has to be loaded over a working connection first.
        if (offline)
            m_backend->connectivity().links = { ConnectivityResult::None };

        QSignalSpy changed(home.notifications(), &QAbstractItemModel::dataChanged);
        QVector<std::string> seen;
        // Notes the status at the moment of each change. The final state alone could not show that
        // the row was already read before the answer. A confirmed run records "read"; a refused
        // one records "read", then "unread".
        connect(home.notifications(), &QAbstractItemModel::dataChanged, this,
            [&] { seen.append(statusOf(*home.notifications(), 2)); });
        runTask(home.readNotification(2));

        // value(0) gives an empty string if no change was signalled, so the comparison fails in
        // the ordinary way instead of reading outside the list.
        QCOMPARE(seen.value(0), std::string("read")); // on screen before the server answers
        QCOMPARE(statusOf(*home.notifications(), 2), std::string(confirmed ? "read" : "unread"));
        // One change for marking it read, and a second one when it is turned back.
        QCOMPARE(changed.size(), confirmed ? 1 : 2);
        QCOMPARE(ToastUtils::instance().message(),
            confirmed ? QString() : QStringLiteral("Failed to mark notification as read"));
        // Offline, the attempt ends before anything reaches the platform, though the row still
        // changes and changes back.
        QCOMPARE(m_platform->apiRequests("POST", "panel/notifications/2/seen").size(), size_t(offline ? 0 : 1));
    }

    // The tab's unread count: "unread" statuses only, in the language's
    // digits, capped.
    void unreadBadgeCountsTheUnread_data()
    {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("badge");
        // Null and "seen" do not count as unread. With a count of 0 the badge is empty rather than
        // "0".
        QTest::newRow("none unread") << QStringList { "read", "-", "seen" } << "en" << 0 << "";
        QTest::newRow("two of four") << QStringList { "unread", "read", "-", "unread" } << "en" << 2 << "2";
        QTest::newRow("Arabic digits") << QStringList { "unread", "unread", "unread" } << "ar" << 3 << "٣";
        QTest::newRow("empty list") << QStringList {} << "en" << 0 << "";
        QStringList many(120, QStringLiteral("unread"));
        // The cap applies to the badge text alone: unreadCount() still reports 120.
        QTest::newRow("past 99") << many << "en" << 120 << "99+";
        QTest::newRow("past 99, Arabic") << many << "ar" << 120 << "٩٩+";
    }

    void unreadBadgeCountsTheUnread()
    {
        QFETCH(QStringList, statuses);
        QFETCH(QString, locale);
        QFETCH(int, unread);
        QFETCH(QString, badge);
        m_backend->localization().setLocale(locale);
        m_platform->scriptApi("GET", "panel/notifications", Reply { .body = notificationsReply(statuses) });
        m_backend->hive().setToken(QStringLiteral("3|home"));
        auto &home = registry().find<DHomeController>();
        runTask(home.fetchNotifications());
        QCOMPARE(home.notifications()->unreadCount(), unread);
        QCOMPARE(home.notifications()->unreadBadge(), badge);
    }

    // Reading one lowers the count at once, and a refusal raises it again;
    // the language switch shows the badge and the times anew.
    void unreadBadgeFollowsReadingAndTheLanguage()
    {
        m_platform->scriptApi(
            "GET", "panel/notifications", Reply { .body = notificationsReply({ "unread", "unread" }) });
        m_platform->scriptApi("POST", "panel/notifications/1/seen", Reply { .body = R"({"success":false})" });
        m_backend->hive().setToken(QStringLiteral("3|home"));
        auto &home = registry().find<DHomeController>();
        runTask(home.fetchNotifications());
        NotificationListModel &model = *home.notifications();
        // Attached after the fetch, so the loading of the list is not among the signals counted
        // below.
        QSignalSpy badge(&model, &NotificationListModel::unreadCountChanged);
        QVector<int> seen;
        connect(&model, &NotificationListModel::unreadCountChanged, this, [&] { seen.append(model.unreadCount()); });
        runTask(home.readNotification(1));
        // Two unread drop to 1 as soon as one is marked, then return to 2 when the server refuses.
        QCOMPARE(seen, (QVector<int> { 1, 2 }));

        QSignalSpy times(&model, &QAbstractItemModel::dataChanged);
        // The count stays at 2, but the badge is written in the language's digits, so the signal
        // has to fire again for the text to be refreshed.
        m_backend->localization().setLocale(QStringLiteral("en"));
        QCOMPARE(model.unreadBadge(), QStringLiteral("2"));
        // The drop, the return and the language switch.
        QCOMPARE(badge.size(), 3);
        // One signal covers all the rows; with two notifications, signalling row by row would give
        // 2.
        QCOMPARE(times.size(), 1);
        // The created_at of 1700000000 falls in the middle of November 2023, so the month is the
        // same in every time zone.
        QVERIFY(
            model.data(model.index(0), NotificationListModel::TimeRole).toString().contains(QLatin1String("Nov 2023")));
    }

    // Ids are 64-bit on the platform: one past 32 bits is marked like any other.
    void aNotificationIdBeyond32BitsIsMarkedRead()
    {
        m_platform->scriptApi("GET", "panel/notifications",
            Reply { .body = R"({"data":{"notifications":[{"id":5000000001,"status":"unread"}]}})" });
        // The whole id has to appear in the path. Cut to 32 bits, 5000000001 would become
        // 705032705 and the request would miss this script.
        m_platform->scriptApi("POST", "panel/notifications/5000000001/seen", Reply { .body = R"({"success":true})" });
        m_backend->hive().setToken(QStringLiteral("3|home"));
        auto &home = registry().find<DHomeController>();
        runTask(home.fetchNotifications());
        runTask(home.readNotification(5000000001));
        QCOMPARE(m_platform->apiRequests("POST", "panel/notifications/5000000001/seen").size(), size_t(1));
        QCOMPARE(statusOf(*home.notifications(), 5000000001), std::string("read"));
        QCOMPARE(ToastUtils::instance().message(), QString());
    }

    void unknownIdSendsNothing()
    {
        auto &home = registry().find<DHomeController>();
        // No list has been fetched, so no id is known. The lookup fails before any request is
        // made, and the toast is the sole result.
        runTask(home.readNotification(77));
        QCOMPARE(ToastUtils::instance().message(), QStringLiteral("Notification not found"));
        QVERIFY(m_platform->requests().empty());
    }

    void writeBackFindsTheNotificationByIdInAReplacedList()
    {
        // The second reply moves things around: id 1 goes from the first row to the last, and a
        // new id 9 takes its place. A row number remembered from before the refresh would now
        // point at 9.
        m_platform->scriptApi("GET", "panel/notifications",
            { Reply { .body = notificationsReply({ "unread", "unread" }) },
                // The same notifications, and one more ahead of them.
                Reply { .body = R"({"data":{"notifications":[{"id":9,"status":"unread"},{"id":2,"status":"unread"},)"
                                R"({"id":1,"status":"read"}]}})" } });
        // The server refuses, late enough for the list to be replaced first.
        m_platform->scriptApi("POST", "panel/notifications/1/seen",
            Reply { .body = R"({"success":false})", .delay = std::chrono::milliseconds(1500) });
        m_backend->hive().setToken(QStringLiteral("3|home"));
        auto &home = registry().find<DHomeController>();
        runTask(home.fetchNotifications());

        bool done = false;
        // Starts the marking without waiting for it, so the refresh below can run while the
        // server's answer is still held back.
        QCoro::connect(home.readNotification(1), this, [&done] { done = true; });
        runTask(home.fetchNotifications());
        // Proves the intended overlap: the list has been replaced while the marking is still open.
        // Without this the test could pass without meeting the case at all.
        QVERIFY(!done);
        QTRY_VERIFY(done);

        // Turning id 1 back changes its status in place; the order of the new list stays.
        QCOMPARE(idsOf(*home.notifications()), (Ids { 9, 2, 1 }));
        QCOMPARE(statusOf(*home.notifications(), 9), std::string("unread"));
        QCOMPARE(statusOf(*home.notifications(), 2), std::string("unread"));
        // The telling check. The new list brought id 1 as "read", so "unread" can only come from
        // the write-back finding it by id. Written to the old first row, it would have hit 9,
        // which was unread anyway, and left 1 as read.
        QCOMPARE(statusOf(*home.notifications(), 1), std::string("unread"));
    }

private:
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<BackendFixture> m_backend;
};

QTEST_GUILESS_MAIN(TestDHomeController)
#include "test_d_home_controller.moc"
