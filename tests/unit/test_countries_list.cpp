// The country catalogue of the sign-in and recovery screens.

#include "records/countries_list.h"
#include "support/qtest_std_string.h"

#include <QtTest>

#include <algorithm>
#include <set>

using namespace merdiva;

namespace {

// Checks the country table as a whole, then in samples. The first test goes through every row for
// missing fields, format and duplicates; the others compare quoted rows, neighbouring positions
// and dial codes that several countries use. Rows are found by country code through the helper
// here, which returns the size of the list when nothing matches, so its result has to be checked
// before it is used as an index.
std::ptrdiff_t positionOf(const char *code)
{
    const auto &list = countriesList();
    // The code is optional, and an empty one compares unequal to any text, so a row without a code
    // is passed over.
    return std::find_if(list.begin(), list.end(), [code](const Country &c) { return c.code == code; }) - list.begin();
}

} // namespace

class TestCountriesList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyRowIsComplete()
    {
        const auto &list = countriesList();
        // The count is exact, so adding or removing a country means changing this number too.
        QCOMPARE(list.size(), std::size_t(218));
        std::set<std::string> codes;
        for (const Country &country : list) {
            // The four optional fields are tested before the lines below dereference them; a
            // failure leaves the test here.
            QVERIFY(country.name && country.arabicName && country.dialCode && country.code);
            const std::string &code = *country.code;
            // The letters are compared by range, which does not depend on the locale. The code
            // doubles as the failure message, so the bad row is named.
            QVERIFY2(
                code.size() == 2 && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; }),
                code.c_str());
            // insert reports false in second when the code is already in the set, which exposes a
            // duplicate row.
            QVERIFY2(codes.insert(code).second, code.c_str());
            QVERIFY2(!country.name->empty() && !country.arabicName->empty(), code.c_str());
            // Arabic names are in Arabic script (the Hong Kong row adds Latin letters).
            QVERIFY2(
                QString::fromStdString(*country.arabicName).front().script() == QChar::Script_Arabic, code.c_str());
            const std::string &dial = *country.dialCode;
            // Dial codes are digits only, without a plus sign or hyphen. The empty test is needed
            // because all_of is true for an empty text. HM is exempt, since its dial code is a
            // single blank.
            QVERIFY2(code == "HM"
                    || (!dial.empty()
                        && std::all_of(dial.begin(), dial.end(), [](char c) { return c >= '0' && c <= '9'; })),
                code.c_str());
        }
    }

    void quotedRows_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("arabicName");
        QTest::addColumn<QString>("dialCode");

        // Names each row after its country code and decodes the texts as UTF-8, which the Arabic
        // names need.
        const auto row = [](const char *code, const char *name, const char *arabic, const char *dial) {
            QTest::newRow(code) << QString::fromUtf8(code) << QString::fromUtf8(name) << QString::fromUtf8(arabic)
                                << QString::fromUtf8(dial);
        };
        row("AE", "United Arab Emirates", "الإمارات", "971");
        row("HK", "Hong Kong", "هونغ كونغ SAR", "852");
        row("KR", "South Korea", "كوريا", "82");
        row("KP", "North Korea", "كوريا الشمالية", "850");
        row("JO", "Jordan", "الاردن", "962");
        row("ES", "Spain", "أسبانيا", "34");
        row("BS", "Bahamas", "جزر البهاما", "1242");
        row("FJ", "Fiji", "جزر فيجي", "679");
        row("PN", "Pitcairn", "جزر البتكارين", "870");
        row("CC", "Cocos (Keeling) Islands", "جزر الكوكوس (كيلين)", "61");
        row("PG", "Papua New Guinea", "بابوا-غينيا الجديدة", "675");
        // The blank is the stored value, neither empty nor missing, so code that shows or dials it
        // has to expect it.
        row("HM", "Heard Island and McDonald Islands", "جزيرة هيرد وجزر ماكدونالد", " ");
        row("DO", "Dominican Republic", "جمهورية الدومينيكان", "1849");
        row("PR", "Puerto Rico", "بورتوريكو", "1939");
        row("CA", "Canada", "كندا", "1");
        row("US", "United States", "الولايات المتحدة", "1");
    }

    void quotedRows()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, arabicName);
        QFETCH(QString, dialCode);
        // The temporary byte array lives until the end of this statement, long enough for the
        // pointer to be used in the call.
        const auto position = positionOf(code.toUtf8().constData());
        // An unknown code yields the list's size, and this check stops it before it would index
        // past the end.
        QVERIFY(position < std::ptrdiff_t(countriesList().size()));
        const Country &country = countriesList()[std::size_t(position)];
        QCOMPARE(QString::fromStdString(*country.name), name);
        QCOMPARE(QString::fromStdString(*country.arabicName), arabicName);
        QCOMPARE(QString::fromStdString(*country.dialCode), dialCode);
    }

    // The catalogue's own order is kept where it is not alphabetical.
    void catalogueOrder()
    {
        QCOMPARE(*countriesList().front().code, std::string("AF"));
        QCOMPARE(*countriesList().back().code, std::string("US"));
        // A difference of 1 means direct neighbours: together with the next line it fixes the run
        // BF, MM, BI. Sorting the table by code would break it.
        QCOMPARE(positionOf("MM"), positionOf("BF") + 1);
        QCOMPARE(positionOf("BI"), positionOf("MM") + 1);
        // This line and the two after it fix the run DO, TL, TK, TC.
        QCOMPARE(positionOf("TL"), positionOf("DO") + 1);
        QCOMPARE(positionOf("TK"), positionOf("TL") + 1);
        QCOMPARE(positionOf("TC"), positionOf("TK") + 1);
        QCOMPARE(positionOf("HM"), positionOf("HT") + 1);
    }

    void sharedDialCodes()
    {
        std::map<std::string, int> uses;
        for (const Country &country : countriesList())
            ++uses[*country.dialCode];
        // A dial code therefore does not identify a country, and a lookup by it may find several
        // rows. A code that no row uses would be created here with 0 and fail.
        for (const char *shared : { "1", "7", "44", "61", "262", "500" })
            QVERIFY2(uses[shared] >= 2, shared);
    }
};

QTEST_GUILESS_MAIN(TestCountriesList)
#include "test_countries_list.moc"
