#include "downloads_page_controller.h"

#include "core/services/translations.h"
#include "core/utils/toast_utils.h"
#include "di/service_registry.h"
#include "features/course_content/pdf_download.h"
#include "features/offline/lesson_download.h"
#include "features/offline/offline_downloads.h"

#include <algorithm>

namespace merdiva {

DownloadListModel::DownloadListModel(OfflineDownloads &downloads, QObject *parent)
    : QAbstractListModel(parent)
    , m_downloads(downloads)
{
    connect(&downloads, &OfflineDownloads::listChanged, this, &DownloadListModel::rebuild);
    connect(&downloads, &OfflineDownloads::recordChanged, this, &DownloadListModel::onRecordChanged);
    // The failures and sizes are texts of the interface's language.
    if (registry().isRegistered<TranslationService>())
        connect(&registry().find<TranslationService>(), &TranslationService::localeChanged, this, [this] {
            if (!m_rows.empty())
                Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        });
    rebuild();
}

void DownloadListModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    // Grouped by course, each course where its first download is.
    std::vector<QString> courses;
    for (const DownloadRecord &record : m_downloads.records()) {
        if (std::find(courses.begin(), courses.end(), record.courseId) == courses.end())
            courses.push_back(record.courseId);
    }
    for (const QString &course : courses) {
        for (const DownloadRecord &record : m_downloads.records()) {
            if (record.courseId == course)
                m_rows.push_back(record.url);
        }
    }
    std::erase_if(m_speeds, [&](const auto &entry) { return m_downloads.record(entry.first) == nullptr; });
    endResetModel();
    Q_EMIT countChanged();
}

void DownloadListModel::onRecordChanged(const QString &url)
{
    const auto found = std::find(m_rows.begin(), m_rows.end(), url);
    if (found == m_rows.end())
        return;
    const DownloadRecord *record = m_downloads.record(url);
    const LessonDownload *transfer = m_downloads.transfer(url);
    if (record != nullptr && record->status == DownloadRecord::Status::Running && transfer != nullptr)
        m_speeds[url].sample(transfer->bytesReceived());
    else
        m_speeds[url].clear();
    const QModelIndex index = this->index(int(found - m_rows.begin()));
    Q_EMIT dataChanged(index, index);
    // Every row of the course shows the course's size.
    const QString course = record != nullptr ? record->courseId : QString();
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        const DownloadRecord *other = m_downloads.record(m_rows[row]);
        if (other != nullptr && other->courseId == course && m_rows[row] != url) {
            const QModelIndex sibling = this->index(int(row));
            Q_EMIT dataChanged(sibling, sibling, { CourseSizeRole });
        }
    }
}

int DownloadListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString DownloadListModel::urlAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[std::size_t(row)] : QString();
}

QVariant DownloadListModel::data(const QModelIndex &index, int role) const
{
    const DownloadRecord *record = m_downloads.record(urlAt(index.row()));
    if (record == nullptr)
        return {};
    const LessonDownload *transfer
        = record->status == DownloadRecord::Status::Done ? nullptr : m_downloads.transfer(record->url);
    switch (role) {
    case UrlRole:
        return record->url;
    case KindRole:
        return record->kind == DownloadRecord::Kind::Pdf ? QStringLiteral("pdf") : QStringLiteral("video");
    case CourseIdRole:
        return record->courseId;
    case CourseTitleRole:
        return record->courseTitle;
    case CourseSizeRole:
        return download_text::size(m_downloads.courseDiskBytes(record->courseId));
    case FirstInCourseRole:
        return index.row() == 0 || m_downloads.record(urlAt(index.row() - 1))->courseId != record->courseId;
    case LessonTitleRole:
        return record->lessonTitle;
    case StateRole:
        return statusName(record->status);
    case ProgressRole: {
        if (record->status == DownloadRecord::Status::Done)
            return 1.0;
        const qint64 total = transfer != nullptr ? transfer->estimatedTotal() : -1;
        return total > 0 ? std::clamp(double(transfer->bytesReceived()) / double(total), 0.0, 1.0) : -1.0;
    }
    case ProgressTextRole: {
        if (transfer == nullptr)
            return QString();
        const auto speed = m_speeds.find(record->url);
        return download_text::progress(transfer->bytesReceived(), transfer->estimatedTotal(),
            record->status == DownloadRecord::Status::Running && transfer->status() == LessonDownload::Status::Running,
            speed == m_speeds.end() ? 0 : speed->second.bytesPerSecond());
    }
    case ErrorRole:
        return download_text::failure(record->failure);
    case SizeRole:
        return download_text::size(m_downloads.diskBytes(record->url));
    case HeightRole:
        return record->height;
    default:
        return {};
    }
}

QHash<int, QByteArray> DownloadListModel::roleNames() const
{
    return {
        { UrlRole, "url" },
        { KindRole, "kind" },
        { CourseIdRole, "courseId" },
        { CourseTitleRole, "courseTitle" },
        { CourseSizeRole, "courseSize" },
        { FirstInCourseRole, "firstInCourse" },
        { LessonTitleRole, "lessonTitle" },
        { StateRole, "downloadState" },
        { ProgressRole, "progress" },
        { ProgressTextRole, "progressText" },
        { ErrorRole, "error" },
        { SizeRole, "size" },
        { HeightRole, "variantHeight" },
    };
}

DownloadsPageController::DownloadsPageController(OfflineDownloads &downloads, QObject *parent)
    : Controller(parent)
    , m_downloads(downloads)
    , m_list(downloads)
{
    connect(&downloads, &OfflineDownloads::listChanged, this, &DownloadsPageController::usedChanged);
    connect(&downloads, &OfflineDownloads::recordChanged, this, &DownloadsPageController::usedChanged);
    // Another student signed in has their own choice.
    connect(&downloads, &OfflineDownloads::listChanged, this, &DownloadsPageController::qualityChanged);
}

QString DownloadsPageController::usedText() const
{
    return translate(QStringLiteral("downloadsSpaceUsed")).arg(download_text::size(m_downloads.totalDiskBytes()));
}

QStringList DownloadsPageController::qualities()
{
    QStringList names;
    for (const int height : kQualityHeights)
        names.append(QStringLiteral("%1p").arg(height));
    return names;
}

int DownloadsPageController::quality() const
{
    const auto *found = std::find(kQualityHeights.begin(), kQualityHeights.end(), m_downloads.preferredHeight());
    return found == kQualityHeights.end() ? -1 : int(found - kQualityHeights.begin());
}

void DownloadsPageController::setQuality(int choice)
{
    if (choice < 0 || choice >= int(kQualityHeights.size())
        || kQualityHeights.at(std::size_t(choice)) == m_downloads.preferredHeight())
        return;
    m_downloads.setPreferredHeight(kQualityHeights.at(std::size_t(choice)));
    Q_EMIT qualityChanged();
}

void DownloadListModel::pause(const QString &url)
{
    m_downloads.pause(url);
}

void DownloadListModel::resume(const QString &url)
{
    m_downloads.resume(url);
}

void DownloadListModel::retry(const QString &url)
{
    m_downloads.retry(url);
}

void DownloadListModel::cancel(const QString &url)
{
    m_downloads.cancel(url);
}

void DownloadListModel::remove(const QString &url)
{
    if (!m_downloads.remove(url))
        ToastUtils::showError(translate(QStringLiteral("downloadNotDeleted")));
}

void DownloadListModel::open(const QString &url)
{
    const QString file = m_downloads.openPdf(url);
    if (file.isEmpty() || !PdfDownloader::openFile(file))
        ToastUtils::showError(translate(QStringLiteral("downloadNotOpened")));
}

void DownloadsBindings::dependencies()
{
    registry().lazyPut<DownloadsPageController>(
        [] { return std::make_unique<DownloadsPageController>(registry().find<OfflineDownloads>()); });
}

} // namespace merdiva
