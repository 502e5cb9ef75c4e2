// The course screen's one list of keys: each key means one thing in each
// place, the tooltips and the overlay show the keys that are handled, and the
// overlay's texts follow the interface language.

#include "core/services/localization.h"
#include "core/services/translations.h"
#include "di/service_registry.h"
#include "features/player/keyboard_shortcuts.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace merdiva;

using Action = KeyboardShortcuts::Action;
using Place = KeyboardShortcuts::Place;

// Checks the shortcut list behind KeyboardShortcuts from its several sides: looking an action up
// by place and key, the key names shown in tooltips, the overlay's sections and the lesson list's
// action names. The tests share the service registry, because key names and texts depend on the
// current locale. QtTest calls a _data function before init(), so the tables hold plain values and
// touch no service; init() and cleanup() then run around every row, which gives each row fresh
// services in English.
class TestKeyboardShortcuts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The settings file lies in the temporary folder, so the locale of whoever runs the tests
        // is neither read nor changed. The reference that put() returns is used for the rest of
        // the setup.
        auto &localization = registry().put(
            std::make_unique<Localization>(m_folder.filePath(QStringLiteral("locale.ini"))), { .permanent = true });
        localization.initialize();
        // The folder outlives a single row, so the locale is set explicitly after initialize()
        // instead of relying on what the file may hold.
        localization.setLocale(QStringLiteral("en"));
        // Registered second because it is constructed from the Localization above.
        registry().put(std::make_unique<TranslationService>(localization), { .permanent = true });
    }

    // QtTest runs this after a failed row too, so a locale changed by one row does not reach the
    // next.
    void cleanup() { registry().reset(); }

    // Every listed key reaches its own action where it is listed: a key
    // listed twice in one place would leave one of them unreachable.
    void everyListedKeyDoesWhatTheListSays()
    {
        for (const auto &shortcut : KeyboardShortcuts::all()) {
            // A key listed for the whole screen has to be found from both places, so it is looked
            // up once as a player key and once as a lesson list key.
            const QList<Place> places = shortcut.place == Place::Screen ? QList { Place::Player, Place::LessonList }
                                                                        : QList { shortcut.place };
            for (const Place place : places) {
                // The lookup returns a single action. If one place listed a key for two different
                // actions, the comparison would fail for one of the two entries; a key that is not
                // found yields an empty optional and fails as well.
                for (const int key : shortcut.keys)
                    QCOMPARE(KeyboardShortcuts::actionFor(place, key), std::optional(shortcut.action));
            }
        }
    }

    void keysInTheirPlace_data()
    {
        // Places and actions travel as int, which QtTest stores without a metatype declaration and
        // which lets -1 stand for no action.
        QTest::addColumn<int>("place");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("action"); // -1: none
        QTest::newRow("Space plays in the player")
            << int(Place::Player) << int(Qt::Key_Space) << int(Action::PlayPause);
        QTest::newRow("Space opens in the list")
            << int(Place::LessonList) << int(Qt::Key_Space) << int(Action::OpenRow);
        QTest::newRow("Up: louder in the player") << int(Place::Player) << int(Qt::Key_Up) << int(Action::VolumeUp);
        QTest::newRow("Up: the row above") << int(Place::LessonList) << int(Qt::Key_Up) << int(Action::PreviousRow);
        QTest::newRow("? in the player") << int(Place::Player) << int(Qt::Key_Question) << int(Action::ShowShortcuts);
        QTest::newRow("F1 in the list") << int(Place::LessonList) << int(Qt::Key_F1) << int(Action::ShowShortcuts);
        // Qt has no named constant for this character. Qt's codes for printable keys are Unicode
        // values, so the code point U+061F is passed as the key itself.
        QTest::newRow("Arabic question mark") << int(Place::LessonList) << 0x061F << int(Action::ShowShortcuts);
        // K plays and pauses in the player, as the tooltip rows below show; in the list the same
        // key must find nothing.
        QTest::newRow("K in the list: nothing") << int(Place::LessonList) << int(Qt::Key_K) << -1;
        QTest::newRow("Return in the player: nothing") << int(Place::Player) << int(Qt::Key_Return) << -1;
    }

    void keysInTheirPlace()
    {
        QFETCH(int, place);
        QFETCH(int, key);
        QFETCH(int, action);
        const auto found = KeyboardShortcuts::actionFor(Place(place), key);
        // An empty optional becomes -1, so a missing action and a wrong one are compared in the
        // same way.
        QCOMPARE(found ? int(*found) : -1, action);
    }

    void tooltipKeys_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("keys");
        QTest::newRow("play") << "PlayPause"
                              << "en"
                              << "Space, K";
        // The name of the space bar is translated, while the letter K stays as it is in both
        // languages.
        QTest::newRow("play, Arabic") << "PlayPause"
                                      << "ar"
                                      << "مسافة, K";
        // Asking for one direction returns the keys of both, so SeekBack gives the left and the
        // right arrow; VolumeUp below likewise gives up and down.
        QTest::newRow("seek, both ways") << "SeekBack"
                                         << "en"
                                         << "←, →";
        QTest::newRow("volume") << "VolumeUp"
                                << "en"
                                << "↑, ↓";
        QTest::newRow("next") << "NextLesson"
                              << "en"
                              << "N";
        QTest::newRow("shortcuts") << "ShowShortcuts"
                                   << "en"
                                   << "?, F1";
        // A name that matches no action gives an empty string, not an error.
        QTest::newRow("no such action") << "Rewind"
                                        << "en"
                                        << "";
    }

    void tooltipKeys()
    {
        QFETCH(QString, action);
        QFETCH(QString, locale);
        QFETCH(QString, keys);
        // The locale changes after the services were built, so keysOf() has to use the language
        // current at the time of the call.
        registry().find<Localization>().setLocale(locale);
        QCOMPARE(KeyboardShortcuts::keysOf(action), keys);
    }

    // The overlay: every handled key on some row, each row's text translated
    // in both languages, the sections in order.
    void theOverlayShowsEveryKeyInTheLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }

    void theOverlayShowsEveryKeyInTheLanguage()
    {
        QFETCH(QString, locale);
        registry().find<Localization>().setLocale(locale);
        const QVariantList sections = KeyboardShortcuts::sections();
        // Checked first, because the code below reads section 1 by index and pairs the indexes 0
        // to 2 with places.
        QCOMPARE(sections.size(), 3);
        QCOMPARE(sections.at(1).toMap().value("title").toString(), translate(QStringLiteral("shortcutsInPlayer")));
        // Section index to the key names shown in its rows.
        std::map<int, QStringList> shownByPlace;
        for (int place = 0; place < sections.size(); ++place) {
            for (const QVariant &row : sections.at(place).toMap().value("rows").toList()) {
                const QString text = row.toMap().value("text").toString();
                // A text starting with lower-case "shortcut" is taken for a translation key shown
                // raw, in the style of shortcutsInPlayer. The comparison is case-sensitive, so a
                // real text may start with "Shortcut".
                QVERIFY2(!text.isEmpty() && !text.startsWith(QLatin1String("shortcut")), qPrintable(text));
                shownByPlace[place] += row.toMap().value("keys").toStringList();
            }
        }
        // Repeats the overlay's section order: lesson list, player, whole screen. Reordering the
        // sections means changing this map, and a place missing from it would make at() throw.
        const std::map<Place, int> sectionOf { { Place::LessonList, 0 }, { Place::Player, 1 }, { Place::Screen, 2 } };
        for (const auto &shortcut : KeyboardShortcuts::all()) {
            // The key must appear in the section of its own place. Space, for example, acts in
            // both the player and the list, so showing it in one section does not cover the other.
            for (const int key : shortcut.keys)
                QVERIFY2(shownByPlace[sectionOf.at(shortcut.place)].contains(KeyboardShortcuts::keyName(key)),
                    qPrintable(KeyboardShortcuts::keyName(key)));
            // Both languages are asked directly, whichever one the row has set.
            for (const QString &language : Localization::kSupportedLocales)
                QVERIFY2(registry().find<TranslationService>().hasKey(
                             language, QString::fromLatin1(shortcut.descriptionKey)),
                    shortcut.descriptionKey);
        }
    }

    void lessonListActions_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("action");
        QTest::newRow("Down") << int(Qt::Key_Down) << "NextRow";
        QTest::newRow("Enter") << int(Qt::Key_Enter) << "OpenRow";
        QTest::newRow("?") << int(Qt::Key_Question) << "ShowShortcuts";
        // A key without an action in the list gives an empty string.
        QTest::newRow("M") << int(Qt::Key_M) << "";
    }

    void lessonListActions()
    {
        QFETCH(int, key);
        QFETCH(QString, action);
        QCOMPARE(KeyboardShortcuts::lessonListAction(key), action);
        // Holds the two functions together: showsShortcuts() must be true for "?" and false for
        // Down, Enter and M.
        QCOMPARE(KeyboardShortcuts::showsShortcuts(key), action == QLatin1String("ShowShortcuts"));
    }

private:
    // Lives as long as the test object and is deleted with it, so the settings file's path stays
    // valid across all rows.
    QTemporaryDir m_folder;
};

QTEST_GUILESS_MAIN(TestKeyboardShortcuts)
#include "test_keyboard_shortcuts.moc"
