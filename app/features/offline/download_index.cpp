#include "download_index.h"

#include <sodium.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace merdiva {

namespace {

constexpr std::array kStatusNames { "waiting", "running", "paused", "failed", "done" };
// By DownloadFailure::Kind; the stored form, so only ever added to.
constexpr std::array kFailureNames { "", "other", "connection", "server", "address", "disk", "damaged" };

// A record kept before failures had kinds, or with a kind a later version
// added, reads as a failure of unknown cause.
DownloadFailure failureOf(const nlohmann::json &record, DownloadRecord::Status status)
{
    if (status != DownloadRecord::Status::Failed)
        return {};
    const std::string name = record.value("failure", std::string());
    const auto *found = std::find(kFailureNames.begin() + 1, kFailureNames.end(), name);
    if (found == kFailureNames.end())
        return { DownloadFailure::Kind::Other };
    return { DownloadFailure::Kind(found - kFailureNames.begin()), record.value("failureStatus", 0) };
}

DownloadRecord::Status statusFromName(const std::string &name)
{
    const auto *found = std::find(kStatusNames.begin(), kStatusNames.end(), name);
    if (found == kStatusNames.end())
        throw SealedFileError("the download index names an unknown status");
    return DownloadRecord::Status(found - kStatusNames.begin());
}

std::string text(const QString &value)
{
    return value.toStdString();
}

QString textOf(const nlohmann::json &record, const char *name)
{
    return QString::fromStdString(record.value(name, std::string()));
}

} // namespace

QString statusName(DownloadRecord::Status status)
{
    return QString::fromLatin1(kStatusNames.at(std::size_t(status)));
}

std::vector<DownloadRecord> readDownloadIndex(const std::filesystem::path &folder, const LessonKey &key)
{
    std::vector<DownloadRecord> records;
    const std::filesystem::path file = folder / kDownloadIndexName;
    if (!std::filesystem::exists(file))
        return records;
    std::string plain = readSealedFile(file, key);
    try {
        const auto index = nlohmann::json::parse(plain);
        sodium_memzero(plain.data(), plain.size());
        for (const auto &entry : index.at("downloads")) {
            DownloadRecord record;
            record.url = textOf(entry, "url");
            record.courseId = textOf(entry, "courseId");
            record.courseTitle = textOf(entry, "courseTitle");
            record.lessonId = textOf(entry, "lessonId");
            record.lessonTitle = textOf(entry, "lessonTitle");
            record.kind
                = entry.value("kind", std::string()) == "pdf" ? DownloadRecord::Kind::Pdf : DownloadRecord::Kind::Video;
            record.height = entry.value("height", 0);
            record.size = entry.value("size", qint64(0));
            record.status = statusFromName(entry.value("status", std::string("waiting")));
            record.failure = failureOf(entry, record.status);
            if (!record.url.isEmpty())
                records.push_back(std::move(record));
        }
    } catch (const nlohmann::json::exception &) {
        sodium_memzero(plain.data(), plain.size());
        throw SealedFileError("the download index is damaged");
    }
    return records;
}

void writeDownloadIndex(
    const std::filesystem::path &folder, const LessonKey &key, const std::vector<DownloadRecord> &records)
{
    nlohmann::json downloads = nlohmann::json::array();
    for (const DownloadRecord &record : records) {
        downloads.push_back({
            { "url", text(record.url) },
            { "courseId", text(record.courseId) },
            { "courseTitle", text(record.courseTitle) },
            { "lessonId", text(record.lessonId) },
            { "lessonTitle", text(record.lessonTitle) },
            { "kind", record.kind == DownloadRecord::Kind::Pdf ? "pdf" : "video" },
            { "height", record.height },
            { "size", record.size },
            { "status", text(statusName(record.status)) },
        });
        if (record.failure.failed()) {
            downloads.back()["failure"] = kFailureNames.at(std::size_t(record.failure.kind));
            downloads.back()["failureStatus"] = record.failure.status;
        }
    }
    std::string plain = nlohmann::json { { "downloads", downloads } }.dump();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    writeSealedFile(folder / kDownloadIndexName, key, plain);
    sodium_memzero(plain.data(), plain.size());
}

} // namespace merdiva
