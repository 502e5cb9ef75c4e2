/*
 * Runs one student's list of downloads. Videos wait in it until schedule() starts them, in list
 * order and up to kMaxRunning at once, while PDFs come in already downloaded and are sealed and
 * listed as done. Signals from each transfer move its record on, and setStatus() writes the list
 * to disk before it tells listeners. Losing the network pauses what is running and notes it in
 * m_networkPaused, so that its return restarts those records and not the ones the student paused.
 */
#include "offline_downloads.h"

#include "core/utils/logger.h"
#include "features/course_content/pdf_download.h"
#include "features/offline/lesson_download.h"
#include "features/offline/offline_lessons.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sodium.h>

#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>

namespace merdiva {

namespace {

using Status = DownloadRecord::Status;

// A file that is missing or cannot be read counts as 0 bytes, so callers may ask about a file that
// need not exist.
qint64 sizeOf(const std::filesystem::path &path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : qint64(size);
}

// Appends to the whole name and keeps the extension: "ab.lesson" becomes "ab.lesson.part".
std::filesystem::path withSuffix(std::filesystem::path path, const char *suffix)
{
    path += suffix;
    return path;
}

// Where opened PDFs are written: a folder of this program's own inside the
// system's temporary folder.
QString openedPdfFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
        .filePath(QCoreApplication::applicationName() + QStringLiteral("-opened-pdf"));
}

// An empty list and a lone None both mean no network. None beside another link does not count as
// offline.
bool isOffline(const QList<ConnectivityResult> &links)
{
    return links.isEmpty() || (links.size() == 1 && links.front() == ConnectivityResult::None);
}

} // namespace

OfflineDownloads::OfflineDownloads(OfflineLessons &lessons, ConnectivityService &connectivity, QObject *parent)
    : QObject(parent)
    , m_lessons(&lessons)
{
    connect(&connectivity, &ConnectivityService::connectivityChanged, this, &OfflineDownloads::onConnectivity);
    // A lesson the course no longer has is deleted beside this list: it leaves the list too.
    connect(&lessons, &OfflineLessons::downloadRemoved, this, [this](const QString &student, const QString &url) {
        // While remove() deletes a lesson itself, m_removing holds its url and this handler stays
        // out. Otherwise the record would be forgotten here and once more by remove(), with the
        // list saved and signalled twice.
        if (student == m_student && url != m_removing && find(url) != nullptr)
            forget(url);
    });
    // Left by a run that ended without its clean-up.
    removeOpenedPdfs();
}

OfflineDownloads::~OfflineDownloads()
{
    removeOpenedPdfs();
}

// openPdf() leaves its plain copies behind for a viewer to read, so they are cleared here: at the
// start, at the end and on a change of student.
void OfflineDownloads::removeOpenedPdfs()
{
    QDir(openedPdfFolder()).removeRecursively();
}

void OfflineDownloads::setStudent(const QString &student)
{
    if (student == m_student)
        return;
    // Has to run before m_student and m_records change, since transfer() looks a download up by
    // the current student. The records are not saved as paused: the index still says running, and
    // the next load turns that into waiting.
    stopTransfers();
    removeOpenedPdfs();
    m_records.clear();
    m_networkPaused.clear();
    m_indexError.clear();
    m_student = student;
    // A student who never downloaded has no folder, and no key is made here.
    if (!m_student.isEmpty() && m_lessons
        && std::filesystem::exists(m_lessons->folderOf(m_student) / kDownloadIndexName)) {
        try {
            m_records = readDownloadIndex(m_lessons->folderOf(m_student), m_lessons->keyOf(m_student));
        } catch (const SealedFileError &error) {
            // Kept on disk: it may open again (the key's protection back).
            m_indexError = QString::fromUtf8(error.what());
            // While m_indexError is set, save(), enqueue() and keepPdf() do nothing, so an empty
            // list cannot overwrite the index that failed to open.
            logError(QStringLiteral("Offline downloads: the list cannot be read, ") + m_indexError);
        }
        // What was under way when the last run ended goes on.
        for (DownloadRecord &record : m_records) {
            // No transfer stands behind a record just read from disk, and schedule() picks up
            // waiting ones only.
            if (record.status == Status::Running)
                record.status = Status::Waiting;
        }
    }
    Q_EMIT listChanged();
    schedule();
}

// The pointer leads into m_records and goes stale as soon as a record is added or erased. Take a
// copy of the url before calling anything that may change the list.
DownloadRecord *OfflineDownloads::find(const QString &url)
{
    const auto found
        = std::find_if(m_records.begin(), m_records.end(), [&](const DownloadRecord &r) { return r.url == url; });
    return found == m_records.end() ? nullptr : &*found;
}

const DownloadRecord *OfflineDownloads::record(const QString &url) const
{
    // The cast is sound because find() changes nothing itself; the result is handed on as const.
    return const_cast<OfflineDownloads *>(this)->find(url);
}

LessonDownload *OfflineDownloads::transfer(const QString &url) const
{
    return m_lessons && !m_student.isEmpty() ? m_lessons->existingDownload(m_student, url) : nullptr;
}

// Returns how many records were new. It gives 0 without a student or while the index could not be
// read.
int OfflineDownloads::enqueue(const std::vector<DownloadRecord> &records)
{
    if (m_student.isEmpty() || !m_lessons || !m_indexError.isEmpty())
        return 0;
    int added = 0;
    for (DownloadRecord record : records) {
        // Records added earlier in this loop are found too, so a, b, a adds two. A lesson already
        // listed as paused or failed is left as it is; resume() and retry() are for those.
        if (record.url.isEmpty() || find(record.url) != nullptr)
            continue;
        record.kind = DownloadRecord::Kind::Video;
        record.status = Status::Waiting;
        record.failure = {};
        m_records.push_back(std::move(record));
        ++added;
    }
    if (added == 0)
        return 0;
    // Saved once after the loop, not once for each record.
    save();
    Q_EMIT listChanged();
    schedule();
    return added;
}

void OfflineDownloads::schedule()
{
    if (m_offline || !m_lessons || m_student.isEmpty())
        return;
    auto running = std::count_if(
        m_records.begin(), m_records.end(), [](const DownloadRecord &r) { return r.status == Status::Running; });
    // By url: starting one may fail it at once and schedule again.
    QStringList next;
    for (const DownloadRecord &record : m_records) {
        // With a limit of 3 and one running, the first two waiting records are taken and the loop
        // stops.
        if (running + next.size() >= kMaxRunning)
            break;
        if (record.status == Status::Waiting)
            next.append(record.url);
    }
    for (const QString &url : next) {
        // Looked up again by url, since starting the one before may have changed the list or this
        // record's status.
        if (DownloadRecord *record = find(url); record != nullptr && record->status == Status::Waiting)
            startTransfer(*record);
    }
}

void OfflineDownloads::startTransfer(DownloadRecord &record)
{
    const QString url = record.url;
    // Kept in an earlier run, before the list knew it.
    if (m_lessons->downloadedFile(m_student, url)) {
        // The size is taken from the file on disk, as no transfer ran to report it.
        record.size = sizeOf(*m_lessons->downloadedFile(m_student, url));
        setStatus(record, Status::Done);
        return;
    }
    LessonDownload *download = nullptr;
    try {
        download = &m_lessons->download(m_student, url);
    } catch (const SealedFileError &error) {
        // The student's key or folder cannot be made or read.
        logError(QStringLiteral("Offline downloads: ") + QString::fromUtf8(error.what()));
        setStatus(record, Status::Failed, { DownloadFailure::Kind::Disk });
        return;
    }
    // The order of these three steps matters. The signals are connected before the start so that
    // none is missed, and the record is set to running first because the handler ignores a record
    // in another status: a start that fails at once would go unnoticed.
    followTransfer(url);
    setStatus(record, Status::Running);
    download->start();
}

void OfflineDownloads::followTransfer(const QString &url)
{
    LessonDownload *download = transfer(url);
    // A paused transfer can come back as the same object. Connecting it twice would handle each
    // finish or failure twice.
    if (download == nullptr || m_followed.contains(download))
        return;
    m_followed.insert(download);
    // The address has to leave the set with the object, or a later download placed at the same
    // address would pass for one already followed.
    connect(download, &QObject::destroyed, this, [this, download] { m_followed.erase(download); });
    connect(download, &LessonDownload::progressChanged, this, [this, url, download] {
        if (transfer(url) == download)
            Q_EMIT recordChanged(url);
    });
    connect(download, &LessonDownload::statusChanged, this, [this, url, download] {
        // Another student's transfer of the same lesson is not this list's.
        DownloadRecord *record = transfer(url) == download ? find(url) : nullptr;
        // A record the student has paused meanwhile keeps that status, whatever the transfer still
        // reports.
        if (record == nullptr || record->status != Status::Running)
            return;
        switch (download->status()) {
        case LessonDownload::Status::Finished:
            // Size and height are set before setStatus(), which saves the record.
            record->size = download->bytesReceived();
            record->height = download->variantHeight();
            setStatus(*record, Status::Done);
            schedule();
            break;
        case LessonDownload::Status::Failed:
            // Broken off by the network going: it goes on when it returns.
            if (m_offline) {
                // Noted before setStatus(), because the save inside it looks in m_networkPaused to
                // write this record as waiting.
                m_networkPaused.insert(url);
                setStatus(*record, Status::Paused);
            } else {
                setStatus(*record, Status::Failed, download->failure());
            }
            // Either way a slot is free now. While offline this call returns at once.
            schedule();
            break;
        // The list sets these statuses itself when it starts or pauses a transfer, so there is
        // nothing to take over.
        case LessonDownload::Status::Idle:
        case LessonDownload::Status::Paused:
        case LessonDownload::Status::Running:
            break;
        }
    });
}

void OfflineDownloads::setStatus(DownloadRecord &record, Status status, DownloadFailure failure)
{
    record.status = status;
    record.failure = failure;
    // Copied so that the signal does not pass on a reference into a record that a listener may
    // cause to be erased.
    const QString url = record.url;
    save();
    Q_EMIT recordChanged(url);
}

void OfflineDownloads::save()
{
    if (!m_lessons || m_student.isEmpty() || !m_indexError.isEmpty())
        return;
    // What the network paused is, for the next run, still to go on.
    std::vector<DownloadRecord> records = m_records;
    for (DownloadRecord &record : records) {
        if (m_networkPaused.contains(record.url) && record.status == Status::Paused)
            record.status = Status::Waiting;
    }
    try {
        writeDownloadIndex(m_lessons->folderOf(m_student), m_lessons->keyOf(m_student), records);
    } catch (const SealedFileError &error) {
        logError(QStringLiteral("Offline downloads: the list cannot be kept, ") + QString::fromUtf8(error.what()));
    }
}

void OfflineDownloads::pause(const QString &url)
{
    DownloadRecord *record = find(url);
    if (record == nullptr || (record->status != Status::Running && record->status != Status::Waiting))
        return;
    // A waiting record may have no transfer yet; then the status alone keeps schedule() from
    // starting it.
    if (LessonDownload *download = transfer(url))
        download->pause();
    setStatus(*record, Status::Paused);
    // Pausing a running record frees its slot for the next one waiting.
    schedule();
}

void OfflineDownloads::resume(const QString &url)
{
    DownloadRecord *record = find(url);
    if (record == nullptr || record->status != Status::Paused)
        return;
    // The student's own resume: no longer the network's to resume.
    m_networkPaused.erase(url);
    // Goes back to waiting instead of starting directly, so the limit on running transfers holds.
    // Without a network it waits until onConnectivity() schedules again.
    setStatus(*record, Status::Waiting);
    schedule();
}

void OfflineDownloads::retry(const QString &url)
{
    DownloadRecord *record = find(url);
    if (record == nullptr || record->status != Status::Failed)
        return;
    // The record keeps its place in the list, so it comes before waiting ones that were added
    // after it.
    setStatus(*record, Status::Waiting);
    schedule();
}

// Covers whatever is not finished, failed downloads included. A finished one is left alone and
// needs remove().
void OfflineDownloads::cancel(const QString &url)
{
    const DownloadRecord *record = find(url);
    if (record != nullptr && record->status != Status::Done)
        (void)remove(url);
}

bool OfflineDownloads::remove(const QString &url)
{
    const DownloadRecord *record = find(url);
    if (record == nullptr || !m_lessons)
        return false;
    bool removed = true;
    if (record->kind == DownloadRecord::Kind::Pdf) {
        std::error_code error;
        // Removing a file that is already gone sets no error, so its record still leaves the list.
        std::filesystem::remove(pdfFile(url), error);
        removed = !error;
    } else {
        m_removing = url;
        removed = m_lessons->remove(m_student, url);
        m_removing.clear();
    }
    // The record stays listed when the file could not be deleted, so the student can try again.
    if (!removed)
        return false;
    forget(url);
    return true;
}

// Drops the record but touches no lesson file; remove() deletes that beforehand. The last call
// gives a slot this record may have held to the next one.
void OfflineDownloads::forget(const QString &url)
{
    m_networkPaused.erase(url);
    std::erase_if(m_records, [&](const DownloadRecord &r) { return r.url == url; });
    save();
    Q_EMIT listChanged();
    schedule();
}

void OfflineDownloads::removeCourse(const QString &student, const QString &courseId)
{
    // The list holds the current student's records alone, so a course of another student has
    // nothing here to remove.
    if (student != m_student)
        return;
    // The urls are gathered first, because remove() erases from m_records and would break a loop
    // running over it.
    QStringList urls;
    for (const DownloadRecord &record : m_records) {
        if (record.courseId == courseId)
            urls.append(record.url);
    }
    for (const QString &url : urls)
        (void)remove(url);
}

// Shares the lesson's file name and differs in the extension: "ab.lesson" gives "ab.document".
std::filesystem::path OfflineDownloads::pdfFile(const QString &url) const
{
    std::filesystem::path file = m_lessons->fileOf(m_student, url);
    file.replace_extension(".document");
    return file;
}

qint64 OfflineDownloads::diskBytes(const QString &url) const
{
    const DownloadRecord *record = this->record(url);
    if (record == nullptr || !m_lessons)
        return 0;
    try {
        if (record->kind == DownloadRecord::Kind::Pdf)
            return sizeOf(pdfFile(url));
        const std::filesystem::path file = m_lessons->fileOf(m_student, url);
        // A finished lesson and a partial one have different names, and a missing file adds 0, so
        // the sum fits a download at any stage.
        return sizeOf(file) + sizeOf(withSuffix(file, ".part"));
    } catch (const SealedFileError &) {
        return 0;
    }
}

qint64 OfflineDownloads::courseDiskBytes(const QString &courseId) const
{
    qint64 total = 0;
    for (const DownloadRecord &record : m_records) {
        if (record.courseId == courseId)
            total += diskBytes(record.url);
    }
    return total;
}

// Sums the listed records and asks the disk again on each call. Files the list does not know are
// left out.
qint64 OfflineDownloads::totalDiskBytes() const
{
    qint64 total = 0;
    for (const DownloadRecord &record : m_records)
        total += diskBytes(record.url);
    return total;
}

// Paused downloads count as under way; failed and finished ones do not.
int OfflineDownloads::underWay(const QString &courseId) const
{
    return int(std::count_if(m_records.begin(), m_records.end(), [&](const DownloadRecord &r) {
        return r.courseId == courseId
            && (r.status == Status::Waiting || r.status == Status::Running || r.status == Status::Paused);
    }));
}

int OfflineDownloads::preferredHeight() const
{
    // 0 stands for no student, and setPreferredHeight() ignores 0 and below, so that value is not
    // stored as a choice.
    return m_lessons && !m_student.isEmpty() ? m_lessons->preferredHeight(m_student) : 0;
}

void OfflineDownloads::setPreferredHeight(int height)
{
    if (m_lessons && !m_student.isEmpty() && height > 0)
        m_lessons->setPreferredHeight(m_student, height);
}

bool OfflineDownloads::keepPdf(DownloadRecord record, const QString &plainFile)
{
    if (m_student.isEmpty() || !m_lessons || record.url.isEmpty() || !m_indexError.isEmpty())
        return false;
    try {
        const std::filesystem::path file = pdfFile(record.url);
        // Sealed into a .part file and renamed when complete, so a copy that breaks off does not
        // replace a PDF kept earlier.
        const std::filesystem::path part = withSuffix(file, ".part");
        qint64 size = 0;
        {
            std::ifstream in(plainFile.toStdString(), std::ios::binary);
            if (!in)
                throw SealedFileError("the downloaded PDF cannot be read");
            SealedLessonWriter writer(part, m_lessons->keyOf(m_student));
            std::vector<char> chunk(sealed_layout::kDefaultChunkSize);
            // The last read usually comes up short and fails, yet its bytes count, hence the check
            // on gcount(). With chunks of 1000, a file of 2500 bytes gives 1000, 1000 and 500, and
            // the next read gives 0 and ends the loop.
            while (in.read(chunk.data(), std::streamsize(chunk.size())) || in.gcount() > 0) {
                writer.append(std::span<const char>(chunk.data(), std::size_t(in.gcount())));
                size += in.gcount();
            }
            writer.finish();
            sodium_memzero(chunk.data(), chunk.size());
        }
        std::filesystem::rename(part, file);
        // This is the size of the plain PDF. diskBytes() measures the sealed file instead.
        record.size = size;
    } catch (const std::exception &error) {
        logError(QStringLiteral("Offline downloads: a PDF cannot be kept, ") + QString::fromUtf8(error.what()));
        return false;
    }
    record.kind = DownloadRecord::Kind::Pdf;
    record.status = Status::Done;
    record.failure = {};
    // Has to be asked before the record is added, because it decides the signal: a PDF kept again
    // changes its record, a new one changes the list.
    const bool listed = find(record.url) != nullptr;
    if (DownloadRecord *existing = find(record.url))
        *existing = record;
    else
        m_records.push_back(record);
    save();
    if (listed)
        Q_EMIT recordChanged(record.url);
    else
        Q_EMIT listChanged();
    return true;
}

// Unseals the PDF into a plain copy and returns its path, or an empty string when any step fails.
QString OfflineDownloads::openPdf(const QString &url)
{
    const DownloadRecord *record = this->record(url);
    if (record == nullptr || record->kind != DownloadRecord::Kind::Pdf || !m_lessons)
        return {};
    QDir().mkpath(openedPdfFolder());
    // Each opening gets a folder of its own, so two lessons with the same title do not write over
    // each other.
    QTemporaryDir folder(openedPdfFolder() + QStringLiteral("/XXXXXX"));
    if (!folder.isValid())
        return {};
    // Otherwise the folder would be deleted when this function returns, before a viewer could read
    // the file.
    folder.setAutoRemove(false);
    const QString title = record->lessonTitle.isEmpty() ? QStringLiteral("lesson") : record->lessonTitle;
    const QString path = folder.filePath(pdfFileName(title));
    try {
        SealedLessonReader reader(pdfFile(url), m_lessons->keyOf(m_student));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            throw SealedFileError("the PDF cannot be opened");
        // Narrowed to the owner before the first byte of the PDF is written.
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        std::vector<char> chunk(sealed_layout::kDefaultChunkSize);
        for (std::uint64_t at = 0; at < reader.size();) {
            const std::size_t read = reader.read(at, chunk);
            // A read of 0 bytes before the end counts as a failure; without that, "at" would not
            // move and the loop would not end.
            if (read == 0 || out.write(chunk.data(), qint64(read)) != qint64(read))
                throw SealedFileError("the PDF cannot be opened");
            at += read;
        }
        sodium_memzero(chunk.data(), chunk.size());
    } catch (const SealedFileError &error) {
        logError(QStringLiteral("Offline downloads: ") + QString::fromUtf8(error.what()));
        // Automatic removal is off by now, so the half-written copy has to be deleted by hand.
        QDir(folder.path()).removeRecursively();
        return {};
    }
    return path;
}

bool OfflineDownloads::hasDownloads() const
{
    if (m_student.isEmpty() || !m_lessons)
        return false;
    if (!m_records.empty())
        return true;
    // Lessons kept before the list knew them count too; the chosen quality alone does not.
    std::error_code error;
    // A student without a folder gives an end iterator through the error code, and the answer is
    // no.
    for (const auto &entry : std::filesystem::directory_iterator(m_lessons->folderOf(m_student), error)) {
        const auto extension = entry.path().extension();
        if (extension == ".lesson" || extension == ".part" || extension == ".document")
            return true;
    }
    return false;
}

bool OfflineDownloads::forgetStudent()
{
    if (m_student.isEmpty() || !m_lessons)
        return false;
    m_networkPaused.clear();
    // Emptied before the files go, so a removal signalled from removeStudent() finds no record
    // here and does not save an index into the folder being deleted.
    m_records.clear();
    m_indexError.clear();
    const bool gone = m_lessons->removeStudent(m_student);
    Q_EMIT listChanged();
    return gone;
}

// Pauses the transfers but leaves the records as running. setStudent() relies on that to have them
// go on at the next load.
void OfflineDownloads::stopTransfers()
{
    for (const DownloadRecord &record : m_records) {
        if (record.status != Status::Running)
            continue;
        if (LessonDownload *download = transfer(record.url))
            download->pause();
    }
}

void OfflineDownloads::onConnectivity(const QList<ConnectivityResult> &links)
{
    const bool offline = isOffline(links);
    // A change from one network to another leaves this value as it was, so running transfers are
    // not disturbed.
    if (offline == m_offline)
        return;
    m_offline = offline;
    if (offline) {
        for (DownloadRecord &record : m_records) {
            if (record.status != Status::Running)
                continue;
            if (LessonDownload *download = transfer(record.url))
                download->pause();
            // Comes before setStatus() so that the save inside it already writes this record as
            // waiting.
            m_networkPaused.insert(record.url);
            setStatus(record, Status::Paused);
        }
        return;
    }
    // The set is emptied first and the loop runs over the old content, so nothing called inside
    // can change what is being walked.
    for (const QString &url : std::exchange(m_networkPaused, {})) {
        // A record erased or moved on since the network went is passed over; what is still paused
        // goes back to waiting, and schedule() then starts as many as fit.
        if (DownloadRecord *record = find(url); record != nullptr && record->status == Status::Paused)
            setStatus(*record, Status::Waiting);
    }
    schedule();
}

} // namespace merdiva
