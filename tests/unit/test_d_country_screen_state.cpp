// The country picker's state: the search over both names, the pick, and the
// confirmation that hands the country to sign-in.

#include "features/auth/d_country_screen_state.h"
#include "support/sign_in_fixture.h"

#include <QtTest>

using namespace merdiva;
using namespace merdiva::test;

namespace {

// Reads the flag code of every row from top to bottom, so one comparison checks both which
// countries are shown and their order.
QStringList codes(const CountryListModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.data(model.index(row), CountryListModel::FlagRole).toString());
    return result;
}

// Turns a flag code into the row number that pick() expects. The result is -1 when the country is
// filtered out, and it holds only until the next search changes the rows.
int rowOf(const CountryListModel &model, const QString &flag)
{
    return int(codes(model).indexOf(flag));
}

} // namespace

// Each test builds its own DCountryScreenState, while the fixture supplies the navigator and the
// auth object that confirm() acts on. A search narrows the rows; the pick is made by row number
// but outlives the rows it was made from.
class TestDCountryScreenState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<SignInFixture>();
        // The picker is opened from a bottom sheet. With the route already there, the two pushes
        // give a depth of 3, and a confirmed pick has to uncover this sheet again.
        m_fixture->navigator->pushScreen(QStringLiteral("DForgotPasswordWidget"), RouteKind::BottomSheet);
        m_fixture->navigator->pushScreen(QStringLiteral("DCountryScreen"));
    }

    void cleanup() { m_fixture.reset(); }

    void search_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("firstTitle");
        // Covers three rules at once: the spaces around the query are dropped, case is ignored,
        // and an English query matches while the titles are Arabic.
        QTest::newRow("KOR with spaces") << "ar"
                                         << " KOR " << QStringList { "kp", "kr" } << "كوريا الشمالية";
        QTest::newRow("dialling codes are not searched") << "en"
                                                         << "971" << QStringList {} << "";
        QTest::newRow("Arabic query, English titles") << "en"
                                                      << "السعودية" << QStringList { "sa" } << "Saudi Arabia";
        QTest::newRow("Arabic names of both Koreas") << "en"
                                                     << "كوريا" << QStringList { "kp", "kr" } << "North Korea";
        // The Arabic title itself contains the Latin letters SAR, so the lower-case query finds
        // it.
        QTest::newRow("Latin letters of an Arabic name") << "ar"
                                                         << "sar" << QStringList { "hk" } << "هونغ كونغ SAR";
    }

    void search()
    {
        QFETCH(QString, locale);
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        QFETCH(QString, firstTitle);
        DCountryScreenState state;
        // The locale decides the title that is displayed, which firstTitle checks. It does not
        // limit which names are searched.
        state.setLocale(locale);
        // The size of the whole catalogue, taken as the baseline that clearing the query must
        // restore.
        QCOMPARE(state.count(), 218);
        // Created after the locale is set and before the first search, so it counts the signals of
        // the searches alone.
        const QSignalSpy counted(&state, &DCountryScreenState::countChanged);
        state.search(query);
        QCOMPARE(codes(*state.filteredCountries()), found);
        QCOMPARE(state.count(), found.size());
        QCOMPARE(counted.size(), 1);
        state.search(query); // the same count again: no signal
        QCOMPARE(counted.size(), 1);
        // With nothing found there is no row 0 to read a title from.
        if (!found.isEmpty())
            QCOMPARE(state.filteredCountries()->data(state.filteredCountries()->index(0), CountryListModel::TitleRole),
                QVariant(firstTitle));
        state.search(QString());
        QCOMPARE(state.count(), 218);
        // Going back to 218 is a real change of count, hence the second signal.
        QCOMPARE(counted.size(), 2);
    }

    // The search over the real catalogue: both names whatever the interface
    // language, anywhere in the name, in catalogue order.
    void catalogueSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("kor") << "kor" << QStringList { "kp", "kr" };
        // The expected order is the catalogue's own, not the alphabetical order of the codes, in
        // which gn would come before gq.
        QTest::newRow("guinea, in the middle and at the end") << "guinea" << QStringList { "gq", "gn", "gw", "pg" };
        QTest::newRow("united") << "united" << QStringList { "ae", "gb", "us" };
        // Lower-casing has to work for accented letters too, not just for A to Z.
        QTest::newRow("capital accented letter") << "RÉUNION" << QStringList { "re" };
        // A lone bracket is taken literally. Read as a regular expression it would be an invalid
        // pattern.
        QTest::newRow("bracket") << "(" << QStringList { "cc" };
        QTest::newRow("hyphen, PG by its Arabic name") << "-" << QStringList { "tl", "gw", "pg" };
        QTest::newRow("no such name") << "zzz" << QStringList {};
        QTest::newRow("Koreas in Arabic") << "كوريا" << QStringList { "kp", "kr" };
        QTest::newRow("Guineas in Arabic, spaces around") << " غينيا " << QStringList { "gq", "gn", "gw", "pg" };
        // The English "united" also finds ae. It is absent here, so its Arabic name in the
        // catalogue does not contain this word.
        QTest::newRow("united in Arabic") << "المتحدة" << QStringList { "gb", "us" };
        QTest::newRow("island in Arabic") << "جزيرة" << QStringList { "cx", "hm", "im", "nf" };
    }

    void catalogueSearch()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        // The expected list is the same for both languages, which is what shows that the locale
        // has no say in matching.
        for (const QString &locale : { QStringLiteral("ar"), QStringLiteral("en") }) {
            DCountryScreenState state;
            state.setLocale(locale);
            state.search(query);
            QCOMPARE(codes(*state.filteredCountries()), found);
        }
    }

    void clickingThePickAgainClearsIt()
    {
        DCountryScreenState state;
        CountryListModel &rows = *state.filteredCountries();
        // The row is looked up by flag because pick() takes a position in the rows currently
        // shown.
        state.pick(rowOf(rows, QStringLiteral("sa")));
        QVERIFY(state.hasPick());
        QVERIFY(rows.data(rows.index(rowOf(rows, QStringLiteral("sa"))), CountryListModel::PickedRole).toBool());
        // Picking another row moves the pick; there is one at a time. The country's code is upper
        // case, "JO", while the flag is lower case, "jo".
        state.pick(rowOf(rows, QStringLiteral("jo")));
        QCOMPARE(state.pickedCountry()->code, std::optional<std::string>("JO"));
        state.pick(rowOf(rows, QStringLiteral("jo")));
        QVERIFY(!state.hasPick());
        // Without a pick confirm() returns false and leaves the navigator alone, so the depth is
        // still the 3 set up in init().
        QVERIFY(!state.confirm());
        QCOMPARE(m_fixture->navigator->depth(), 3);
    }

    void aFilteredOutPickSurvivesAndConfirms()
    {
        DCountryScreenState state;
        state.search(QStringLiteral("jordan"));
        // Row 0 is Jordan at this point, because the search has just narrowed the list to it.
        state.pick(0);
        // Takes the picked country out of the visible rows. The pick must therefore be held apart
        // from them, or confirm() would deliver nothing, or Qatar.
        state.search(QStringLiteral("qatar"));
        QCOMPARE(codes(*state.filteredCountries()), QStringList { "qa" });
        QVERIFY(state.hasPick());
        QVERIFY(state.confirm());
        QCOMPARE(m_fixture->auth().selectedCountry().dialCode, std::optional<std::string>("962"));
        // Confirming closes the country screen, which leaves the sheet beneath it as the current
        // route.
        QCOMPARE(m_fixture->navigator->currentRoute()->screen, QStringLiteral("DForgotPasswordWidget"));
    }

    void heardIslandKeepsItsSpace()
    {
        DCountryScreenState state;
        state.search(QStringLiteral("heard"));
        state.pick(0);
        QVERIFY(state.confirm());
        // This entry's dialling code is a single space. It is handed over as it stands, neither
        // trimmed to an empty string nor turned into a missing value.
        QCOMPARE(m_fixture->auth().selectedCountry().dialCode, std::optional<std::string>(" "));
        QCOMPARE(m_fixture->auth().property("selectedCountry").toMap().value(QStringLiteral("code")).toString(),
            QStringLiteral("HM"));
    }

private:
    std::unique_ptr<SignInFixture> m_fixture;
};

QTEST_GUILESS_MAIN(TestDCountryScreenState)
#include "test_d_country_screen_state.moc"
