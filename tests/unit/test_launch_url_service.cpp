// The support chat of the contact sheet: the link and its greeting, failures
// shown only while the sheet is open, and missing contact settings.

#include "config/settings.h"
#include "core/routes/navigator.h"
#include "core/services/launch_url_service.h"
#include "core/services/localization.h"
#include "core/services/translations.h"
#include "core/utils/toast_utils.h"
#include "di/service_registry.h"
#include "support/backend_fixture.h"

#include <QtTest>

#include <stdexcept>

using namespace merdiva;
using namespace merdiva::test;

// Replaces the step that hands a link to the system with a function of the test, so nothing is
// really opened. The tests then look at three things: which URL reached that function, which toast
// is shown, and how deep the navigator's stack is.
class TestLaunchUrlService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_backend = std::make_unique<BackendFixture>(QStringLiteral("http://127.0.0.1:1"));
        // Taken by reference: the assignments change the settings held by the registry, not a
        // copy.
        auto &settings = registry().find<Settings>();
        settings.supportPhone = QStringLiteral("971500000000");
        settings.chatLinkBase = QStringLiteral("https://chat.example/");
    }

    void cleanup()
    {
        // Some openers capture local variables of their test by reference, so they must not
        // outlive it. Qt Test calls cleanup after a failed test too.
        LaunchUrlService::setOpener({});
        m_backend.reset();
        // The toast object is shared by the whole process; deleting it keeps a message of one test
        // from being visible in the next.
        delete &ToastUtils::instance();
    }

    void greetingFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("link");
        // The link is the base, the phone number and the greeting as the text parameter. The
        // Arabic greeting has five letters of two UTF-8 bytes each, hence ten percent codes.
        QTest::newRow("en") << "en" << QByteArray("https://chat.example/971500000000?text=Hello");
        QTest::newRow("ar") << "ar"
                            << QByteArray("https://chat.example/971500000000?text=%D9%85%D8%B1%D8%AD%D8%A8%D8%A7");
    }

    void greetingFollowsTheLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, link);
        m_backend->localization().setLocale(locale);
        QList<QUrl> opened;
        LaunchUrlService::setOpener([&opened](const QUrl &url) {
            opened.append(url);
            return true;
        });
        // The service is given the id of the open sheet, so one has to be on the stack first.
        m_backend->navigator().pushScreen(QStringLiteral("ContactUsSheet"), RouteKind::BottomSheet);
        LaunchUrlService::openWhatsapp(m_backend->navigator().currentRoute()->id);
        QCOMPARE(opened.size(), 1);
        // Compared in encoded form, because the readable form of a URL may show the percent codes
        // as letters.
        QCOMPARE(opened.front().toEncoded(), link);
        QVERIFY(!ToastUtils::instance().isVisible());
    }

    void failuresShowOnlyWhileTheSheetIsOpen_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::addColumn<bool>("closeFirst");
        QTest::addColumn<QString>("toast");
        // A refusal shows a general message looked up by its key, while a thrown error shows its
        // own text. Once the sheet is closed, neither is shown.
        QTest::newRow("refused") << false << false << "unexpectedError";
        QTest::newRow("error") << true << false << "no handler for the link";
        QTest::newRow("refused after closing") << false << true << "";
        QTest::newRow("error after closing") << true << true << "";
    }

    void failuresShowOnlyWhileTheSheetIsOpen()
    {
        QFETCH(bool, throws);
        QFETCH(bool, closeFirst);
        QFETCH(QString, toast);
        Navigator &navigator = m_backend->navigator();
        navigator.pushScreen(QStringLiteral("ContactUsSheet"), RouteKind::BottomSheet);
        // Read before the opener runs, because back() changes the current route.
        const RouteId sheet = navigator.currentRoute()->id;
        // The user closes the sheet while the system is still opening the link.
        LaunchUrlService::setOpener([&](const QUrl &) -> bool {
            // Going back inside the opener puts the closing between the request and its result. It
            // has to come before the throw, which leaves the function.
            if (closeFirst)
                navigator.back();
            if (throws)
                throw std::runtime_error("no handler for the link");
            return false;
        });
        LaunchUrlService::openWhatsapp(sheet);
        QCOMPARE(ToastUtils::instance().message(), translate(toast));
        // The first screen and the sheet make 2. A failure must not close the sheet, so only the
        // user's own step back brings it to 1.
        QCOMPARE(navigator.depth(), closeFirst ? 1 : 2);
    }

    void missingContactSettingsAreSaidAndNothingOpens_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("base");
        // Each row lacks just one of the two settings, so either one alone must stop the link.
        QTest::newRow("no phone") << false << true;
        QTest::newRow("no link base") << true << false;
    }

    void missingContactSettingsAreSaidAndNothingOpens()
    {
        QFETCH(bool, phone);
        QFETCH(bool, base);
        auto &settings = registry().find<Settings>();
        if (!phone)
            settings.supportPhone.reset();
        if (!base)
            settings.chatLinkBase = QString();
        bool opened = false;
        // The assignment is also the return value: the opener notes the call and reports success.
        LaunchUrlService::setOpener([&opened](const QUrl &) { return opened = true; });
        m_backend->navigator().pushScreen(QStringLiteral("ContactUsSheet"), RouteKind::BottomSheet);
        LaunchUrlService::openWhatsapp(m_backend->navigator().currentRoute()->id);
        // It is not enough to show the message; the opener must not have been called at all.
        QVERIFY(!opened);
        QCOMPARE(ToastUtils::instance().message(), translate(QStringLiteral("contactNotConfigured")));
    }

    void messageLinksOpenOnlyOnTheWeb_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        // Web and mail links pass. A local file is refused, and so is the scheme that looks like
        // the app's own.
        QTest::newRow("https") << "https://www.merdiva.example/course/1" << true;
        QTest::newRow("mail") << "mailto:help@merdiva.example" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("other scheme") << "merdiva://open#/dektop-nav" << false;
    }

    void messageLinksOpenOnlyOnTheWeb()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        bool opened = false;
        LaunchUrlService::setOpener([&opened](const QUrl &) { return opened = true; });
        // The result and the call to the opener must agree: a refused link may not reach the
        // system.
        QCOMPARE(LaunchUrlService::launchWebLink(QUrl(link)), opens);
        QCOMPARE(opened, opens);
    }

    void mailLinksKeepOnlyTheAddress_data()
    {
        QTest::addColumn<QString>("link");
        // Mail programs may take parameters from the link, attachments among them, so a link in a
        // message must not be able to name a local file.
        QTest::newRow("attachment") << "mailto:help@merdiva.example?attach=/etc/passwd";
        QTest::newRow("copies and text") << "mailto:help@merdiva.example?cc=a@b.example&subject=x&body=y";
        // Schemes ignore case, so capitals must not get around the trimming; the percent codes in
        // the path make no difference either.
        QTest::newRow("scheme in capitals") << "MAILTO:help@merdiva.example?attachment=%2Fetc%2Fpasswd";
        // Text after # is no query, so removing the query alone would leave it in place.
        QTest::newRow("fragment") << "mailto:help@merdiva.example#attach=/etc/passwd";
    }

    void mailLinksKeepOnlyTheAddress()
    {
        QFETCH(QString, link);
        QUrl opened;
        LaunchUrlService::setOpener([&opened](const QUrl &url) {
            opened = url;
            return true;
        });
        QVERIFY(LaunchUrlService::launchWebLink(QUrl(link)));
        // The whole URL is compared, so any leftover query or fragment fails the test.
        QCOMPARE(opened.toString(), QStringLiteral("mailto:help@merdiva.example"));
    }

private:
    // Created in init and released in cleanup, so settings, language and routes do not carry over
    // between tests.
    std::unique_ptr<BackendFixture> m_backend;
};

QTEST_GUILESS_MAIN(TestLaunchUrlService)
#include "test_launch_url_service.moc"
