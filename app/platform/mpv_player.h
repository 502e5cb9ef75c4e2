#pragma once

#include "mpv_lesson_stream.h"
#include "mpv_library.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

struct mpv_handle;
struct mpv_event;

class QQuickItem;

namespace merdiva {

// One libmpv instance. The player and the view's renderer both hold it: Qt may
// destroy the renderer after the player item, and the render context must be
// freed before the instance. The last holder ends the instance on a thread of
// its own, so nobody waits for it.
class MpvCore
{
public:
    // Throws VideoEngineError.
    MpvCore();
    ~MpvCore();
    MpvCore(const MpvCore &) = delete;
    MpvCore &operator=(const MpvCore &) = delete;

    [[nodiscard]] mpv_handle *handle() const { return m_handle; }
    [[nodiscard]] LessonStreams &lessonStreams() const { return *m_lessonStreams; }

private:
    mpv_handle *m_handle = nullptr;
    std::shared_ptr<LessonStreams> m_lessonStreams = std::make_shared<LessonStreams>();
};

// Where a renderer on another thread asks a view item on the UI thread to
// update; the item detaches itself when it goes, so no call reaches it after.
class UpdateRelay
{
public:
    explicit UpdateRelay(QQuickItem *item)
        : m_item(item)
    {
    }
    void detach();
    void requestUpdate();
    // Runs `call` on the UI thread with the item, if it is still there.
    template<class F> void post(F call);

private:
    std::mutex m_mutex;
    QQuickItem *m_item;
};

// A lesson stream played by libmpv: the commands the player sends and the
// properties it observes, on the UI thread. The picture is drawn by one of the
// two view items, which tells the player when its render context exists: mpv
// refuses a load before that. One player may play one lesson after another:
// what the engine reports of a file that was stopped or replaced is dropped,
// so nothing of the last lesson reaches the next.
class MpvPlayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the lesson player")
    Q_PROPERTY(bool pause READ pause NOTIFY pauseChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool mute READ mute NOTIFY muteChanged)
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    // Video variants of the stream: maps of "id" and "height", highest first.
    Q_PROPERTY(QVariantList videoVariants READ videoVariants NOTIFY videoVariantsChanged)
    // The chosen variant's id, 0 for the engine's own choice.
    Q_PROPERTY(int videoVariant READ videoVariant NOTIFY videoVariantChanged)

public:
    // Throws VideoEngineError.
    explicit MpvPlayer(QObject *parent = nullptr);
    ~MpvPlayer() override;

    [[nodiscard]] const std::shared_ptr<MpvCore> &core() const { return m_core; }

    // Stops and unloads the current media; harmless when idle. Nobody waits
    // for it: the engine runs its commands in order, so a load sent after it
    // begins once the stop is done. The stopped media's events are dropped.
    void stop();
    // Loads `url` sending `referrer` as the one extra header, from `startSeconds`,
    // and starts playing. Completes once the load is sent, after a render
    // context exists; the engine's refusal, if it comes, is logged.
    QCoro::Task<> open(QString url, QString referrer, double startSeconds);
    // Loads a lesson kept on this machine, read through `opener`'s source on
    // the engine's thread, as open() does a stream.
    QCoro::Task<> openLocal(LessonSourceOpener opener, double startSeconds);
    // Stops and gives the instance up for good, waiting for neither.
    void dispose();

    Q_INVOKABLE void setPause(bool pause);
    Q_INVOKABLE void togglePause() { setPause(!m_pause); }
    Q_INVOKABLE void seekTo(double seconds);
    Q_INVOKABLE void seekBy(double seconds);
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void setMute(bool mute);
    Q_INVOKABLE void setSpeed(double speed);
    Q_INVOKABLE void setVideoVariant(int id);

    [[nodiscard]] bool pause() const { return m_pause; }
    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] double position() const { return m_position; }
    [[nodiscard]] double duration() const { return m_duration; }
    [[nodiscard]] double volume() const { return m_volume; }
    [[nodiscard]] bool mute() const { return m_mute; }
    [[nodiscard]] double speed() const { return m_speed; }
    [[nodiscard]] QVariantList videoVariants() const { return m_videoVariants; }
    [[nodiscard]] int videoVariant() const { return m_videoVariant; }
    // True while media is loaded and not paused.
    [[nodiscard]] bool playing() const { return m_loaded && !m_pause; }

    // Called by a view: its render context exists, loads may go.
    void renderContextCreated();
    // Called by a view with each frame it has drawn.
    void frameDrawn();

Q_SIGNALS:
    void pauseChanged();
    void loadedChanged();
    void positionChanged();
    void durationChanged();
    void volumeChanged();
    void muteChanged();
    void speedChanged();
    void videoVariantsChanged();
    void videoVariantChanged();
    void playingChanged();
    // The first frame of the media of the last open() has been drawn.
    void firstFrame();
    // The media ended (by itself, not by stop or a new load).
    void endReached();
    // The media of the last open() could not be played (refused, unreachable,
    // not a stream); the reason is in the development log.
    void playbackFailed();
    void renderContextReady();

private:
    void drainEvents();
    void handleEvent(const mpv_event &event);
    quint64 commandAsync(const QStringList &arguments);
    quint64 sendLoad(const QString &url, const QString &referrer, double startSeconds);
    void logRefusedLoad(int error);
    void setLoaded(bool loaded);
    // A stop or a load was sent: the file playing now is no longer ours.
    void leaveCurrentFile();
    void enterFile(std::int64_t entry);
    void resetFileState();

    std::shared_ptr<MpvCore> m_core;
    quint64 m_nextRequest = 1;
    bool m_hasRenderContext = false;
    bool m_waitingForFirstFrame = false;
    // The engine's playlist entry whose events are applied; none (-1) from a
    // stop or a load until the file that the last load began has started.
    std::int64_t m_currentEntry = -1;
    // The last load's request until its reply, then whether its file is
    // the next to start.
    quint64 m_loadRequest = 0;
    bool m_awaitingStart = false;
    bool m_pause = false;
    bool m_loaded = false;
    // The engine's "eof-reached", and whether the end was last seen paused.
    bool m_atEnd = false;
    bool m_endShown = false;
    double m_position = 0;
    double m_duration = 0;
    double m_volume = 100;
    bool m_mute = false;
    double m_speed = 1;
    QVariantList m_videoVariants;
    int m_videoVariant = 0;
};

template<class F> void UpdateRelay::post(F call)
{
    std::lock_guard lock(m_mutex);
    if (m_item != nullptr)
        QMetaObject::invokeMethod(
            m_item,
            [item = QPointer<QQuickItem>(m_item), call = std::move(call)] {
                if (item)
                    call(item.data());
            },
            Qt::QueuedConnection);
}

// What the engine's refusal of an option means. An option that only turns off
// a feature which this build of the library lacks ("ytdl" and "osc" exist
// only in builds with Lua) is unknown to it and has nothing to turn off; any
// other refusal, the security settings' above all, stops the engine.
enum class OptionRefusal {
    None, // the option was set
    FeatureAbsent, // nothing to turn off: the engine goes on
    Fatal,
};
[[nodiscard]] OptionRefusal optionRefusal(std::string_view name, std::string_view value, int error);

// Sets the C numeric locale that mpv needs and begins loading the engine's
// library on a worker thread (see mpvLibrary()). The future holds what keeps
// the engine from loading, or an empty text once it is ready.
QFuture<QString> initializeVideoEngine();

// At start: sets the same locale and looks for the engine's library without
// loading it (see videoEngineInstallProblem()), which is left to the first
// need. Returns what keeps the engine from loading, or an empty text.
[[nodiscard]] QString prepareVideoEngine();

} // namespace merdiva
