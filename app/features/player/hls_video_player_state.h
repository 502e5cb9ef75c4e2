#pragma once

#include "platform/mpv_player.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>

namespace merdiva {

class WakeLock;

// One lesson video: the engine player, the speed and its button, the quality
// choice, full screen, the keyboard, keeping the display awake and where the
// student left the lesson. A new URL is the next lesson on the same engine,
// which starts as a new player would (speed, volume, quality, the end).
class HlsVideoPlayerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString videoUrl READ videoUrl WRITE setVideoUrl NOTIFY videoUrlChanged)
    Q_PROPERTY(merdiva::MpvPlayer *player READ player CONSTANT)
    Q_PROPERTY(double playbackSpeed READ playbackSpeed NOTIFY playbackSpeedChanged)
    Q_PROPERTY(QString speedLabel READ speedLabel NOTIFY playbackSpeedChanged)
    Q_PROPERTY(QVariantList speedChoices READ speedChoices CONSTANT)
    Q_PROPERTY(bool showControls READ showControls NOTIFY showControlsChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen WRITE setFullScreen NOTIFY fullScreenChanged)
    // "Auto", then each video variant by its height ("720p").
    Q_PROPERTY(QStringList qualityLabels READ qualityLabels NOTIFY qualityChanged)
    Q_PROPERTY(int qualityIndex READ qualityIndex NOTIFY qualityChanged)
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    // Milliseconds from the URL to the first drawn frame; -1 before it.
    Q_PROPERTY(int firstFrameMilliseconds READ firstFrameMilliseconds NOTIFY firstFrameMillisecondsChanged)
    // Whether the course has a lesson after or before this one, as the
    // course screen tells; the controls and N / P follow them.
    Q_PROPERTY(bool hasNextLesson READ hasNextLesson WRITE setHasNextLesson NOTIFY neighboursChanged)
    Q_PROPERTY(bool hasPreviousLesson READ hasPreviousLesson WRITE setHasPreviousLesson NOTIFY neighboursChanged)

public:
    static constexpr double kSpeeds[] = { 0.5, 1.0, 1.5, 2.0 };
    static constexpr double kSeekStep = 5;
    static constexpr double kLongSeekStep = 10;
    static constexpr double kVolumeStep = 5;
    // The position is written when it has moved this far since the last write.
    static constexpr double kPositionSaveStep = 5;
    // A lesson watched this far counts as watched to its end.
    static constexpr double kFinishedShare = 0.95;

    explicit HlsVideoPlayerState(QObject *parent = nullptr);
    ~HlsVideoPlayerState() override;

    [[nodiscard]] QString videoUrl() const { return m_videoUrl; }
    void setVideoUrl(const QString &url);
    [[nodiscard]] MpvPlayer *player() const { return m_player; }
    [[nodiscard]] double playbackSpeed() const { return m_playbackSpeed; }
    [[nodiscard]] QString speedLabel() const { return speedText(m_playbackSpeed); }
    [[nodiscard]] static QVariantList speedChoices();
    [[nodiscard]] bool showControls() const { return m_showControls; }
    [[nodiscard]] bool fullScreen() const { return m_fullScreen; }
    void setFullScreen(bool fullScreen);
    [[nodiscard]] QStringList qualityLabels() const;
    [[nodiscard]] int qualityIndex() const;
    [[nodiscard]] QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    [[nodiscard]] int firstFrameMilliseconds() const { return m_firstFrameMilliseconds; }
    [[nodiscard]] bool hasNextLesson() const { return m_hasNextLesson; }
    void setHasNextLesson(bool has);
    [[nodiscard]] bool hasPreviousLesson() const { return m_hasPreviousLesson; }
    void setHasPreviousLesson(bool has);

    // "0.5x", "1.0x", "2.0x": the shortest decimal with a digit after the point.
    Q_INVOKABLE static QString speedText(double speed);
    // "0:05", "12:40", "1:02:03": a place in the lesson as the controls show it.
    Q_INVOKABLE static QString clockText(double seconds);

    Q_INVOKABLE void _toggleControls();
    Q_INVOKABLE void _setPlaybackSpeed(double speed);
    // 0 is "Auto".
    Q_INVOKABLE void setQuality(int index);
    // A key of the player's shortcuts (Qt::Key, as KeyboardShortcuts lists
    // them); false when it is none.
    Q_INVOKABLE bool handleKey(int key);
    // The controls' next and previous buttons: asked of the course screen.
    Q_INVOKABLE void requestNextLesson();
    Q_INVOKABLE void requestPreviousLesson();

    // Stops the current stream, then opens `videoUrl` with the web origin as
    // Referer, from where the student left it; the engine opens it once the
    // stop is done.
    QCoro::Task<> _initPlayer();

Q_SIGNALS:
    void videoUrlChanged();
    void playbackSpeedChanged();
    void showControlsChanged();
    void fullScreenChanged();
    void qualityChanged();
    void windowChanged();
    void firstFrameMillisecondsChanged();
    void neighboursChanged();
    // The lesson played to its end or past kFinishedShare of it; once for each URL given.
    void lessonFinished();
    void nextLessonRequested();
    void previousLessonRequested();
    // "?" or F1: the course screen shows every key.
    void shortcutsRequested();
    // Another URL after one that played: the view starts its own parts anew
    // (the watermark).
    void lessonReplaced();

private:
    void startNextLesson();
    void onPlayingChanged();
    void finishOnce();
    void onFirstFrame();
    void rememberPosition(bool force);
    void pauseInBackground();
    void dispose();
    [[nodiscard]] QString studentKey() const;

    QPointer<MpvPlayer> m_player;
    WakeLock *m_wakeLock = nullptr;
    QString m_referrer;
    QString m_videoUrl;
    double m_playbackSpeed = 1.0;
    bool m_showControls = true;
    bool m_fullScreen = false;
    QPointer<QQuickWindow> m_window;
    bool m_excludedFromCapture = false;
    QElapsedTimer m_sinceUrl;
    int m_firstFrameMilliseconds = -1;
    double m_savedPosition = 0;
    bool m_restoring = false;
    bool m_finished = false;
    bool m_hasNextLesson = false;
    bool m_hasPreviousLesson = false;
};

} // namespace merdiva
