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
        QTest::newRow("no session is not a secret")
            << QString::fromUtf8("Headers: {\"Authorization\":\"Bearer null\"}") << QStringList {}
            << QStringList { QStringLiteral("Authorization") };
    }

    void masksCredentials()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, secrets);
        QFETCH(QStringList, kept);
        const QString redacted = redactedText(text);
        for (const QString &secret : secrets)
            QVERIFY2(!redacted.contains(secret), qPrintable(redacted));
        for (const QString &part : kept)
            QVERIFY2(redacted.contains(part), qPrintable(redacted));
    }

    void secretNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("secret");
        QTest::newRow("Authorization") << QStringLiteral("Authorization") << true;
        QTest::newRow("x-api-key") << QStringLiteral("x-api-key") << true;
        QTest::newRow("fcm token") << QStringLiteral("fcm_token") << true;
        QTest::newRow("code") << QStringLiteral("code") << true;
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
