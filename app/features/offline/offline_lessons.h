#pragma once

#include "features/offline/lesson_download.h"
#include "features/offline/sealed_lesson_file.h"
#include "platform/mpv_lesson_stream.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace merdiva {

class TokenProtection;

// The students' downloaded lessons on this machine: where each is kept (one
// folder per student under the application's data folder, never the
// documents folder), the key that seals them, the downloads under way, and
// the source the player reads a downloaded lesson from.
class OfflineLessons : public QObject
{
    Q_OBJECT

public:
    // Downloads take the web origin (their Referer) and the media hosts from
    // the deployment settings when they are made.
    OfflineLessons(std::filesystem::path root, std::unique_ptr<TokenProtection> protection,
        QNetworkAccessManager &network, QObject *parent = nullptr);
    ~OfflineLessons() override;

    // The finished download of `videoUrl` for `student`, if there is one.
    [[nodiscard]] std::optional<std::filesystem::path> downloadedFile(const QString &student, const QString &videoUrl);
    // What the player reads that download through; empty when there is none
    // (or the student's key cannot be unsealed here).
    [[nodiscard]] LessonSourceOpener localSource(const QString &student, const QString &videoUrl);

    // The download of `videoUrl` for `student`, made (not started) on first
    // asking. Throws SealedFileError when the student's key cannot be had.
    LessonDownload &download(const QString &student, const QString &videoUrl);
    // The download of `videoUrl` made in this run of the program, if any.
    [[nodiscard]] LessonDownload *existingDownload(const QString &student, const QString &videoUrl) const;
    // Removes the download of `videoUrl`, finished or not.
    // Whether the copy is gone (a download under way is cancelled first).
    [[nodiscard]] bool remove(const QString &student, const QString &videoUrl);

    // The height a student's downloads take (the highest variant at or below
    // it); kept per student, 720 until chosen.
    [[nodiscard]] int preferredHeight(const QString &student);
    void setPreferredHeight(const QString &student, int height);

    // The student's folder, key and the sealed file a download of `videoUrl`
    // keeps (see OfflineDownloads). keyOf and fileOf make the key on first
    // asking and throw SealedFileError when it cannot be had.
    [[nodiscard]] std::filesystem::path folderOf(const QString &student) const;
    [[nodiscard]] LessonKey keyOf(const QString &student);
    [[nodiscard]] std::filesystem::path fileOf(const QString &student, const QString &videoUrl);
    // Everything of the student on this machine: their downloads (those under
    // way cancelled), their folder and their key. Whether the folder is gone.
    [[nodiscard]] bool removeStudent(const QString &student);

Q_SIGNALS:
    // A download was made for `student` (the first time it is asked for in this run).
    void downloadMade(const QString &student, const QString &videoUrl);
    // The download of `videoUrl` is gone (remove() succeeded), whoever removed it.
    void downloadRemoved(const QString &student, const QString &videoUrl);

private:
    std::filesystem::path m_root;
    std::unique_ptr<TokenProtection> m_protection;
    QNetworkAccessManager &m_network;
    std::map<QString, LessonKey> m_keys;
    std::map<std::pair<QString, QString>, std::unique_ptr<LessonDownload>> m_downloads;
};

} // namespace merdiva
