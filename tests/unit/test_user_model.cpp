// The user record and its group: what is read, what is written back, what fails.

#include "records/user_model.h"
#include "support/record_test_utils.h"

#include <QtTest>

using namespace merdiva;
using merdiva::test::at;
using merdiva::test::dumped;
using merdiva::test::fixture;
using merdiva::test::json;
using merdiva::test::readError;

// Pins down the JSON form of the user record in both directions. Rows of input are read with
// fromJson(), written with toJson() and compared with the expected text, then read once more to
// show that the written form is stable. A recorded profile reply checks the typed fields, and the
// failure rows check that a value of the wrong kind is reported with the path of its key. Some
// fields turn numbers and booleans into text while others refuse them, and the rows show which do
// what.
class TestUserModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesWhatItRead_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");

        // Missing fields are written as null, but a missing group leaves out its key altogether.
        QTest::newRow("empty object: thirteen nulls, no group")
            << QByteArray("{}")
            << QByteArray(R"({"id":null,"full_name":null,"role_name":null,"bio":null,"offline":null,)"
                          R"("offline_message":null,"verified":null,"rate":null,"avatar":null,"meeting_status":null,)"
                          R"("email":null,"mobile":null,"address":null})");
        // These three fields are kept as text whatever scalar arrives: 1 becomes "1", false
        // becomes "false" and 3 becomes "3".
        QTest::newRow("converted fields become text")
            << QByteArray(R"({"offline":1,"verified":false,"rate":3})")
            << QByteArray(R"({"id":null,"full_name":null,"role_name":null,"bio":null,"offline":"1",)"
                          R"("offline_message":null,"verified":"false","rate":"3","avatar":null,"meeting_status":null,)"
                          R"("email":null,"mobile":null,"address":null})");
        // The text keeps the kind of number: 3.0 gives "3.0", where the integer 3 above gives "3".
        // A value that is already text, such as "yes", stays as it is.
        QTest::newRow("real rate keeps its point")
            << QByteArray(R"({"rate":3.0,"verified":"yes"})")
            << QByteArray(R"({"id":null,"full_name":null,"role_name":null,"bio":null,"offline":null,)"
                          R"("offline_message":null,"verified":"yes","rate":"3.0","avatar":null,"meeting_status":null,)"
                          R"("email":null,"mobile":null,"address":null})");
        // A null group reads the same as an absent one, so the key is not written back, unlike the
        // plain fields.
        QTest::newRow("null group is dropped")
            << QByteArray(R"({"user_group":null,"id":5})")
            << QByteArray(R"({"id":5,"full_name":null,"role_name":null,"bio":null,"offline":null,)"
                          R"("offline_message":null,"verified":null,"rate":null,"avatar":null,"meeting_status":null,)"
                          R"("email":null,"mobile":null,"address":null})");
        // Once a group is present its missing members are written as null, just as the user's own
        // fields are.
        QTest::newRow("partial group writes all five keys")
            << QByteArray(R"({"user_group":{"id":4,"name":"Students","commission":null}})")
            << QByteArray(R"({"id":null,"full_name":null,"role_name":null,"bio":null,"offline":null,)"
                          R"("offline_message":null,"verified":null,"rate":null,"avatar":null,"meeting_status":null,)"
                          R"("email":null,"mobile":null,)"
                          R"("user_group":{"id":4,"name":"Students","status":null,"commission":null,"discount":null},)"
                          R"("address":null})");
    }

    void writesWhatItRead()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        const UserModel user = UserModel::fromJson(json(input));
        // Both sides go through the same dump, so spacing in the expected text does not matter.
        QCOMPARE(dumped(user.toJson()), dumped(json(written)));
        // What was written reads back to the same record.
        QCOMPARE(UserModel::fromJson(user.toJson()), user);
    }

    void profileReply()
    {
        const UserModel user = UserModel::fromJson(at(fixture(QStringLiteral("profile_reply.json")), "data.user"));
        QCOMPARE(user.id, std::optional<std::int64_t>(1043));
        QCOMPARE(user.full_name, std::optional<std::string>("سارة أحمد"));
        QCOMPARE(user.mobile, std::optional<std::string>("501234567"));
        // offline, verified and rate are compared as text, since the record holds them in that
        // form whatever kind the reply used.
        QCOMPARE(user.offline, std::optional<std::string>("0"));
        QCOMPARE(user.verified, std::optional<std::string>("true"));
        QCOMPARE(user.rate, std::optional<std::string>("4.0"));
        QVERIFY(!user.bio);
        // QVERIFY leaves the function on failure, so the group is not dereferenced below when it
        // is empty.
        QVERIFY(user.user_group);
        QCOMPARE(user.user_group->discount, std::optional<std::int64_t>(10));
        QVERIFY(!user.user_group->commission);
    }

    void wrongKindFails_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("keyPath");

        // The id takes integers only: neither the text "5" nor the real 5.0 is converted.
        QTest::newRow("id as digits") << QByteArray(R"({"id":"5"})") << QStringLiteral("id");
        QTest::newRow("id as real") << QByteArray(R"({"id":5.0})") << QStringLiteral("id");
        QTest::newRow("name as number") << QByteArray(R"({"full_name":5})") << QStringLiteral("full_name");
        // Unlike rate, the mobile is not turned into text when it arrives as a number.
        QTest::newRow("mobile as number") << QByteArray(R"({"mobile":501234567})") << QStringLiteral("mobile");
        QTest::newRow("group as list") << QByteArray(R"({"user_group":[]})") << QStringLiteral("user_group");
        // A failure inside the group names the whole path, parent first, joined by a dot.
        QTest::newRow("real commission") << QByteArray(R"({"user_group":{"commission":2.5}})")
                                         << QStringLiteral("user_group.commission");
        // The failure is at the root, where there is no key to name, so the path is empty.
        QTest::newRow("not an object") << QByteArray("\"user\"") << QString();
    }

    void wrongKindFails()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, keyPath);
        // Parsed outside the lambda, so that only an error raised by fromJson() is captured.
        const Json value = json(input);
        const auto error = readError([&] { return UserModel::fromJson(value); });
        // Checked first because the next line dereferences it; a read that wrongly succeeds stops
        // here.
        QVERIFY(error);
        QCOMPARE(QString::fromStdString(error->keyPath()), keyPath);
    }
};

QTEST_GUILESS_MAIN(TestUserModel)
#include "test_user_model.moc"
