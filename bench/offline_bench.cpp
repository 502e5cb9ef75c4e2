// Downloaded lessons: sealing and unsealing throughput (and what unsealing
// costs of one core for a 720p lesson), and the download of a lesson's
// variant on loopback against curl fetching the same segments.

#include "features/offline/download_progress.h"
#include "features/offline/lesson_download.h"
#include "features/offline/sealed_lesson_file.h"

#include "demo_platform.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sodium.h>

#include <fstream>

using namespace merdiva;

namespace {

// A 720p lesson's stream, in bytes a second (about 2.5 Mbit/s).
constexpr double k720pBytesPerSecond = 2.5e6 / 8;
constexpr std::size_t kLessonBytes = 32 * 1024 * 1024;

LessonKey benchKey()
{
    LessonKey key {};
    randombytes_buf(key.data(), key.size());
    return key;
}

std::filesystem::path sealedLesson(const QTemporaryDir &dir, const LessonKey &key)
{
    const auto path = std::filesystem::path(dir.filePath(QStringLiteral("lesson")).toStdString());
    SealedLessonWriter writer(path, key);
    std::string block(64 * 1024, 'x');
    for (std::size_t written = 0; written < kLessonBytes; written += block.size())
        writer.append(block);
    writer.finish();
    return path;
}

void BM_SealLesson(benchmark::State &state)
{
    QTemporaryDir dir;
    const LessonKey key = benchKey();
    for (auto _ : state)
        benchmark::DoNotOptimize(sealedLesson(dir, key));
    state.SetBytesProcessed(std::int64_t(state.iterations() * kLessonBytes));
}
BENCHMARK(BM_SealLesson)->Unit(benchmark::kMillisecond);

// Reads as the engine does, in 32 KiB requests; the counter is the share of
// one core that unsealing takes while a 720p lesson plays.
void BM_UnsealLesson(benchmark::State &state)
{
    QTemporaryDir dir;
    const LessonKey key = benchKey();
    const auto path = sealedLesson(dir, key);
    SealedLessonReader reader(path, key);
    std::string buffer(32 * 1024, '\0');
    for (auto _ : state) {
        for (std::uint64_t offset = 0; offset < reader.size(); offset += buffer.size())
            benchmark::DoNotOptimize(reader.read(offset, buffer));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * kLessonBytes));
    // Seconds of unsealing per second of a 720p lesson: the time taken over
    // the seconds of lesson unsealed (a rate, inverted).
    state.counters["core_share_720p"]
        = benchmark::Counter(double(state.iterations()) * double(kLessonBytes) / k720pBytesPerSecond,
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnsealLesson)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<std::string> segmentUrls(const std::string &web)
{
    std::vector<std::string> urls;
    std::ifstream playlist(demo::defaultMediaDir() / "hls" / "offline-lesson" / "v0" / "index.m3u8");
    for (std::string line; std::getline(playlist, line);) {
        if (!line.empty() && line[0] != '#')
            urls.push_back(web + "/hls/offline-lesson/v0/" + line);
    }
    return urls;
}

void BM_DownloadLessonOnLoopback(benchmark::State &state)
{
    demo::DemoOptions options;
    options.log = [](const std::string &) {};
    demo::DemoPlatform platform(options);
    platform.start();
    const QString web = QString::fromStdString(platform.webOrigin());
    QNetworkAccessManager network;
    QTemporaryDir dir;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        LessonDownloadTarget target;
        target.masterUrl = web + QStringLiteral("/hls/offline-lesson/master.m3u8");
        target.referrer = web;
        target.file = std::filesystem::path(dir.filePath(QStringLiteral("lesson")).toStdString());
        // Deleting the last run's 14 MB is no part of this one.
        state.PauseTiming();
        std::filesystem::remove(target.file);
        state.ResumeTiming();
        target.key = benchKey();
        LessonDownload download(target, network);
        QEventLoop loop;
        QObject::connect(&download, &LessonDownload::statusChanged, &loop, [&] {
            if (download.status() != LessonDownload::Status::Running)
                loop.quit();
        });
        download.start();
        loop.exec();
        if (download.status() != LessonDownload::Status::Finished)
            qFatal("the download failed: %s", qPrintable(download_text::failure(download.failure())));
        bytes += download.bytesReceived();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DownloadLessonOnLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same segments fetched by curl, one after another on one connection.
void BM_CurlSameSegmentsOnLoopback(benchmark::State &state)
{
    demo::DemoOptions options;
    options.log = [](const std::string &) {};
    demo::DemoPlatform platform(options);
    platform.start();
    QStringList arguments { QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-H"),
        QStringLiteral("Referer: ") + QString::fromStdString(platform.webOrigin()) };
    for (const std::string &url : segmentUrls(platform.webOrigin()))
        arguments << QString::fromStdString(url) << QStringLiteral("-o") << QStringLiteral("/dev/null");
    std::int64_t bytes = 0;
    for (auto _ : state) {
        QProcess curl;
        curl.start(QStringLiteral("curl"), arguments);
        if (!curl.waitForFinished(120000) || curl.exitCode() != 0)
            qFatal("curl failed");
    }
    for (const std::string &url : segmentUrls(""))
        bytes += std::int64_t(std::filesystem::file_size(demo::defaultMediaDir() / url.substr(1)));
    state.SetBytesProcessed(bytes * state.iterations());
}
BENCHMARK(BM_CurlSameSegmentsOnLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
