// Opening the largest course the demo platform has: 10,000 items with groups
// nested 6 deep. Reading its reply into records, and building the tree's rows
// with every chapter and group open, the most a student can unfold.

#include "core/network/api_response_handler.h"
#include "features/course_content/course_tree_model.h"
#include "test_data.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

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
    auto chapters = ApiResponseHandler::handleListResponse<ContentModel>(largeCourseReply(), QStringLiteral("data"));
    if (!chapters.hasValue())
        qFatal("the large course does not read");
    return chapters.takeValue();
}

// Every chapter and group opened, from the last to the first: those inside a
// closed chapter change no row, so each chapter's rows arrive in one insert.
void openEverything(CourseTreeModel &tree, int keys)
{
    for (int key = keys - 1; key >= 0; --key) {
        const auto kind = tree.kind(key);
        if ((kind == CourseTreeModel::Kind::Chapter || kind == CourseTreeModel::Kind::Group) && !tree.isExpanded(key))
            tree.toggleExpanded(key);
    }
}

int keyCount(const std::vector<ContentModel> &chapters)
{
    int keys = 0;
    const auto count = [&](const auto &self, const std::vector<ContentItem> &items) -> void {
        for (const ContentItem &item : items) {
            ++keys;
            if (kindOfItem(item) == CourseTreeModel::Kind::Group)
                self(self, item.sub_items);
        }
    };
    for (const ContentModel &chapter : chapters) {
        ++keys;
        if (chapter.items)
            count(count, *chapter.items);
    }
    return keys;
}

void BM_LargeCourseReply(benchmark::State &state)
{
    const RestResponse reply = largeCourseReply();
    for (auto _ : state) {
        auto chapters = ApiResponseHandler::handleListResponse<ContentModel>(reply, QStringLiteral("data"));
        benchmark::DoNotOptimize(chapters);
    }
    state.SetBytesProcessed(state.iterations() * reply.body.toUtf8().size());
}
BENCHMARK(BM_LargeCourseReply)->Unit(benchmark::kMillisecond);

// The yardstick of that read: simdjson's parse of the same bytes, from the
// reply's text as the client holds it, with every value visited once as
// reading records would.
std::size_t visitAll(simdjson::dom::element element)
{
    switch (element.type()) {
    case simdjson::dom::element_type::ARRAY: {
        std::size_t count = 1;
        for (simdjson::dom::element child : element.get_array())
            count += visitAll(child);
        return count;
    }
    case simdjson::dom::element_type::OBJECT: {
        std::size_t count = 1;
        for (simdjson::dom::key_value_pair field : element.get_object())
            count += visitAll(field.value);
        return count;
    }
    default:
        return 1;
    }
}

void BM_LargeCourseSimdjsonParse(benchmark::State &state)
{
    const RestResponse reply = largeCourseReply();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        const std::string bytes = reply.body.toStdString();
        simdjson::dom::element document;
        if (parser.parse(bytes).get(document) != simdjson::SUCCESS)
            state.SkipWithError("simdjson refuses the reply");
        benchmark::DoNotOptimize(visitAll(document));
    }
    state.SetBytesProcessed(state.iterations() * reply.body.toUtf8().size());
}
BENCHMARK(BM_LargeCourseSimdjsonParse)->Unit(benchmark::kMillisecond);

// The floor of any reader built on nlohmann (its DOM or its SAX events into
// records): its lexer alone over the same bytes, every event ignored.
struct IgnoredEvents : nlohmann::json_sax<Json>
{
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t &) override { return true; }
    bool string(string_t &) override { return true; }
    bool binary(binary_t &) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t &) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override { return false; }
};

void BM_LargeCourseLexerAlone(benchmark::State &state)
{
    const RestResponse reply = largeCourseReply();
    for (auto _ : state) {
        const std::string bytes = reply.body.toStdString();
        IgnoredEvents events;
        benchmark::DoNotOptimize(Json::sax_parse(bytes, &events));
    }
    state.SetBytesProcessed(state.iterations() * reply.body.toUtf8().size());
}
BENCHMARK(BM_LargeCourseLexerAlone)->Unit(benchmark::kMillisecond);

void BM_LargeCourseTreeBuild(benchmark::State &state)
{
    std::vector<ContentModel> chapters = largeCourse();
    const int keys = keyCount(chapters);
    CourseTreeModel tree(chapters);
    for (auto _ : state) {
        tree.reset();
        openEverything(tree, keys);
        benchmark::DoNotOptimize(tree.count());
    }
    state.counters["rows"] = tree.count();
}
BENCHMARK(BM_LargeCourseTreeBuild)->Unit(benchmark::kMillisecond);

// One key typed into the tree's search, as a student types "lesson 42" and
// clears it: from every lesson matching to a hundred or so. The titles are
// folded at the first search of a course, measured apart.
void BM_LargeCourseSearchKey(benchmark::State &state)
{
    std::vector<ContentModel> chapters = largeCourse();
    CourseTreeModel tree(chapters);
    tree.reset();
    const QString typed = QStringLiteral("lesson 42");
    qsizetype length = 0;
    for (auto _ : state) {
        length = length == typed.size() ? 0 : length + 1;
        tree.setFilter(typed.left(length));
        benchmark::DoNotOptimize(tree.count());
    }
}
BENCHMARK(BM_LargeCourseSearchKey)->Unit(benchmark::kMillisecond);

void BM_LargeCourseFirstSearch(benchmark::State &state)
{
    std::vector<ContentModel> chapters = largeCourse();
    CourseTreeModel tree(chapters);
    for (auto _ : state) {
        tree.reset(); // forgets the folded titles
        tree.setFilter(QStringLiteral("l"));
        benchmark::DoNotOptimize(tree.count());
        tree.setFilter(QString());
    }
}
BENCHMARK(BM_LargeCourseFirstSearch)->Unit(benchmark::kMillisecond);

} // namespace
