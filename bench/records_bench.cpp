// Reading replies into records: the whole path from reply text to records, as
// the data sources run it (depth-limited parse, envelope, read rules).

#include "core/network/api_response_handler.h"
#include "core/utils/redaction.h"
#include "records/content_model.h"
#include "records/course_model.h"
#include "records/notification_model.h"

#include "test_data.h"

#include <benchmark/benchmark.h>

using namespace merdiva;

namespace {

using Json = nlohmann::ordered_json;

// The courses reply with its courses repeated to `count`, each with its own id.
RestResponse courseListReply(std::int64_t count)
{
    Json reply = Json::parse(bench::testDataText("courses_reply.json"));
    const Json samples = reply.at("data");
    Json courses = Json::array();
    for (std::int64_t i = 0; i < count; ++i) {
        Json course = samples.at(std::size_t(i) % samples.size());
        course["id"] = 1000 + i;
        courses.push_back(std::move(course));
    }
    reply["data"] = std::move(courses);
    return { 200, QString::fromStdString(reply.dump()) };
}

// A chapter whose items nest `levels` deep, the deepest the client accepts
// being 512.
RestResponse contentChainReply(std::int64_t levels)
{
    std::string text = "{\"data\":[{\"id\":1,\"items\":[";
    for (std::int64_t level = 1; level <= levels; ++level)
        text += "{\"id\":" + std::to_string(level) + (level < levels ? ",\"sub_items\":[" : "");
    for (std::int64_t level = levels; level >= 1; --level)
        text += level < levels ? "]}" : "}";
    return { 200, QString::fromStdString(text + "]}]}") };
}

void BM_CourseListReply(benchmark::State &state)
{
    const RestResponse reply = courseListReply(state.range(0));
    for (auto _ : state) {
        auto courses = ApiResponseHandler::handleListResponse<CourseModel>(reply, QStringLiteral("data"));
        benchmark::DoNotOptimize(courses);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * reply.body.toUtf8().size());
}
BENCHMARK(BM_CourseListReply)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ContentChainReply(benchmark::State &state)
{
    const RestResponse reply = contentChainReply(state.range(0));
    for (auto _ : state) {
        auto chapters = ApiResponseHandler::handleListResponse<ContentModel>(reply, QStringLiteral("data"));
        benchmark::DoNotOptimize(chapters);
    }
}
BENCHMARK(BM_ContentChainReply)->Arg(16)->Arg(512)->Unit(benchmark::kMicrosecond);

// A reply of about 1 MB: the courses of courses_reply.json, or the chapters of
// the large demo course, repeated until the text reaches 1,000,000 bytes.
RestResponse megabyteReply(bool content)
{
    if (!content) {
        std::int64_t count = 100;
        while (courseListReply(count).body.size() < 1000000)
            count += 50;
        return courseListReply(count);
    }
    Json chapters = Json::array();
    for (const Json &chapter : bench::largeCourseChapters()) {
        chapters.push_back(chapter);
        if (Json { { "data", chapters } }.dump().size() >= 1000000)
            break;
    }
    return { 200, QString::fromStdString(Json { { "data", chapters } }.dump()) };
}

// Ours: the reply's text into records, as a data source reads it.
void BM_MegabyteReply(benchmark::State &state)
{
    const bool content = state.range(0) == 1;
    const RestResponse reply = megabyteReply(content);
    for (auto _ : state) {
        if (content) {
            auto chapters = ApiResponseHandler::handleListResponse<ContentModel>(reply, QStringLiteral("data"));
            benchmark::DoNotOptimize(chapters);
        } else {
            auto courses = ApiResponseHandler::handleListResponse<CourseModel>(reply, QStringLiteral("data"));
            benchmark::DoNotOptimize(courses);
        }
    }
    state.SetBytesProcessed(state.iterations() * reply.body.toUtf8().size());
    state.SetLabel(content ? "content" : "course list");
}
BENCHMARK(BM_MegabyteReply)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The yardstick: nlohmann's own parse of the same bytes, nothing more.
void BM_MegabyteRawParse(benchmark::State &state)
{
    const std::string bytes = megabyteReply(state.range(0) == 1).body.toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(bytes));
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
    state.SetLabel(state.range(0) == 1 ? "content" : "course list");
}
BENCHMARK(BM_MegabyteRawParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every exchange's body passes the redaction before it is logged.
void BM_RedactedReplyText(benchmark::State &state)
{
    const QString body = courseListReply(state.range(0)).body;
    for (auto _ : state)
        benchmark::DoNotOptimize(redactedText(body));
    state.SetBytesProcessed(state.iterations() * body.toUtf8().size());
}
BENCHMARK(BM_RedactedReplyText)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_SortUnreadFirst(benchmark::State &state)
{
    std::vector<NotificationModel> notifications(std::size_t(state.range(0)));
    for (std::size_t i = 0; i < notifications.size(); ++i) {
        notifications[i].id = std::int64_t(i);
        notifications[i].status = i % 3 == 0 ? std::optional<std::string>("unread")
            : i % 7 == 0                     ? std::nullopt
                                             : std::optional<std::string>("read");
    }
    for (auto _ : state) {
        auto copy = notifications;
        sortUnreadFirst(copy);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_SortUnreadFirst)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
