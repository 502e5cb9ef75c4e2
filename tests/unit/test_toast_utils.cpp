// The toast model: translation at show time, replacement of the toast on
// screen, lifetime, dismissal and the error log line.

#include "core/services/localization.h"
#include "core/services/translations.h"
#include "core/utils/toast_utils.h"
#include "di/service_registry.h"
#include "support/log_capture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;
using namespace std::chrono_literals;

// Drives the toast singleton through its static show calls and reads back message, kind,
// visibility and waiting count. A toast shown while the screen is free appears during the call,
// but one shown over another waits for the event loop, so those tests poll with the QTRY macros.
// Each test gets its own localization, translation service and toast object, built in init() and
// torn down in cleanup(). The log tests capture the output to check what an error records about
// its caller.
class TestToastUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.isValid());
        // The translation service is built on this localization, so it comes first and the
        // reference from put() is kept for it.
        auto &localization = registry().put(
            std::make_unique<Localization>(m_folder.filePath(QStringLiteral("locale"))), { .permanent = true });
        localization.initialize();
        // The folder lasts for the whole class and the chosen locale is stored in it, so a test
        // that switched to Arabic would otherwise set the language of the next one.
        localization.setLocale(QStringLiteral("en"));
        registry().put(std::make_unique<TranslationService>(localization), { .permanent = true });
    }

    void cleanup()
    {
        // The singleton outlives a test unless it is deleted here. A toast still on screen, or the
        // 50 ms lifetime set by one test, would carry over to the next.
        delete &ToastUtils::instance();
        registry().reset();
    }

    void showsTheTranslatedMessage_data()
    {
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("isKey");
        QTest::addColumn<ToastUtils::Kind>("kind");
        QTest::newRow("error key") << true << QStringLiteral("noInternet") << true << ToastUtils::Kind::Error;
        QTest::newRow("server text") << true << QStringLiteral("The mobile is not registered") << false
                                     << ToastUtils::Kind::Error;
        // An error text shown as a success: the kind follows from the function called, not from
        // the message.
        QTest::newRow("success key") << false << QStringLiteral("unexpectedError") << true << ToastUtils::Kind::Success;
    }

    void showsTheTranslatedMessage()
    {
        QFETCH(bool, error);
        QFETCH(QString, message);
        QFETCH(bool, isKey);
        QFETCH(ToastUtils::Kind, kind);
        const QString shown = translate(message);
        // Guards the row itself. If a key were missing from the translations, shown would equal
        // the key and the message check below would pass without any translation.
        QCOMPARE(shown != message, isKey);
        if (error)
            ToastUtils::showError(message);
        else
            ToastUtils::showSuccess(message);
        const ToastUtils &toasts = ToastUtils::instance();
        QVERIFY(toasts.isVisible());
        QCOMPARE(toasts.message(), shown);
        QCOMPARE(toasts.kind(), kind);
    }

    void messageIsTranslatedWhenShown()
    {
        ToastUtils::showError(QStringLiteral("noInternet"));
        const QString english = ToastUtils::instance().message();
        registry().find<Localization>().setLocale(QStringLiteral("ar"));
        ToastUtils::showError(QStringLiteral("noInternet"));
        // The English toast stays on screen until the loop turns, so message() is read only after
        // the Arabic one has left the queue.
        QTRY_COMPARE(ToastUtils::instance().waitingCount(), 0);
        QVERIFY(ToastUtils::instance().message() != english);
        QCOMPARE(ToastUtils::instance().message(), translate(QStringLiteral("noInternet")));
    }

    void newToastReplacesTheOneOnScreen()
    {
        ToastUtils &toasts = ToastUtils::instance();
        ToastUtils::showError(QStringLiteral("first"));
        ToastUtils::showSuccess(QStringLiteral("second"));
        // The old one goes on the next turn of the loop, not during the call.
        QCOMPARE(toasts.message(), QStringLiteral("first"));
        // Only the toast not yet shown is counted: "first" is on screen, "second" waits.
        QCOMPARE(toasts.waitingCount(), 1);
        QTRY_COMPARE(toasts.message(), QStringLiteral("second"));
        QCOMPARE(toasts.kind(), ToastUtils::Kind::Success);
        QCOMPARE(toasts.waitingCount(), 0);
        QVERIFY(toasts.isVisible());
    }

    void lastOfSeveralInOneTurnStays()
    {
        ToastUtils &toasts = ToastUtils::instance();
        ToastUtils::showError(QStringLiteral("one"));
        ToastUtils::showError(QStringLiteral("two"));
        ToastUtils::showError(QStringLiteral("three"));
        // "one" is on screen and the other two wait when polling starts. Only the end state is
        // checked, not whether "two" appears in between.
        QTRY_COMPARE(toasts.message(), QStringLiteral("three"));
        QCOMPARE(toasts.waitingCount(), 0);
    }

    void toastExpiresAfterItsLifetime()
    {
        ToastUtils &toasts = ToastUtils::instance();
        // The default is read before it is shortened, which needs a toast object that no earlier
        // test has changed.
        QCOMPARE(toasts.lifetime(), 3500ms);
        toasts.setLifetime(50ms);
        ToastUtils::showError(QStringLiteral("brief"));
        QVERIFY(toasts.isVisible());
        QTRY_VERIFY(!toasts.isVisible());
        QCOMPARE(toasts.message(), QString());
    }

    void userDismissesTheToastOnScreen()
    {
        ToastUtils &toasts = ToastUtils::instance();
        QVERIFY(!toasts.dismiss());
        ToastUtils::showError(QStringLiteral("close me"));
        // The spy is attached after the toast is shown, so the one signal counted below comes from
        // dismiss() alone.
        QSignalSpy changed(&toasts, &ToastUtils::changed);
        QVERIFY(toasts.dismiss());
        QVERIFY(!toasts.isVisible());
        QCOMPARE(changed.size(), 1);
    }

    void errorLogNamesTheCaller()
    {
        // Taken in the same function as the showError() call, so function and file match the
        // logged frame. The line number differs, which is why the expected text stops at the colon
        // before it.
        const std::source_location here = std::source_location::current();
        const LogCapture log;
        ToastUtils::showError(QStringLiteral("noInternet"));
        const QString text = log.text();
        // The caller's frame, and the key rather than its translation.
        const QString origin = QStringLiteral("Error: \u274C [%1 (%2:")
                                   .arg(QString::fromUtf8(here.function_name()), QString::fromUtf8(here.file_name()));
        QVERIFY2(text.contains(origin), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(")] noInternet")), qPrintable(text));
    }

    void errorLogWithoutAFrameSaysUnknown()
    {
        const LogCapture log;
        // A default-constructed location replaces the caller's frame that the call would otherwise
        // supply.
        ToastUtils::showError(QStringLiteral("noInternet"), std::source_location {});
        QVERIFY2(log.text().contains(QStringLiteral("Error: \u274C [unknown] noInternet")), qPrintable(log.text()));
    }

    void successWritesNoLog()
    {
        const LogCapture log;
        ToastUtils::showSuccess(QStringLiteral("saved"));
        QVERIFY2(log.messages().isEmpty(), qPrintable(log.text()));
    }

private:
    QTemporaryDir m_folder;
};

QTEST_GUILESS_MAIN(TestToastUtils)
#include "test_toast_utils.moc"
