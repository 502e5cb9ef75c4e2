#pragma once

#include "d_purchased_course_videos_controller.h"

#include "features/offline/download_index.h"
#include "records/content_model.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace merdiva {

// What "Download all" queues of a course: every video lesson with a link
// that the student may view (the rows that can be played, as the read badge
// tells them), in the course's order.
[[nodiscard]] std::vector<DownloadRecord> downloadAllRecords(
    const std::vector<ContentModel> &chapters, const QString &courseId, const QString &courseTitle);

// The course screen's part in the downloads: "Download all" (every video the
// student may view, in the course's order), the badge of the course's
// downloads under way that opens the downloads page, what the shown lesson's
// download is listed under, and the sealed copy of a PDF the screen
// downloaded. Unavailable when downloads are turned off or nobody is signed in.
class CourseDownloads : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(merdiva::DPurchasedCourseVideosController *course READ course WRITE setCourse NOTIFY courseChanged)
    Q_PROPERTY(bool available READ available NOTIFY changed)
    // This course's downloads waiting, running or paused.
    Q_PROPERTY(int underWay READ underWay NOTIFY changed)
    // The selected lesson as the downloads page lists it.
    Q_PROPERTY(QVariantMap selectedLesson READ selectedLesson NOTIFY selectedLessonChanged)

public:
    explicit CourseDownloads(QObject *parent = nullptr);

    [[nodiscard]] DPurchasedCourseVideosController *course() const { return m_course; }
    void setCourse(DPurchasedCourseVideosController *course);
    [[nodiscard]] bool available() const;
    [[nodiscard]] int underWay() const;
    [[nodiscard]] QVariantMap selectedLesson() const;

    // Queues every video lesson the student may view that is not listed yet;
    // how many were queued.
    Q_INVOKABLE int downloadAll();
    // Keeps a sealed copy of the PDF lesson of tree key `key`, downloaded
    // to `filePath` (which stays).
    Q_INVOKABLE bool keepPdf(int key, const QString &filePath);
    // Opens the kept copy of the PDF lesson of tree key `key` with the
    // system's viewer; false when none is kept (an error toast when it is
    // kept but cannot be opened).
    Q_INVOKABLE bool openKeptPdf(int key);
    Q_INVOKABLE static void openDownloadsPage();

Q_SIGNALS:
    void courseChanged();
    void changed();
    void selectedLessonChanged();

private:
    QPointer<DPurchasedCourseVideosController> m_course;
};

} // namespace merdiva
