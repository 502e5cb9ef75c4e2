#pragma once

#include "features/offline/download_failure.h"
#include "features/offline/sealed_lesson_file.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace merdiva {

class BackgroundSealer;
class SealedStateWriter;

// What one lesson's download is asked to fetch and where it keeps it.
struct LessonDownloadTarget
{
    QString masterUrl; // the lesson's link, as the player would stream it
    QString referrer; // the web origin: the one header the stream gets
    QStringList mediaHosts; // the deployment's media hosts (empty: any)
    int preferredHeight = 720;
    std::filesystem::path file; // the finished, sealed lesson
    LessonKey key {};
};

// Downloads a video lesson as the player streams it, with the same rules (the
// lesson-link check for every address, the Referer alone, TLS verified), and
// seals the variant's segments, concatenated, into one file. While it runs
// the file is "<file>.part" with a sealed state beside it ("<file>.state":
// the segment list and where each began), so a transfer stopped by pause, a
// lost connection or the program's end goes on from its last whole chunk
// with a Range request. The next segment is asked for while the current one
// comes in and is sealed (two transfers at most).
class LessonDownload : public QObject
{
    Q_OBJECT

public:
    enum class Status { Idle, Running, Paused, Finished, Failed };
    Q_ENUM(Status)

    LessonDownload(LessonDownloadTarget target, QNetworkAccessManager &network, QObject *parent = nullptr);
    ~LessonDownload() override;

    // Starts, or goes on from where an earlier run of this target stopped.
    void start();
    // Stops the transfer, keeping what is sealed so far for start().
    void pause();
    // Stops and removes everything of the unfinished download.
    void cancel();

    [[nodiscard]] Status status() const { return m_status; }
    // Why it last failed; the detail is in the log.
    [[nodiscard]] DownloadFailure failure() const { return m_failure; }
    // Plaintext bytes of the lesson held so far (sealed, queued for sealing or
    // in the open chunk).
    [[nodiscard]] qint64 bytesReceived() const { return m_bytesReceived; }
    [[nodiscard]] int segmentsDone() const { return m_segmentsDone; }
    [[nodiscard]] int segmentCount() const { return int(m_segments.size()); }
    [[nodiscard]] int variantHeight() const { return m_variantHeight; }
    // The lesson's size as far as it can be told: exact once finished, else
    // the segments begun so far extrapolated to all; -1 before any.
    [[nodiscard]] qint64 estimatedTotal() const;

    [[nodiscard]] std::filesystem::path partFile() const;
    [[nodiscard]] std::filesystem::path stateFile() const;

Q_SIGNALS:
    void statusChanged();
    void progressChanged();

private:
    QCoro::Task<> run(quint64 generation);
    // The body of a small file (a playlist), or nothing, failed.
    QCoro::Task<std::optional<QByteArray>> fetchText(QUrl url);
    // Seals segment `index` from byte `from` of it; false when it failed.
    QCoro::Task<bool> fetchSegment(int index, qint64 from);
    QCoro::Task<bool> planDownload();
    void saveState();
    bool loadState();
    void abortTransfer();
    // Asks for segment `index` ahead, its bytes held by the reply (in memory)
    // until the segment before it is sealed.
    void prefetch(int index);
    void setStatus(Status status);
    // `detail`, for the log, says what the student's `failure` does not.
    void fail(DownloadFailure failure, const QString &detail);
    [[nodiscard]] QNetworkReply *send(const QUrl &url, qint64 from);

    LessonDownloadTarget m_target;
    QNetworkAccessManager &m_network;
    QPointer<QNetworkReply> m_reply;
    // The next segment's transfer, sent while the current one is sealed: at
    // most two are under way.
    QPointer<QNetworkReply> m_nextReply;
    int m_nextIndex = -1;
    std::unique_ptr<BackgroundSealer> m_writer;
    std::unique_ptr<SealedStateWriter> m_stateWriter;
    QUrl m_variantUrl;
    int m_variantHeight = 0;
    std::vector<QUrl> m_segments;
    // Where each segment begins in the lesson, for those begun so far.
    std::vector<qint64> m_starts;
    // The length of the segment under way, when its reply announced it.
    qint64 m_currentLength = -1;
    int m_segmentsDone = 0;
    qint64 m_bytesReceived = 0;
    Status m_status = Status::Idle;
    DownloadFailure m_failure;
    // Each start() runs under a new number; a run from before a pause ends
    // when it sees another.
    quint64 m_generation = 0;
};

} // namespace merdiva
