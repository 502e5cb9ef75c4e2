// The log functions and the exchange log: a line that is not printed (none
// is in a release build) is never built, so a reply body is not decoded only
// to be masked and thrown away.

#include "core/network/rest_api_service.h"
#include "core/utils/logger.h"
#include "platform/platform_log.h"
#include "support/log_capture.h"

#include <QtTest>

#include <cstdlib>
#include <functional>
#include <new>

using namespace merdiva;

namespace {

// Bytes allocated through operator new on this thread. Masking a body copies
// it at least once (as UTF-8, to be decoded as JSON), so a line built for the
// body shows as more bytes than the body has.
thread_local std::size_t t_allocatedBytes = 0;

} // namespace

void *operator new(std::size_t size)
{
    t_allocatedBytes += size;
    if (void *block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void *block) noexcept
{
    std::free(block);
}

void operator delete(void *block, std::size_t) noexcept
{
    std::free(block);
}

namespace {

constexpr int kMembers = 3000;

// {"m0":[0],"m1":[0],...,"token":"secret-value"}
QString replyBody()
{
    QString body = QStringLiteral("{");
    for (int member = 0; member < kMembers; ++member)
        body += QStringLiteral("\"m%1\":[0],").arg(member);
    return body + QStringLiteral("\"token\":\"secret-value\"}");
}

std::size_t bytesAllocatedBy(const std::function<void()> &write)
{
    const std::size_t before = t_allocatedBytes;
    write();
    return t_allocatedBytes - before;
}

} // namespace

class TestLogger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }

    void unprintedLineDecodesNoBody_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("info") << QByteArray("info");
        QTest::newRow("error") << QByteArray("error");
        QTest::newRow("development") << QByteArray("development");
        QTest::newRow("JSON") << QByteArray("json");
        QTest::newRow("exchange") << QByteArray("exchange");
        // The OS adapters' lines take the same path as the module's own.
        QTest::newRow("platform") << QByteArray("platform");
        QTest::newRow("platform error") << QByteArray("platform error");
    }

    void unprintedLineDecodesNoBody()
    {
        QFETCH(QByteArray, line);
        const QString body = replyBody();
        const nlohmann::ordered_json decoded = nlohmann::ordered_json::parse(body.toStdString());
        const std::function<void()> write = [&] {
            if (line == "info")
                logInfo(body);
            else if (line == "error")
                logError(body);
            else if (line == "development")
                devLog(body);
            else if (line == "json")
                logJSON(decoded);
            else if (line == "platform")
                platformLog(lcPlatformVideo(), body);
            else if (line == "platform error")
                platformLogError(lcPlatformLink(), body);
            else
                RestApiService::_logRequest(nlohmann::ordered_json::object(), {}, QStringLiteral("Get"),
                    RestResponse { 200, body }, QUrl(QStringLiteral("http://127.0.0.1:1/api/development/x")),
                    std::source_location::current());
        };

        const auto bodyBytes = std::size_t(body.toUtf8().size());

        // Printed, the body is masked on its way into the line: the count sees it.
        {
            test::LogCapture capture;
            const std::size_t printed = bytesAllocatedBy(write);
            QVERIFY2(printed > bodyBytes, qPrintable(QString::number(printed)));
            QVERIFY(capture.text().contains(QLatin1String("m2999")));
            QVERIFY(!capture.text().contains(QLatin1String("secret-value")));
        }

        // Not printed, the body is not even copied.
        QLoggingCategory::setFilterRules(QStringLiteral("merdiva.*=false"));
        const std::size_t unprinted = bytesAllocatedBy(write);
        QVERIFY2(unprinted < bodyBytes / 10, qPrintable(QString::number(unprinted)));
    }

    // Under the adapter's own category, an error marked as the module's are.
    void platformLinesCarryTheirCategory()
    {
        test::LogCapture capture;
        platformLog(lcPlatformWakeLock(), QStringLiteral("Keep-awake: no service"));
        platformLogError(lcPlatformLink(), QStringLiteral("The lock cannot be taken"));
        QCOMPARE(capture.messages(),
            QStringList({ QStringLiteral("merdiva.platform.wakelock: Keep-awake: no service"),
                QStringLiteral("merdiva.platform.link: Error: \u274C The lock cannot be taken") }));
    }
};

QTEST_MAIN(TestLogger)
#include "test_logger.moc"
