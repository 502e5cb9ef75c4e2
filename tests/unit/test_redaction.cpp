// The one redaction function that every log path uses.

#include "core/utils/redaction.h"

#include <QtTest>

using namespace merdiva;

class TestRedaction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void masksCredentials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("secrets");
        QTest::addColumn<QStringList>("kept");

        QTest::newRow("sign-in body") << QString::fromUtf8(
            "{\"mobile\":\"501234567\",\"password\":\"hunter22\",\"country_code\":\"971\"}")
                                      << QStringList { QStringLiteral("hunter22") }
                                      << QStringList { QStringLiteral("501234567"), QStringLiteral("country_code"),
                                             QStringLiteral("971") };
        QTest::newRow("nested reply token")
            << QString::fromUtf8("{\"success\":true,\"data\":{\"token\":\"12|abcSECRET\",\"user\":{\"id\":5}}}")
            << QStringList { QStringLiteral("abcSECRET") } << QStringList { QStringLiteral("\"id\":5") };
        QTest::newRow("reset with confirmation and code") << QString::fromUtf8(
            "{\"code\":\"48213\",\"password\":\"newpass1 \",\"password_confirmation\":\"newpass1 \",\"mobile\":\"5\"}")
                                                          << QStringList { QStringLiteral("48213"),
                                                                 QStringLiteral("newpass1") }
                                                          << QStringList { QStringLiteral("mobile") };
        QTest::newRow("headers inside a log line")
            << QString::fromUtf8("Headers: {\"Authorization\":\"Bearer "
                                 "9|tok\",\"x-api-key\":\"abcdefghijklmnopqr\",\"locale\":\"ar\"} Body: []")
            << QStringList { QStringLiteral("9|tok"), QStringLiteral("abcdefghijklmnopqr") }
            << QStringList { QStringLiteral("\"locale\":\"ar\""), QStringLiteral("Body: []") };
        QTest::newRow("escaped JSON inside a string")
            << QString::fromUtf8("reply \"{\\\"token\\\":\\\"escSECRET\\\"}\"")
            << QStringList { QStringLiteral("escSECRET") } << QStringList { QStringLiteral("reply") };
        QTest::newRow("form pairs") << QStringLiteral("token=formSECRET&page=2")
                                    << QStringList { QStringLiteral("formSECRET") }
                                    << QStringList { QStringLiteral("page=2") };
        QTest::newRow("bare bearer") << QStringLiteral("sent Bearer 77|bareSECRET to the server")
                                     << QStringList { QStringLiteral("bareSECRET") }
                                     << QStringList { QStringLiteral("to the server") };
        QTest::newRow("one-time and pin codes")
            << QString::fromUtf8("{\"otp_code\":\"111111\",\"verification_code\":\"222222\","
                                 "\"reset_code\":\"333333\",\"pin\":\"4444\",\"mobile\":\"5012\"}")
            << QStringList { QStringLiteral("111111"), QStringLiteral("222222"), QStringLiteral("333333"),
                   QStringLiteral("4444") }
            << QStringList { QStringLiteral("5012") };
        QTest::newRow("secrets, keys, sessions, cookies")
            << QString::fromUtf8("{\"secret\":\"s3cr3tX\",\"api-key\":\"AK123X\",\"session_id\":\"SID9X\","
                                 "\"set-cookie\":\"c=COOKIE1X\",\"id\":17}")
            << QStringList { QStringLiteral("s3cr3tX"), QStringLiteral("AK123X"), QStringLiteral("SID9X"),
                   QStringLiteral("COOKIE1X") }
            << QStringList { QStringLiteral("\"id\":17") };
        QTest::newRow("short password names")
            << QString::fromUtf8("{\"pass\":\"pw111X\",\"pwd\":\"pw222X\",\"name\":\"Ali\"}")
            << QStringList { QStringLiteral("pw111X"), QStringLiteral("pw222X") }
            << QStringList { QStringLiteral("Ali") };
        QTest::newRow("form fields with brackets")
            << QStringLiteral("user[password]=formPW1&user%5Bpin%5D=formPIN2&user[name]=ali")
            << QStringList { QStringLiteral("formPW1"), QStringLiteral("formPIN2") }
            << QStringList { QStringLiteral("user[name]=ali") };
        QTest::newRow("header lines") << QStringLiteral(
            "X-Api-Key: HDRKEY1\nx-auth-token: HDRTOK2\nAuthorization: Basic YWxpOnB3X\n"
            "Set-Cookie: sid=HDRCOOKIE3\nAccept: application/json")
                                      << QStringList { QStringLiteral("HDRKEY1"), QStringLiteral("HDRTOK2"),
                                             QStringLiteral("YWxpOnB3X"), QStringLiteral("HDRCOOKIE3") }
                                      << QStringList { QStringLiteral("Accept: application/json") };
        QTest::newRow("list and object under secret names")
            << QString::fromUtf8("{\"tokens\":[\"LIST1X\",\"LIST2X\"],\"secret\":{\"inner\":\"OBJ1X\"},\"id\":7}")
            << QStringList { QStringLiteral("LIST1X"), QStringLiteral("LIST2X"), QStringLiteral("OBJ1X") }
            << QStringList { QStringLiteral("\"id\":7") };
        QTest::newRow("list and object under secret names inside a message")
            << QString::fromUtf8("reply {\"codes\":[\"LIST3X\",[\"LIST4X\"]],\"password\":{\"a\":{\"b\":\"OBJ2X\"}},"
                                 "\"page\":2 end")
            << QStringList { QStringLiteral("LIST3X"), QStringLiteral("LIST4X"), QStringLiteral("OBJ2X") }
            << QStringList { QStringLiteral("\"page\":2 end") };
        QTest::newRow("JSON inside a JSON string")
            << QString::fromUtf8("{\"payload\":\"{\\\"otp_code\\\":\\\"NESTED1X\\\"}\",\"id\":3}")
            << QStringList { QStringLiteral("NESTED1X") } << QStringList { QStringLiteral("\"id\":3") };
        QTest::newRow("CloudFront signed lesson address")
            << QStringLiteral("Opening https://cdn.example/lessons/7/index.m3u8?Expires=1767225600"
                              "&Signature=CFSIG~1X-abc_&Key-Pair-Id=K2JCJMDEHXQW5F&Policy=eyJTdGF0ZW1lbnQiOlt7X")
            << QStringList { QStringLiteral("1767225600"), QStringLiteral("CFSIG"), QStringLiteral("K2JCJMDEHXQW5F"),
                   QStringLiteral("eyJTdGF0ZW1lbnQiOlt7X") }
            << QStringList { QStringLiteral("Opening https://cdn.example/lessons/7/index.m3u8?Expires=") };
        QTest::newRow("S3 presigned address")
            << QStringLiteral("https://bucket.s3.amazonaws.com/pdf/1.pdf?X-Amz-Algorithm=AWS4-HMAC-SHA256"
                              "&X-Amz-Credential=AKIAEXAMPLEX%2F20260101%2Fus-east-1%2Fs3%2Faws4_request"
                              "&X-Amz-Date=20260101T000000Z&X-Amz-Expires=900&X-Amz-SignedHeaders=host"
                              "&X-Amz-Security-Token=FQoGZXIvEXAMPLEX"
                              "&X-Amz-Signature=5d672d79c15b13162d9279b0855cfba6789a8edb4c82c400e06b5924a6f2b5d7")
            << QStringList { QStringLiteral("AKIAEXAMPLEX"), QStringLiteral("FQoGZXIvEXAMPLEX"),
                   QStringLiteral("5d672d79c15b13162d9279b0855cfba6789a8edb4c82c400e06b5924a6f2b5d7") }
            << QStringList { QStringLiteral("https://bucket.s3.amazonaws.com/pdf/1.pdf?X-Amz-Algorithm=") };
        QTest::newRow("short signature name, and names that only contain it")
            << QStringLiteral("stream?sig=SHORTSIG1X&design=flat&signal=strong")
            << QStringList { QStringLiteral("SHORTSIG1X") }
            << QStringList { QStringLiteral("design=flat"), QStringLiteral("signal=strong") };
        QTest::newRow("signed address and signature inside a reply")
            << QString::fromUtf8("{\"data\":{\"video_url\":\"https://cdn.example/v.m3u8?Expires=1767229999&"
                                 "Signature=JSONSIG1X&Key-Pair-Id=JSONKP1X\",\"signature\":\"MEMBERSIG2X\","
                                 "\"sig\":\"MEMBERSIG3X\",\"design\":\"flat\"}}")
            << QStringList { QStringLiteral("1767229999"), QStringLiteral("JSONSIG1X"), QStringLiteral("JSONKP1X"),
                   QStringLiteral("MEMBERSIG2X"), QStringLiteral("MEMBERSIG3X") }
            << QStringList { QStringLiteral("https://cdn.example/v.m3u8?"), QStringLiteral("\"design\":\"flat\"") };
        QTest::newRow("no session is not a secret")
            << QString::fromUtf8("Headers: {\"Authorization\":\"Bearer null\"}") << QStringList {}
            << QStringList { QStringLiteral("Authorization") };
    }

    void masksCredentials()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, secrets);
        QFETCH(QStringList, kept);
        // The redacted text doubles as the failure message, so a failing row shows what was left
        // in.
        const QString redacted = redactedText(text);
        for (const QString &secret : secrets)
            QVERIFY2(!redacted.contains(secret), qPrintable(redacted));
        for (const QString &part : kept)
            QVERIFY2(redacted.contains(part), qPrintable(redacted));
    }

    void deeplyNestedReplyIsMaskedAsText()
    {
        // Far deeper than any reply of the platform: decoding it whole would
        // exhaust the stack.
        constexpr int depth = 20000;
        // The token stands before 20000 opening and 20000 closing brackets, which makes valid JSON
        // that is nested 20001 levels deep.
        const QString body = QStringLiteral("{\"token\":\"deepSECRET\",\"list\":") + QString(depth, QLatin1Char('['))
            + QString(depth, QLatin1Char(']')) + QLatin1Char('}');
        const QString redacted = redactedText(body);
        QVERIFY(!redacted.contains(QStringLiteral("deepSECRET")));
        // The full run of brackets must still be there, so cutting the text short or dropping it
        // is no way out.
        QVERIFY(redacted.contains(QString(depth, QLatin1Char('['))));
    }

    void secretNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("secret");
        QTest::newRow("Authorization") << QStringLiteral("Authorization") << true;
        QTest::newRow("x-api-key") << QStringLiteral("x-api-key") << true;
        QTest::newRow("fcm token") << QStringLiteral("fcm_token") << true;
        QTest::newRow("code") << QStringLiteral("code") << true;
        QTest::newRow("otp_code") << QStringLiteral("otp_code") << true;
        QTest::newRow("pin") << QStringLiteral("pin") << true;
        QTest::newRow("session_id") << QStringLiteral("session_id") << true;
        QTest::newRow("Set-Cookie") << QStringLiteral("Set-Cookie") << true;
        QTest::newRow("pwd") << QStringLiteral("pwd") << true;
        QTest::newRow("Signature") << QStringLiteral("Signature") << true;
        QTest::newRow("sig") << QStringLiteral("sig") << true;
        QTest::newRow("Policy") << QStringLiteral("Policy") << true;
        QTest::newRow("Key-Pair-Id") << QStringLiteral("Key-Pair-Id") << true;
        QTest::newRow("Expires") << QStringLiteral("Expires") << true;
        QTest::newRow("X-Amz-Signature") << QStringLiteral("X-Amz-Signature") << true;
        QTest::newRow("X-Amz-Credential") << QStringLiteral("X-Amz-Credential") << true;
        QTest::newRow("X-Amz-Security-Token") << QStringLiteral("X-Amz-Security-Token") << true;
        QTest::newRow("design") << QStringLiteral("design") << false;
        QTest::newRow("signal") << QStringLiteral("signal") << false;
        QTest::newRow("country_code") << QStringLiteral("country_code") << false;
        QTest::newRow("mobile") << QStringLiteral("mobile") << false;
    }

    void secretNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, secret);
        QCOMPARE(isSecretName(name.toStdString()), secret);
    }
};

QTEST_GUILESS_MAIN(TestRedaction)
#include "test_redaction.moc"
