#pragma once

#include "features/offline/download_progress.h"
#include "features/offline/lesson_download.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace merdiva {

class OfflineLessons;

// The download control of the lesson on screen: whether one may be made, how
// far it is (bytes, total, speed, time left, as one text), and the student's
// pause, resume, cancel and delete. The download itself belongs to
// OfflineLessons and goes on when the lesson leaves the screen.
class LessonDownloadState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString videoUrl READ videoUrl WRITE setVideoUrl NOTIFY videoUrlChanged)
    // False when downloads are turned off, nobody is signed in or no lesson is shown.
    Q_PROPERTY(bool available READ available NOTIFY changed)
    // What the downloads page lists the lesson under: "courseId",
    // "courseTitle", "lessonId", "lessonTitle" (set by the course screen).
    Q_PROPERTY(QVariantMap lesson READ lesson WRITE setLesson NOTIFY lessonChanged)
    // "none", "waiting" (queued behind others), "running", "paused", "failed" or "done".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    // 0 to 1; -1 while the size is not known yet.
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    explicit LessonDownloadState(QObject *parent = nullptr);

    [[nodiscard]] QString videoUrl() const { return m_videoUrl; }
    void setVideoUrl(const QString &url);
    [[nodiscard]] QVariantMap lesson() const { return m_lesson; }
    void setLesson(const QVariantMap &lesson);
    [[nodiscard]] bool available() const;
    [[nodiscard]] QString state() const;
    [[nodiscard]] double progress() const;
    [[nodiscard]] QString progressText() const;
    [[nodiscard]] QString error() const;

    Q_INVOKABLE void download();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void remove();

Q_SIGNALS:
    void videoUrlChanged();
    void lessonChanged();
    void changed();

private:
    [[nodiscard]] OfflineLessons *lessons() const;
    [[nodiscard]] QString student() const;
    void attach(LessonDownload *download);
    // Follows the download the queue made for this lesson, if any.
    void attachQueued();
    [[nodiscard]] bool queued() const;

    QString m_videoUrl;
    QVariantMap m_lesson;
    QPointer<LessonDownload> m_download;
    DownloadFailure m_failure;
    TransferSpeed m_speed;
};

} // namespace merdiva
