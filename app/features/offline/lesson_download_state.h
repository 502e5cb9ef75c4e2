#pragma once

#include "features/offline/lesson_download.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <deque>
#include <utility>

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
    // "none", "running", "paused", "failed" or "done".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    // 0 to 1; -1 while the size is not known yet.
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    explicit LessonDownloadState(QObject *parent = nullptr);

    [[nodiscard]] QString videoUrl() const { return m_videoUrl; }
    void setVideoUrl(const QString &url);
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

    // "1.5 MB", "820 KB": sizes as the control shows them.
    [[nodiscard]] static QString sizeText(qint64 bytes);
    // "1:05", "12:00:09": a time left.
    [[nodiscard]] static QString durationText(qint64 seconds);

Q_SIGNALS:
    void videoUrlChanged();
    void changed();

private:
    [[nodiscard]] OfflineLessons *lessons() const;
    [[nodiscard]] QString student() const;
    void attach(LessonDownload *download);
    void sample();
    // Bytes a second over the last few seconds; 0 when not known.
    [[nodiscard]] double speed() const;

    QString m_videoUrl;
    QPointer<LessonDownload> m_download;
    QString m_failure;
    QElapsedTimer m_clock;
    // (milliseconds, bytes) of the last few seconds.
    std::deque<std::pair<qint64, qint64>> m_samples;
};

} // namespace merdiva
