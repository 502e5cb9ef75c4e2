#include "lesson_download_state.h"

#include "core/services/translations.h"
#include "core/utils/logger.h"
#include "core/utils/toast_utils.h"
#include "di/service_registry.h"
#include "features/offline/offline_downloads.h"
#include "features/offline/offline_lessons.h"
#include "features/session/current_user_controller.h"

namespace merdiva {

namespace {

OfflineDownloads *queue()
{
    return registry().isRegistered<OfflineDownloads>() ? &registry().find<OfflineDownloads>() : nullptr;
}

} // namespace

LessonDownloadState::LessonDownloadState(QObject *parent)
    : QObject(parent)
{
    // The failure is a text of the interface's language.
    if (registry().isRegistered<TranslationService>())
        connect(&registry().find<TranslationService>(), &TranslationService::localeChanged, this,
            &LessonDownloadState::changed);
    // The downloads page and "Download all" change this lesson's download too.
    if (OfflineDownloads *downloads = queue()) {
        connect(downloads, &OfflineDownloads::recordChanged, this, [this](const QString &url) {
            if (url == m_videoUrl) {
                attachQueued();
                Q_EMIT changed();
            }
        });
        connect(downloads, &OfflineDownloads::listChanged, this, [this] {
            attachQueued();
            Q_EMIT changed();
        });
    }
}

bool LessonDownloadState::queued() const
{
    OfflineDownloads *downloads = queue();
    return downloads != nullptr && downloads->record(m_videoUrl) != nullptr;
}

void LessonDownloadState::attachQueued()
{
    OfflineDownloads *downloads = queue();
    LessonDownload *download = downloads != nullptr && available() ? downloads->transfer(m_videoUrl) : nullptr;
    if (download != nullptr && download != m_download.data())
        attach(download);
}

void LessonDownloadState::setLesson(const QVariantMap &lesson)
{
    if (lesson == m_lesson)
        return;
    m_lesson = lesson;
    Q_EMIT lessonChanged();
}

OfflineLessons *LessonDownloadState::lessons() const
{
    return registry().isRegistered<OfflineLessons>() ? &registry().find<OfflineLessons>() : nullptr;
}

QString LessonDownloadState::student() const
{
    const auto &user = registry().find<CurrentUserController>().desktopUser();
    return user && user->id ? QString::number(*user->id) : QString();
}

void LessonDownloadState::setVideoUrl(const QString &url)
{
    if (url == m_videoUrl)
        return;
    m_videoUrl = url;
    m_failure = {};
    attach(nullptr);
    // A download already under way for this lesson is shown, not a new one.
    if (OfflineLessons *offline = lessons(); offline != nullptr && available())
        attach(offline->existingDownload(student(), url));
    Q_EMIT videoUrlChanged();
    Q_EMIT changed();
}

void LessonDownloadState::attach(LessonDownload *download)
{
    if (m_download)
        m_download->disconnect(this);
    m_download = download;
    m_speed.clear();
    if (download == nullptr)
        return;
    connect(download, &LessonDownload::progressChanged, this, [this] {
        m_speed.sample(m_download->bytesReceived());
        Q_EMIT changed();
    });
    connect(download, &LessonDownload::statusChanged, this, [this] {
        m_speed.clear();
        Q_EMIT changed();
    });
}

bool LessonDownloadState::available() const
{
    return lessons() != nullptr && !m_videoUrl.isEmpty() && !student().isEmpty();
}

QString LessonDownloadState::state() const
{
    if (!available())
        return QStringLiteral("none");
    if (m_failure.failed())
        return QStringLiteral("failed");
    if (OfflineDownloads *downloads = queue()) {
        if (const DownloadRecord *record = downloads->record(m_videoUrl))
            return record->status == DownloadRecord::Status::Done ? QStringLiteral("done") : statusName(record->status);
    }
    if (m_download) {
        switch (m_download->status()) {
        case LessonDownload::Status::Running:
            return QStringLiteral("running");
        case LessonDownload::Status::Paused:
            return QStringLiteral("paused");
        case LessonDownload::Status::Failed:
            return QStringLiteral("failed");
        case LessonDownload::Status::Finished:
            return QStringLiteral("done");
        case LessonDownload::Status::Idle:
            break;
        }
    }
    // Downloaded in an earlier run of the program.
    if (lessons()->downloadedFile(student(), m_videoUrl))
        return QStringLiteral("done");
    return QStringLiteral("none");
}

double LessonDownloadState::progress() const
{
    if (!m_download)
        return -1;
    const qint64 total = m_download->estimatedTotal();
    if (total <= 0)
        return -1;
    return std::clamp(double(m_download->bytesReceived()) / double(total), 0.0, 1.0);
}

QString LessonDownloadState::error() const
{
    if (m_failure.failed())
        return download_text::failure(m_failure);
    if (OfflineDownloads *downloads = queue()) {
        if (const DownloadRecord *record = downloads->record(m_videoUrl))
            return download_text::failure(record->failure);
    }
    return m_download && m_download->status() == LessonDownload::Status::Failed
        ? download_text::failure(m_download->failure())
        : QString();
}

QString LessonDownloadState::progressText() const
{
    const QString shown = state();
    if (!m_download || shown == QStringLiteral("done") || shown == QStringLiteral("none"))
        return {};
    return download_text::progress(m_download->bytesReceived(), m_download->estimatedTotal(),
        m_download->status() == LessonDownload::Status::Running, m_speed.bytesPerSecond());
}

void LessonDownloadState::download()
{
    OfflineLessons *offline = lessons();
    if (offline == nullptr || !available())
        return;
    m_failure = {};
    if (OfflineDownloads *downloads = queue()) {
        // Listed on the downloads page, and run in the queue's turn.
        if (const DownloadRecord *record = downloads->record(m_videoUrl)) {
            if (record->status == DownloadRecord::Status::Failed)
                downloads->retry(m_videoUrl);
            else
                downloads->resume(m_videoUrl);
        } else {
            DownloadRecord asked;
            asked.url = m_videoUrl;
            asked.courseId = m_lesson.value(QStringLiteral("courseId")).toString();
            asked.courseTitle = m_lesson.value(QStringLiteral("courseTitle")).toString();
            asked.lessonId = m_lesson.value(QStringLiteral("lessonId")).toString();
            asked.lessonTitle = m_lesson.value(QStringLiteral("lessonTitle")).toString();
            (void)downloads->enqueue({ asked });
            // The index's problem is in the log.
            if (!downloads->indexError().isEmpty())
                m_failure = { DownloadFailure::Kind::Other };
        }
        attachQueued();
        Q_EMIT changed();
        return;
    }
    try {
        attach(&offline->download(student(), m_videoUrl));
        m_download->start();
    } catch (const SealedFileError &problem) {
        // The student's key or folder cannot be made or read.
        logError(QStringLiteral("Lesson download: ") + QString::fromUtf8(problem.what()));
        m_failure = { DownloadFailure::Kind::Disk };
    }
    Q_EMIT changed();
}

void LessonDownloadState::pause()
{
    if (OfflineDownloads *downloads = queue(); downloads != nullptr && queued())
        downloads->pause(m_videoUrl);
    else if (m_download)
        m_download->pause();
}

void LessonDownloadState::resume()
{
    download();
}

void LessonDownloadState::cancel()
{
    if (OfflineDownloads *downloads = queue(); downloads != nullptr && queued())
        downloads->cancel(m_videoUrl);
    else if (m_download)
        m_download->cancel();
    m_failure = {};
    Q_EMIT changed();
}

void LessonDownloadState::remove()
{
    if (OfflineLessons *offline = lessons(); offline != nullptr && available()) {
        attach(nullptr);
        OfflineDownloads *downloads = queue();
        // The copy stays shown as kept, since it is.
        if (downloads != nullptr && queued() ? !downloads->remove(m_videoUrl) : !offline->remove(student(), m_videoUrl))
            ToastUtils::showError(translate(QStringLiteral("downloadNotDeleted")));
    }
    m_failure = {};
    Q_EMIT changed();
}

} // namespace merdiva
