// One GET through the whole client path on loopback: headers (with the token
// read from the settings store), the request, the reply decoded, the exchange
// log, and the records read from it.

#include "core/network/api_response_handler.h"
#include "core/network/rest_api_service.h"
#include "core/services/hive_services.h"
#include "records/course_model.h"
#include "support/backend_fixture.h"
#include "support/fake_platform.h"
#include "support/run_task.h"

#include "test_data.h"

#include <benchmark/benchmark.h>

using namespace merdiva;
using namespace merdiva::test;

namespace {

void BM_GetCoursesOnLoopback(benchmark::State &state)
{
    FakePlatform platform;
    platform.scriptApi("GET", "courses", FakePlatform::Reply { .body = bench::testDataText("courses_reply.json") });
    BackendFixture backend(QString::fromStdString(platform.origin()));
    backend.hive().setToken(QStringLiteral("7|benchmark"));
    const QueryParameters query { { QStringLiteral("offset"), QStringLiteral("0") },
        { QStringLiteral("limit"), QStringLiteral("10") } };
    for (auto _ : state) {
        const RestResponse reply = runTask(RestApiService::get(QStringLiteral("courses"), query));
        auto courses = ApiResponseHandler::handleListResponse<CourseModel>(reply, QStringLiteral("data"));
        if (!courses.hasValue())
            qFatal("the courses request failed");
        benchmark::DoNotOptimize(courses);
    }
}
BENCHMARK(BM_GetCoursesOnLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
