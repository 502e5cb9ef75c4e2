#pragma once

#include "features/offline/download_failure.h"
#include "features/offline/sealed_lesson_file.h"

#include <QString>

#include <filesystem>
#include <vector>

namespace merdiva {

// One download as the downloads page lists it and the next run finds it.
struct DownloadRecord
{
    enum class Kind { Video, Pdf };
    // Where a download is in its life; "waiting" is queued behind others.
    enum class Status { Waiting, Running, Paused, Failed, Done };

    QString url; // the lesson's video link, or the PDF's address
    QString courseId;
    QString courseTitle;
    QString lessonId;
    QString lessonTitle;
    Kind kind = Kind::Video;
    int height = 0; // the variant's, once known
    qint64 size = 0; // the lesson's bytes, once finished
    Status status = Status::Waiting;
    DownloadFailure failure; // why it last failed
};

[[nodiscard]] QString statusName(DownloadRecord::Status status);

// The list of one student's downloads, kept sealed with the student's key
// beside their lessons ("downloads.index"), so no title or address is on
// disk in the clear and another student's key reads nothing. Kept in the
// order the downloads were asked for, which is the order they run in.
inline constexpr const char *kDownloadIndexName = "downloads.index";

// The index in `folder`; none there is an empty list. Throws SealedFileError
// when one is there but cannot be opened with `key`, or is damaged.
[[nodiscard]] std::vector<DownloadRecord> readDownloadIndex(const std::filesystem::path &folder, const LessonKey &key);
// Writes the index whole, under a temporary name; throws SealedFileError.
void writeDownloadIndex(
    const std::filesystem::path &folder, const LessonKey &key, const std::vector<DownloadRecord> &records);

} // namespace merdiva
