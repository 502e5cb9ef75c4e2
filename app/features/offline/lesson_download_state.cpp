#include "lesson_download_state.h"

#include "core/services/translations.h"
#include "di/service_registry.h"
#include "features/offline/offline_lessons.h"
#include "features/session/current_user_controller.h"

#include <cmath>

namespace merdiva {

namespace {

// The speed is measured over this much of the latest transfer.
constexpr qint64 kSpeedWindowMilliseconds = 3000;

} // namespace

LessonDownloadState::LessonDownloadState(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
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
    m_failure.clear();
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
    m_samples.clear();
    if (download == nullptr)
        return;
    connect(download, &LessonDownload::progressChanged, this, [this] {
        sample();
        Q_EMIT changed();
    });
    connect(download, &LessonDownload::statusChanged, this, [this] {
        m_samples.clear();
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
    if (!m_failure.isEmpty())
        return QStringLiteral("failed");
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
    if (!m_failure.isEmpty())
        return m_failure;
    return m_download && m_download->status() == LessonDownload::Status::Failed ? m_download->error() : QString();
}

void LessonDownloadState::sample()
{
    const qint64 now = m_clock.elapsed();
    m_samples.emplace_back(now, m_download->bytesReceived());
    while (m_samples.size() > 2 && now - m_samples.front().first > kSpeedWindowMilliseconds)
        m_samples.pop_front();
}

double LessonDownloadState::speed() const
{
    if (m_samples.size() < 2)
        return 0;
    const auto &[firstTime, firstBytes] = m_samples.front();
    const auto &[lastTime, lastBytes] = m_samples.back();
    if (lastTime <= firstTime)
        return 0;
    return double(lastBytes - firstBytes) * 1000.0 / double(lastTime - firstTime);
}

QString LessonDownloadState::sizeText(qint64 bytes)
{
    if (bytes < 1024 * 1024)
        return translate(QStringLiteral("sizeKilobytes")).arg((bytes + 1023) / 1024);
    return translate(QStringLiteral("sizeMegabytes")).arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

QString LessonDownloadState::durationText(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds
        = QStringLiteral("%1:%2")
              .arg(hours > 0 ? QStringLiteral("%1").arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                             : QString::number(seconds / 60))
              .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QStringLiteral("%1:%2").arg(hours).arg(minutesAndSeconds) : minutesAndSeconds;
}

QString LessonDownloadState::progressText() const
{
    if (!m_download || state() == QStringLiteral("done") || state() == QStringLiteral("none"))
        return {};
    const qint64 received = m_download->bytesReceived();
    const qint64 total = m_download->estimatedTotal();
    QString text = total > 0 ? translate(QStringLiteral("downloadOfTotal")).arg(sizeText(received), sizeText(total))
                             : sizeText(received);
    const double bytesPerSecond = speed();
    if (m_download->status() == LessonDownload::Status::Running && bytesPerSecond > 0) {
        text
            += QStringLiteral(" · ") + translate(QStringLiteral("downloadSpeed")).arg(sizeText(qint64(bytesPerSecond)));
        if (total > received)
            text += QStringLiteral(" · ")
                + translate(QStringLiteral("downloadTimeLeft"))
                      .arg(durationText(qint64(std::ceil(double(total - received) / bytesPerSecond))));
    }
    return text;
}

void LessonDownloadState::download()
{
    OfflineLessons *offline = lessons();
    if (offline == nullptr || !available())
        return;
    m_failure.clear();
    try {
        attach(&offline->download(student(), m_videoUrl));
        m_download->start();
    } catch (const SealedFileError &problem) {
        m_failure = QString::fromUtf8(problem.what());
    }
    Q_EMIT changed();
}

void LessonDownloadState::pause()
{
    if (m_download)
        m_download->pause();
}

void LessonDownloadState::resume()
{
    download();
}

void LessonDownloadState::cancel()
{
    if (m_download)
        m_download->cancel();
    m_failure.clear();
    Q_EMIT changed();
}

void LessonDownloadState::remove()
{
    if (OfflineLessons *offline = lessons(); offline != nullptr && available()) {
        attach(nullptr);
        offline->remove(student(), m_videoUrl);
    }
    m_failure.clear();
    Q_EMIT changed();
}

} // namespace merdiva
