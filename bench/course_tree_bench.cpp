// Opening the largest course the demo platform has: 10,000 items with groups
// nested 6 deep. Reading its reply into records, and building the tree's rows
// with every chapter and group open, the most a student can unfold.

#include "core/network/api_response_handler.h"
#include "features/player/course_tree_model.h"
#include "test_data.h"

#include <benchmark/benchmark.h>

using namespace merdiva;

namespace {

using Json = nlohmann::ordered_json;

RestResponse largeCourseReply()
{
    const Json reply { { "success", true }, { "status", "retrieved" }, { "data", bench::largeCourseChapters() } };
    return { 200, QString::fromStdString(reply.dump()) };
}

std::vector<ContentModel> largeCourse()
{
    auto chapters = ApiResponseHandler::handleListResponse<ContentModel>(
        largeCourseReply(), &ContentModel::fromJson, QStringLiteral("data"));
    if (!chapters.hasValue())
        qFatal("the large course does not read");
    return chapters.takeValue();
}

// Opening only the top level would leave nested groups closed, so this calls itself on sub_items;
// an item with none ends the recursion.
void openAll(std::vector<ContentItem> &items)
{
    for (ContentItem &item : items) {
        item.isOpen = true;
        openAll(item.sub_items);
    }
}

void BM_LargeCourseReply(benchmark::State &state)
{
    // Built once before the loop, so that generating the course and writing it out as JSON stay
    // out of the measured time.
    const RestResponse reply = largeCourseReply();
    for (auto _ : state) {
        auto chapters = ApiResponseHandler::handleListResponse<ContentModel>(
            reply, &ContentModel::fromJson, QStringLiteral("data"));
        benchmark::DoNotOptimize(chapters);
    }
    // The body is a QString, whose size counts UTF-16 units, so it is converted to UTF-8 to count
    // bytes.
    state.SetBytesProcessed(state.iterations() * reply.body.toUtf8().size());
}
BENCHMARK(BM_LargeCourseReply)->Unit(benchmark::kMillisecond);

void BM_LargeCourseTreeBuild(benchmark::State &state)
{
    std::vector<ContentModel> chapters = largeCourse();
    for (ContentModel &chapter : chapters) {
        // Chapters and items carry separate open flags, and both are set before the tree is made
        // from them, outside the measured loop.
        chapter.isExpanded = true;
        // A chapter may have no items at all, and then there is nothing below it to open.
        if (chapter.items)
            openAll(*chapter.items);
    }
    CourseTreeModel tree(chapters);
    for (auto _ : state) {
        tree.rebuild();
        benchmark::DoNotOptimize(tree.count());
    }
    state.counters["rows"] = tree.count();
}
BENCHMARK(BM_LargeCourseTreeBuild)->Unit(benchmark::kMillisecond);

} // namespace
