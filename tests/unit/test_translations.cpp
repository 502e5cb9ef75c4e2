// The translation lookup over the shipped translation files.

#include "core/services/localization.h"
#include "core/services/translations.h"
#include "di/service_registry.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace merdiva;

// Runs the lookup against the shipped translations through the same registry the program uses.
// init() builds the localization and then the translation service on top of it, and translate()
// finds them there. The locale file lies in a folder shared by all tests of the class, so a locale
// set in one test is still stored when the next begins. The first test depends on that order: it
// expects Arabic because nothing has been stored yet.
class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        auto &localization = registry().put(
            std::make_unique<Localization>(m_folder.filePath(QStringLiteral("locale.ini"))), { .permanent = true });
        localization.initialize();
        registry().put(std::make_unique<TranslationService>(localization), { .permanent = true });
    }

    // The next init() puts both services again, so the registry is emptied after each test.
    void cleanup() { registry().reset(); }

    void startsInArabicAndFollowsTheLocale()
    {
        QCOMPARE(registry().find<Localization>().locale(), QStringLiteral("ar"));
        const QString arabic = translate(QStringLiteral("noInternet"));
        // An unknown key comes back as itself, so a difference shows that the key was found.
        QVERIFY(arabic != QStringLiteral("noInternet"));
        QVERIFY(arabic.contains(QChar(0x0627))); // an Arabic letter
        registry().find<Localization>().setLocale(QStringLiteral("en"));
        QVERIFY(translate(QStringLiteral("noInternet")).startsWith(QStringLiteral("No internet")));
    }

    void chosenLocaleIsRestoredAtTheNextStart()
    {
        registry().find<Localization>().setLocale(QStringLiteral("en"));
        // A second object on the same file plays the next start. It shares nothing with the
        // registered one but the path, so "en" must have been stored.
        Localization next(m_folder.filePath(QStringLiteral("locale.ini")));
        next.initialize();
        QCOMPARE(next.locale(), QStringLiteral("en"));
        registry().find<Localization>().setLocale(QStringLiteral("ar"));
    }

    void textThatIsNoKeyComesBackUnchanged()
    {
        // The empty string is covered too: it comes back empty.
        for (const QString &text : { QStringLiteral("الكيمياء العضوية"), QStringLiteral("Physics 101"), QString() })
            QCOMPARE(translate(text), text);
    }

    void everyKeyIsInBothFiles()
    {
        const auto &translations = registry().find<TranslationService>();
        for (const QString &locale : Localization::kSupportedLocales) {
            for (const QString &key : translations.keys(locale)) {
                // Each locale's keys are looked up in every supported locale, so a key present
                // only in Arabic fails when other is "en", and the reverse.
                for (const QString &other : Localization::kSupportedLocales)
                    QVERIFY2(translations.hasKey(other, key), qPrintable(other + QStringLiteral(" lacks ") + key));
            }
        }
    }

private:
    QTemporaryDir m_folder;
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "test_translations.moc"
