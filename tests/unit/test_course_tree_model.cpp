// The course tree on its own: rows follow the open chapters and groups and
// the search, items keep their keys whatever rows show them, and every
// change is one a view can follow (Qt's model tester watches each).

#include "features/course_content/course_tree_model.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace merdiva;

namespace {

ContentItem lesson(std::int64_t id, std::string title)
{
    ContentItem item;
    item.id = id;
    item.type = "file";
    item.file_type = "video";
    item.title = std::move(title);
    return item;
}

ContentItem group(std::int64_t id, std::vector<ContentItem> entries)
{
    ContentItem item;
    item.id = id;
    item.type = "text_lesson";
    item.title = "G" + std::to_string(id);
    item.sub_items = std::move(entries);
    return item;
}

ContentModel chapter(std::string title, std::vector<ContentItem> items)
{
    ContentModel made;
    made.title = std::move(title);
    made.items = std::move(items);
    return made;
}

// Keys, in order: Mechanics 0, "Newton's laws" 1, G20 2, "مُقَدِّمَة الحركة" 3,
// G21 4, "Énergie" 5, G22 (empty) 6, Waves 7, "إختبار" 8, "Sound" 9. The
// file 3 and the group 21 share an id with lessons elsewhere on purpose.
std::vector<ContentModel> course()
{
    std::vector<ContentModel> chapters;
    chapters.push_back(chapter("Mechanics",
        { lesson(10, "Newton's laws"), group(20, { lesson(3, "مُقَدِّمَة الحركة"), group(21, { lesson(21, "Énergie") }) }),
            group(22, {}) }));
    chapters.push_back(chapter("Waves", { lesson(3, "إختبار"), lesson(31, "Sound") }));
    return chapters;
}

// The visible rows as "kind:title".
QStringList rowsOf(const CourseTreeModel &tree)
{
    QStringList rows;
    for (int row = 0; row < tree.count(); ++row) {
        const QModelIndex index = tree.index(row);
        rows.append(index.data(CourseTreeModel::KindRole).toString() + QLatin1Char(':')
            + index.data(CourseTreeModel::TitleRole).toString()
            + (index.data(CourseTreeModel::MatchRole).toBool() ? QStringLiteral("*") : QString()));
    }
    return rows;
}

} // namespace

class TestCourseTreeModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_chapters = course();
        m_tree = std::make_unique<CourseTreeModel>(m_chapters);
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_tree.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_tree->reset();
    }

    void cleanup()
    {
        m_tester.reset();
        m_tree.reset();
    }

    void rowsFollowTheOpenChaptersAndGroups()
    {
        QCOMPARE(rowsOf(*m_tree), (QStringList { "chapter:Mechanics", "chapter:Waves" }));
        m_tree->reveal(5); // "Énergie": its chapter and both groups open, the lesson itself untouched
        QCOMPARE(rowsOf(*m_tree),
            (QStringList { "chapter:Mechanics", "lesson:Newton's laws", "group:G20", "lesson:مُقَدِّمَة الحركة", "group:G21",
                "lesson:Énergie", "emptyGroup:G22", "chapter:Waves" }));
        for (const int key : { 0, 2, 4 })
            QVERIFY(m_tree->isExpanded(key));
        QVERIFY(!m_tree->isExpanded(5));

        // The outer group closes with the open one inside it; opened again,
        // the inner one is still open.
        QSignalSpy removed(m_tree.get(), &QAbstractItemModel::rowsRemoved);
        m_tree->toggleExpanded(2);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(rowsOf(*m_tree),
            (QStringList {
                "chapter:Mechanics", "lesson:Newton's laws", "group:G20", "emptyGroup:G22", "chapter:Waves" }));
        m_tree->toggleExpanded(2);
        QCOMPARE(m_tree->count(), 8);
        QCOMPARE(m_tree->keyAt(5), 5);

        // A lesson does not open; a closed item that is not shown changes no row.
        m_tree->toggleExpanded(9);
        m_tree->toggleExpanded(0);
        QCOMPARE(rowsOf(*m_tree), (QStringList { "chapter:Mechanics", "chapter:Waves" }));
        m_tree->toggleExpanded(4);
        QVERIFY(!m_tree->isExpanded(4));
        QCOMPARE(m_tree->count(), 2);
        // The records keep what the reply said.
        QVERIFY(!m_chapters[0].isExpanded);
        QVERIFY(!m_chapters[0].items->at(1).isOpen);
    }

    // Lessons only are found, shown with the chapters and groups above them
    // open; the search's opening and closing is its own, and ends with it.
    void theSearchShowsMatchesWithWhatHoldsThem_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("matches");
        QTest::newRow("Arabic without its vowel marks")
            << "مقدمة" << QStringList { "chapter:Mechanics", "group:G20", "lesson:مُقَدِّمَة الحركة*" } << 1;
        QTest::newRow("an alef without its hamza")
            << "اختبار" << QStringList { "chapter:Waves", "lesson:إختبار*" } << 1;
        QTest::newRow("Latin without case or accent")
            << "  ENERGIE " << QStringList { "chapter:Mechanics", "group:G20", "group:G21", "lesson:Énergie*" } << 1;
        QTest::newRow("across chapters") << "n"
                                         << QStringList { "chapter:Mechanics", "lesson:Newton's laws*", "group:G20",
                                                "group:G21", "lesson:Énergie*", "chapter:Waves", "lesson:Sound*" }
                                         << 3;
        QTest::newRow("a group's own title finds nothing") << "G21" << QStringList {} << 0;
        QTest::newRow("nothing") << "quantum" << QStringList {} << 0;
    }

    void theSearchShowsMatchesWithWhatHoldsThem()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        QFETCH(int, matches);
        QSignalSpy filtered(m_tree.get(), &CourseTreeModel::filterChanged);
        m_tree->setFilter(query);
        QCOMPARE(filtered.size(), 1);
        QCOMPARE(rowsOf(*m_tree), rows);
        QCOMPARE(m_tree->matchCount(), matches);

        // Closing a chapter hides its matches; the search ended, the tree is
        // as before it and nothing is marked.
        if (!rows.isEmpty()) {
            m_tree->toggleExpanded(m_tree->keyAt(0));
            QStringList closed { rows.first() };
            qsizetype next = 1;
            while (next < rows.size() && !rows[next].startsWith(QLatin1String("chapter:")))
                ++next;
            closed.append(rows.mid(next));
            QCOMPARE(rowsOf(*m_tree), closed);
        }
        m_tree->setFilter(QString());
        QCOMPARE(m_tree->matchCount(), 0);
        QCOMPARE(rowsOf(*m_tree), (QStringList { "chapter:Mechanics", "chapter:Waves" }));
    }

    // The fault of addressing by view row: under a search, row 1 shows
    // another lesson than without one. Keys name the same item throughout,
    // and the selection follows the platform's id wherever it is shown; the
    // lesson chosen during a search is in sight after it.
    void keysNameTheSameItemWhateverTheRows()
    {
        m_tree->setFilter(QStringLiteral("sound"));
        QCOMPARE(m_tree->keyAt(1), 9);
        QCOMPARE(*m_tree->item(9)->title, std::string("Sound"));
        m_tree->setSelectedId(31);
        QCOMPARE(m_tree->selectedRow(), 1);
        QVERIFY(m_tree->index(1).data(CourseTreeModel::IsSelectedRole).toBool());
        m_tree->setFilter(QString());
        QCOMPARE(m_tree->rowOf(9), std::optional<int>(3));
        QCOMPARE(m_tree->selectedRow(), 3);
        QCOMPARE(m_tree->keyOf(&m_chapters[1].items->at(1)), std::optional<int>(9));

        // The item's change reaches the row that shows it, and none when hidden.
        QSignalSpy changed(m_tree.get(), &QAbstractItemModel::dataChanged);
        m_chapters[1].items->at(1).auth_has_read = true;
        m_tree->itemChanged(9);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toModelIndex().row(), 3);
        QVERIFY(m_tree->index(3).data(CourseTreeModel::IsReadRole).toBool());
        m_tree->toggleExpanded(7);
        m_tree->itemChanged(9);
        QCOMPARE(changed.size(), 2); // only the chapter's own row for the toggle, nothing more
    }

    // New chapters: new keys, all closed, the search that runs applied to them.
    void aResetKeepsTheSearch()
    {
        m_tree->reveal(5);
        m_tree->setFilter(QStringLiteral("sound"));
        m_chapters = course();
        m_chapters[1].items->at(1).title = "Sound waves";
        m_tree->reset();
        QCOMPARE(rowsOf(*m_tree), (QStringList { "chapter:Waves", "lesson:Sound waves*" }));
        m_tree->setFilter(QString());
        QCOMPARE(rowsOf(*m_tree), (QStringList { "chapter:Mechanics", "chapter:Waves" }));
    }

    void theKeyboardPassesOverEmptyGroups()
    {
        m_tree->reveal(5);
        QCOMPARE(m_tree->nextFocusableRow(5, 1), 7); // over G22 to Waves
        QCOMPARE(m_tree->nextFocusableRow(7, -1), 5);
        QCOMPARE(m_tree->nextFocusableRow(7, 1), 7);
        QCOMPARE(m_tree->nextFocusableRow(0, -1), 0);
    }

private:
    std::vector<ContentModel> m_chapters;
    std::unique_ptr<CourseTreeModel> m_tree;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

QTEST_MAIN(TestCourseTreeModel)
#include "test_course_tree_model.moc"
