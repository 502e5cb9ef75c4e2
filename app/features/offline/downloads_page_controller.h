#pragma once

#include "di/controller.h"
#include "features/offline/download_progress.h"

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <map>
#include <vector>

namespace merdiva {

class OfflineDownloads;

// The signed-in student's downloads as the downloads page lists them:
// grouped by course (courses in the order their first download was asked
// for), each with its state, progress line and size on disk.
class DownloadListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the downloads page's controller")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        UrlRole = Qt::UserRole + 1,
        KindRole, // "video" or "pdf"
        CourseIdRole,
        CourseTitleRole,
        CourseSizeRole, // the course's bytes on disk, as text
        FirstInCourseRole, // the course's first row, under its heading
        LessonTitleRole,
        StateRole, // "waiting", "running", "paused", "failed" or "done"
        ProgressRole, // 0 to 1; -1 while not known
        ProgressTextRole, // bytes, total, speed and time left
        ErrorRole,
        SizeRole, // the download's bytes on disk, as text
        HeightRole, // the video's variant height; 0 for a PDF or before it is known
    };

    explicit DownloadListModel(OfflineDownloads &downloads, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // The address shown at `row`.
    [[nodiscard]] QString urlAt(int row) const;

    // The buttons of the download of `url`.
    Q_INVOKABLE void pause(const QString &url);
    Q_INVOKABLE void resume(const QString &url);
    Q_INVOKABLE void retry(const QString &url);
    Q_INVOKABLE void cancel(const QString &url);
    // A file that cannot be deleted stays listed, with an error toast.
    Q_INVOKABLE void remove(const QString &url);
    // A kept PDF opened with the system's viewer.
    Q_INVOKABLE void open(const QString &url);

Q_SIGNALS:
    void countChanged();

private:
    void rebuild();
    void onRecordChanged(const QString &url);

    OfflineDownloads &m_downloads;
    std::vector<QString> m_rows;
    std::map<QString, TransferSpeed> m_speeds;
};

// The downloads page: the list (with the student's buttons on each
// download) and the disk space used.
class DownloadsPageController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the downloads route's binding and handed to its page")
    Q_PROPERTY(merdiva::DownloadListModel *list READ list CONSTANT)
    Q_PROPERTY(QString usedText READ usedText NOTIFY usedChanged)
    // The download quality's choices ("720p") and the one chosen (-1: none).
    Q_PROPERTY(QStringList qualities READ qualities CONSTANT)
    Q_PROPERTY(int quality READ quality WRITE setQuality NOTIFY qualityChanged)

public:
    explicit DownloadsPageController(OfflineDownloads &downloads, QObject *parent = nullptr);

    [[nodiscard]] DownloadListModel *list() { return &m_list; }
    // "Space used on this device: 12.5 MB".
    [[nodiscard]] QString usedText() const;

    // The heights the student can choose for their next downloads.
    static constexpr std::array kQualityHeights { 360, 480, 720, 1080 };
    [[nodiscard]] static QStringList qualities();
    // The choice of the height kept; -1 for a height that is none of them.
    [[nodiscard]] int quality() const;
    void setQuality(int choice);

Q_SIGNALS:
    void usedChanged();
    void qualityChanged();

private:
    OfflineDownloads &m_downloads;
    DownloadListModel m_list;
};

// The downloads route's binding: registers the page's controller.
struct DownloadsBindings
{
    static void dependencies();
};

} // namespace merdiva
