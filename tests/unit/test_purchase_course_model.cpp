// The purchase record: its own "int from text" rule and its two courses.

#include "records/purchase_course_model.h"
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

// The 30 keys `toJson` writes when a course is present, in writing order. They are compared as a
// list, so a moved key fails as much as a lost one. `expired_at` is absent because it is read but
// not written.
const QStringList purchaseKeys { "id", "seller_id", "buyer_id", "order_id", "webinar_id", "bundle_id", "meeting_id",
    "meeting_time_id", "subscribe_id", "ticket_id", "promotion_id", "product_order_id", "registration_package_id",
    "installment_payment_id", "gift_id", "payment_method", "type", "amount", "tax", "commission", "discount",
    "total_amount", "product_delivery_fee", "manual_added", "access_to_purchased_item", "created_at", "refund_at",
    "expired", "webinar", "bundle" };

// Keeps the order in which `items()` yields the members, which lets the tests check order as well
// as presence.
QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (const auto &member : object.items())
        keys.push_back(QString::fromStdString(member.key()));
    return keys;
}

} // namespace

// Each test reads JSON into the record and looks at the fields, at what `toJson` writes back, or
// at the key path of the error. The delivery fee is lenient and turns bad input into null, while
// the other fields tested with a wrong kind raise an error. Rows hold raw JSON text, so "15" and
// 15 stay distinct inputs.
class TestPurchaseCourseModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deliveryFee_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");

        QTest::newRow("text") << QByteArray(R"({"product_delivery_fee":"15"})") << QByteArray("15");
        QTest::newRow("integer") << QByteArray(R"({"product_delivery_fee":15})") << QByteArray("15");
        // An absent or null fee reads as 0, while one that is present but not a whole number (2.5,
        // "abc", true) becomes null without an error.
        QTest::newRow("absent") << QByteArray("{}") << QByteArray("0");
        QTest::newRow("null") << QByteArray(R"({"product_delivery_fee":null})") << QByteArray("0");
        QTest::newRow("real") << QByteArray(R"({"product_delivery_fee":2.5})") << QByteArray("null");
        QTest::newRow("letters") << QByteArray(R"({"product_delivery_fee":"abc"})") << QByteArray("null");
        QTest::newRow("boolean") << QByteArray(R"({"product_delivery_fee":true})") << QByteArray("null");
    }

    void deliveryFee()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        const Json out = PurchaseCourseModel::fromJson(json(input)).toJson();
        // The expected text is parsed and dumped again, so both sides are compared in the same
        // form.
        QCOMPARE(dumped(out.at("product_delivery_fee")), dumped(json(written)));
    }

    void wrongKindFails_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("keyPath");

        // Amounts are text: the number 149 is refused here, while "149.00" is accepted in
        // `acceptedValuesAreKept`.
        QTest::newRow("amount as number") << QByteArray(R"({"amount":149})") << QStringLiteral("amount");
        QTest::newRow("total as number") << QByteArray(R"({"total_amount":149.0})") << QStringLiteral("total_amount");
        QTest::newRow("expired_at as date")
            << QByteArray(R"({"expired_at":"2024-11-30"})") << QStringLiteral("expired_at");
        // A 0 is not taken as false.
        QTest::newRow("expired as number") << QByteArray(R"({"expired":0})") << QStringLiteral("expired");
        QTest::newRow("id as text") << QByteArray(R"({"id":"5501"})") << QStringLiteral("id");
        // An error inside a nested record carries the outer key too: `price` within `webinar` is
        // reported as `webinar.price`.
        QTest::newRow("bad course") << QByteArray(R"({"webinar":{"price":"99"}})") << QStringLiteral("webinar.price");
        QTest::newRow("bad bundle") << QByteArray(R"({"bundle":{"id":"31"}})") << QStringLiteral("bundle.id");
        QTest::newRow("course as list") << QByteArray(R"({"webinar":[]})") << QStringLiteral("webinar");
    }

    void wrongKindFails()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, keyPath);
        const Json value = json(input);
        const auto error = readError([&] { return PurchaseCourseModel::fromJson(value); });
        // A failed QVERIFY returns from the test, so `error` is not dereferenced when nothing was
        // raised.
        QVERIFY(error);
        QCOMPARE(QString::fromStdString(error->keyPath()), keyPath);
    }

    void acceptedValuesAreKept()
    {
        const PurchaseCourseModel purchase
            = PurchaseCourseModel::fromJson(json(R"({"amount":"149.00","expired_at":1732924800})"));
        QCOMPARE(purchase.amount, std::optional<std::string>("149.00"));
        // The timestamp passes the kind check on reading, yet a written record does not carry it.
        QVERIFY(!purchase.toJson().contains("expired_at"));
    }

    void onlyACourse()
    {
        const PurchaseCourseModel purchase = PurchaseCourseModel::fromJson(json(R"({"webinar":{"id":2011}})"));
        QVERIFY(purchase.webinar);
        // The 0 is filled in while reading, which is why this key is the one exception to the
        // nulls checked below.
        QCOMPARE(purchase.product_delivery_fee, std::optional<std::int64_t>(0));

        const Json out = purchase.toJson();
        QCOMPARE(keysOf(out), purchaseKeys);
        for (const auto &member : out.items()) {
            if (member.key() == "webinar")
                QCOMPARE(dumped(member.value()), dumped(purchase.webinar->toJson()));
            else if (member.key() == "product_delivery_fee")
                QCOMPARE(dumped(member.value()), QStringLiteral("0"));
            else
                QVERIFY2(member.value().is_null(), member.key().c_str());
        }
    }

    void emptyObjectAndDefault()
    {
        const Json read = PurchaseCourseModel::fromJson(Json::object()).toJson();
        // The two courses differ when missing: `webinar` loses its key, `bundle` stays as null.
        QVERIFY(!read.contains("webinar"));
        QVERIFY(read.at("bundle").is_null());
        QCOMPARE(dumped(read.at("product_delivery_fee")), QStringLiteral("0"));

        // Built in code, every field starts with no value.
        const Json built = PurchaseCourseModel().toJson();
        QStringList withoutCourse = purchaseKeys;
        withoutCourse.removeAll(QStringLiteral("webinar"));
        QCOMPARE(keysOf(built), withoutCourse);
        // The fee is null here too, because its 0 comes from `fromJson` and not from the type's
        // own default.
        for (const auto &member : built.items())
            QVERIFY2(member.value().is_null(), member.key().c_str());
    }

    void purchasesReply()
    {
        const auto purchases
            = readList<PurchaseCourseModel>(at(fixture(QStringLiteral("purchases_reply.json")), "data.purchases"));
        // Checked before the indexing below, which needs both entries.
        QCOMPARE(purchases.size(), std::size_t(2));
        QCOMPARE(purchases[0].webinar->title, std::optional<std::string>("الرياضيات للصف الثاني عشر"));
        QCOMPARE(purchases[0].webinar->rate, std::string("4.50"));
        QCOMPARE(purchases[0].product_delivery_fee, std::optional<std::int64_t>(15));
        QVERIFY(!purchases[0].bundle);
        QVERIFY(!purchases[1].webinar);
        QCOMPARE(purchases[1].bundle->price, std::optional<std::int64_t>(399));
        QCOMPARE(purchases[1].total_amount, std::optional<std::string>("349.00"));
        // The two purchases cover both shapes, course without bundle and bundle without course.
        // The fee must have a value for this to hold: a null one would come back as 0.
        for (const PurchaseCourseModel &purchase : purchases)
            QCOMPARE(PurchaseCourseModel::fromJson(purchase.toJson()), purchase);
    }
};

QTEST_GUILESS_MAIN(TestPurchaseCourseModel)
#include "test_purchase_course_model.moc"
