// The folded form a search compares: what a student types finds the title
// however either is written.

#include "core/utils/search_text.h"

#include <QtTest>

using namespace merdiva;

// Folds a title and a query with foldForSearch and checks whether matchesSearch finds the one in
// the other. The data function supplies pairs with the expected answer, and the test function runs
// once for each row. Both sides go through the same fold before they are compared, so a row passes
// only if the two spellings meet in one form, or stay apart where false is expected.
class TestSearchText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titleAndQueryMeet_data()
    {
        // Plain literals streamed into a row are stored as QString decoded from UTF-8, so they fit
        // these columns and the Arabic text survives.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found");
        QTest::newRow("vowel marks") << "الدَّرْسُ الأَوَّل"
                                     << "الدرس" << true;
        QTest::newRow("hamza above and below") << "أساسيات الإحصاء"
                                               << "اساسيات الاحصاء" << true;
        QTest::newRow("madda") << "آلة"
                               << "الة" << true;
        QTest::newRow("tatweel") << "مـــقدمة"
                                 << "مقدمة" << true;
        QTest::newRow("alef maksura and yeh") << "مستوى"
                                              << "مستوي" << true;
        QTest::newRow("teh marbuta and heh") << "المحاضرة"
                                             << "المحاضره" << true;
        QTest::newRow("letter case") << "Organic Chemistry"
                                     << "organic CHEMISTRY" << true;
        QTest::newRow("accents") << "Leçon 1: Révision"
                                 << "lecon 1: revision" << true;
        QTest::newRow("spacing") << "Unit   2\tReview"
                                 << " unit 2 review " << true;
        // The title starts with one ligature character, which must become the two letters f and i
        // before "final" can be found.
        QTest::newRow("a ligature") << "ﬁnal exam"
                                    << "final" << true;
        QTest::newRow("other letters stay apart") << "حركة"
                                                  << "بركة" << false;
        // The query has one letter more than the title. Folding may turn that last letter into
        // another, but dropping it would make this pair match.
        QTest::newRow("teh marbuta is a letter") << "قسم"
                                                 << "قسمة" << false;
        QTest::newRow("empty query") << "anything"
                                     << "" << true;
        QTest::newRow("only spaces") << "anything"
                                     << "   " << true;
    }

    void titleAndQueryMeet()
    {
        QFETCH(QString, title);
        QFETCH(QString, query);
        QFETCH(bool, found);
        QCOMPARE(matchesSearch(foldForSearch(title), foldForSearch(query)), found);
    }
};

QTEST_MAIN(TestSearchText)
#include "test_search_text.moc"
