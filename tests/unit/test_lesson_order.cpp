// The order in which a course's videos follow each other: the tree's order,
// across chapter and group borders, skipping what cannot play.

#include "features/course_content/lesson_order.h"

#include <QtTest>

using namespace merdiva;

// Builds a small course tree and checks the order of its playable videos, the first of them, and
// the neighbour one step forward or back. The functions return locations, which are positions in
// the tree; itemAt() turns them back into items of the same chapters, and the tests compare ids.
// The metatype declaration lets an optional id be a column of the neighbour table.
Q_DECLARE_METATYPE(std::optional<std::int64_t>)

namespace {

// The default link makes the video playable; passing an empty one makes a video that has to be
// skipped.
ContentItem video(std::int64_t id, std::string link = "https://cdn.example.test/v.m3u8")
{
    ContentItem item;
    item.id = id;
    item.file_type = "video";
    item.video_link = std::move(link);
    return item;
}

// Has a link on purpose: such an item must be skipped for its file type, not for lack of a link.
ContentItem other(std::int64_t id, const char *fileType)
{
    ContentItem item;
    item.id = id;
    item.file_type = fileType;
    item.video_link = "/files/x.pdf";
    return item;
}

// A group has entries but neither file type nor link, so it is a step on the way to a video and
// never a result itself.
ContentItem group(std::int64_t id, std::vector<ContentItem> entries)
{
    ContentItem item;
    item.id = id;
    item.type = "text_lesson";
    item.sub_items = std::move(entries);
    return item;
}

// std::nullopt makes a chapter with no item list at all, which is not the same as an empty list.
ContentModel chapter(std::int64_t id, std::optional<std::vector<ContentItem>> items)
{
    ContentModel made;
    made.id = id;
    made.items = std::move(items);
    return made;
}

// Chapter 1: video 11, a PDF, a video without a link; chapter 2 without
// items; chapter 3: a group holding a group with video 33, then video 34;
// chapter 4: a live session, video 41.
std::vector<ContentModel> course()
{
    std::vector<ContentModel> chapters;
    chapters.push_back(chapter(1, std::vector { video(11), other(12, "pdf"), video(13, "") }));
    chapters.push_back(chapter(2, std::nullopt));
    chapters.push_back(chapter(3, std::vector { group(31, { group(32, { video(33) }) }), video(34) }));
    chapters.push_back(chapter(4, std::vector { other(40, "session"), video(41) }));
    return chapters;
}

} // namespace

class TestLessonOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void videosFollowTheTree()
    {
        const auto chapters = course();
        QList<std::int64_t> ids;
        for (const VideoLocation &location : videosInOrder(chapters))
            ids.append(*itemAt(chapters, location).id);
        // 12 is a PDF, 13 has no link and 40 is a session, so they drop out; 33 comes before 34
        // because the nested groups are walked where they stand.
        QCOMPARE(ids, (QList<std::int64_t> { 11, 33, 34, 41 }));
        // Chapter index 0, then the path of item indexes inside it: video 11 is item 0 of the
        // first chapter.
        QCOMPARE(findFirstVideo(chapters), (std::optional<VideoLocation>(VideoLocation { 0, { 0 } })));
        QCOMPARE(findFirstVideo({}), std::nullopt);
    }

    void neighbours_data()
    {
        // QtTest checks a streamed value against the column's exact type, hence the qint64() casts
        // in the rows.
        QTest::addColumn<qint64>("from");
        QTest::addColumn<int>("step");
        QTest::addColumn<std::optional<std::int64_t>>("to");
        QTest::newRow("past a PDF, a video without a link and an empty chapter, into two groups")
            << qint64(11) << 1 << std::optional<std::int64_t>(33);
        QTest::newRow("out of the groups") << qint64(33) << 1 << std::optional<std::int64_t>(34);
        QTest::newRow("past a live session into the next chapter")
            << qint64(34) << 1 << std::optional<std::int64_t>(41);
        QTest::newRow("the last has no next") << qint64(41) << 1 << std::optional<std::int64_t>();
        QTest::newRow("back into the groups") << qint64(34) << -1 << std::optional<std::int64_t>(33);
        QTest::newRow("back over the empty chapter") << qint64(33) << -1 << std::optional<std::int64_t>(11);
        QTest::newRow("the first has no previous") << qint64(11) << -1 << std::optional<std::int64_t>();
        // 12 is in the tree but not among the playable videos, so there is no position to step
        // from, although 33 comes later.
        QTest::newRow("a lesson that cannot play has no neighbour") << qint64(12) << 1 << std::optional<std::int64_t>();
        QTest::newRow("an unknown id") << qint64(99) << 1 << std::optional<std::int64_t>();
    }

    void neighbours()
    {
        QFETCH(qint64, from);
        QFETCH(int, step);
        QFETCH(std::optional<std::int64_t>, to);
        const auto chapters = course();
        const std::optional<VideoLocation> found = neighbourVideo(chapters, from, step);
        // An item's id is itself optional, so a found id and "no neighbour" compare directly with
        // the expected value.
        QCOMPARE(found ? itemAt(chapters, *found).id : std::nullopt, to);
    }
};

QTEST_MAIN(TestLessonOrder)
#include "test_lesson_order.moc"
