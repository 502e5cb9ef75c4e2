#pragma once

#include "features/offline/download_index.h"
#include "platform/connectivity_service.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <set>
#include <vector>

namespace merdiva {

class LessonDownload;
class OfflineLessons;

// The signed-in student's downloads as one list: queued in the order they
// are asked for and run at most kMaxRunning at once, kept in the student's
// sealed index so a later run lists them again and goes on with those that
// were under way, paused while the network is gone and resumed when it
// returns (only those it paused), and PDF lessons kept sealed beside the
// videos. The transfers themselves are OfflineLessons' LessonDownloads.
class OfflineDownloads : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxRunning = 2;

    OfflineDownloads(OfflineLessons &lessons, ConnectivityService &connectivity, QObject *parent = nullptr);
    ~OfflineDownloads() override;

    // Whose downloads are listed and run; empty when nobody is signed in.
    // The previous student's transfers stop where they are and go on at
    // their next sign-in.
    void setStudent(const QString &student);
    [[nodiscard]] QString student() const { return m_student; }

    [[nodiscard]] const std::vector<DownloadRecord> &records() const { return m_records; }
    [[nodiscard]] const DownloadRecord *record(const QString &url) const;
    // The transfer of a video made in this run, if any.
    [[nodiscard]] LessonDownload *transfer(const QString &url) const;
    // Why the index could not be read (it is then left as it is), or empty.
    [[nodiscard]] QString indexError() const { return m_indexError; }

    // Queues video lessons at the end, in the order given; one already
    // listed is left as it is. How many were added.
    int enqueue(const std::vector<DownloadRecord> &records);
    // The student's buttons. pause: a waiting or running one stops where it
    // is; resume and retry: queued again; cancel: an unfinished one and what
    // it fetched go; remove: a download of any state goes with its file
    // (false, and it stays listed, when the file cannot be deleted).
    void pause(const QString &url);
    void resume(const QString &url);
    void retry(const QString &url);
    void cancel(const QString &url);
    [[nodiscard]] bool remove(const QString &url);
    // Every download of the course goes (the course is no longer the student's).
    void removeCourse(const QString &student, const QString &courseId);

    // Bytes on disk (sealed or in part) of one download, one course, all.
    [[nodiscard]] qint64 diskBytes(const QString &url) const;
    [[nodiscard]] qint64 courseDiskBytes(const QString &courseId) const;
    [[nodiscard]] qint64 totalDiskBytes() const;
    // The course's downloads that are waiting, running or paused.
    [[nodiscard]] int underWay(const QString &courseId) const;

    // Keeps a sealed copy of a PDF lesson downloaded to `plainFile` (which
    // stays where it is) and lists it as done. False when it cannot be kept.
    bool keepPdf(DownloadRecord record, const QString &plainFile);
    // A kept PDF opened to a temporary file of the application's own
    // temporary folder, for the system's viewer; empty when it cannot be.
    // The viewer reads it after this returns, so such files are removed at
    // the next sign-out, at the program's end and at its next start.
    [[nodiscard]] QString openPdf(const QString &url);

    // The video height the signed-in student's downloads take from now on
    // (the highest variant at or below it); one started before keeps its own.
    [[nodiscard]] int preferredHeight() const;
    void setPreferredHeight(int height);

    // Whether the signed-in student keeps anything on this machine.
    [[nodiscard]] bool hasDownloads() const;
    // Deletes everything of the signed-in student (downloads, index, key).
    bool forgetStudent();

Q_SIGNALS:
    // Downloads were added or removed.
    void listChanged();
    // The state, progress or size of one changed.
    void recordChanged(const QString &url);

private:
    [[nodiscard]] DownloadRecord *find(const QString &url);
    [[nodiscard]] std::filesystem::path pdfFile(const QString &url) const;
    void schedule();
    void startTransfer(DownloadRecord &record);
    void followTransfer(const QString &url);
    void setStatus(DownloadRecord &record, DownloadRecord::Status status, DownloadFailure failure = {});
    // Drops a download from the list (its files already gone).
    void forget(const QString &url);
    void save();
    void stopTransfers();
    void onConnectivity(const QList<ConnectivityResult> &links);
    static void removeOpenedPdfs();

    QPointer<OfflineLessons> m_lessons;
    QString m_student;
    std::vector<DownloadRecord> m_records;
    // The transfers this list follows (connected once).
    std::set<const LessonDownload *> m_followed;
    // Paused because the network went; resumed when it returns.
    std::set<QString> m_networkPaused;
    // The download remove() is removing, which OfflineLessons reports back.
    QString m_removing;
    bool m_offline = false;
    QString m_indexError;
};

} // namespace merdiva
