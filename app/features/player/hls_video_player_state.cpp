/*
 * Ties the video engine to the lesson screen: it opens each lesson, remembers how far the student
 * got, holds the wake lock and keeps the window out of screen captures during playback, and turns
 * keys into player actions. setVideoUrl() is the way in: it saves the old lesson's position,
 * resets what belongs to one lesson and starts _initPlayer(), which stops the engine and opens
 * either the downloaded copy or the stream. From then on the player's signals drive the saving of
 * positions and the report that the lesson is finished. m_player stays null if the engine could
 * not be created, so code reached without a player signal must check it.
 */
#include "hls_video_player_state.h"

#include "config/settings.h"
#include "core/services/hive_services.h"
#include "core/utils/date_format.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "di/service_registry.h"
#include "features/offline/offline_lessons.h"
#include "features/player/keyboard_shortcuts.h"
#include "features/player/lesson_link.h"
#include "features/session/current_user_controller.h"
#include "platform/capture_exclusion.h"
#include "platform/mpv_player.h"
#include "platform/wake_lock.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cmath>

namespace merdiva {

HlsVideoPlayerState::HlsVideoPlayerState(QObject *parent)
    : QObject(parent)
    , m_wakeLock(&registry().find<WakeLock>())
    , m_referrer(registry().find<Settings>().webOrigin)
{
    try {
        m_player = new MpvPlayer(this);
    } catch (const VideoEngineError &error) {
        // Until the start-up, which ends the program without the engine,
        // learns of it, this leaves a black picture.
        devLog(QStringLiteral("Video engine: %1").arg(QString::fromUtf8(error.what())));
        return;
    }
    connect(m_player, &MpvPlayer::playingChanged, this, &HlsVideoPlayerState::onPlayingChanged);
    connect(m_player, &MpvPlayer::firstFrame, this, &HlsVideoPlayerState::onFirstFrame);
    // The list of qualities and the chosen one share a signal, because qualityLabels() and
    // qualityIndex() both read the player afresh.
    connect(m_player, &MpvPlayer::videoVariantsChanged, this, &HlsVideoPlayerState::qualityChanged);
    connect(m_player, &MpvPlayer::videoVariantChanged, this, &HlsVideoPlayerState::qualityChanged);
    connect(m_player, &MpvPlayer::positionChanged, this, [this] {
        rememberPosition(false);
        // While the duration is still 0, position 0 would already satisfy the comparison and
        // finish the lesson at once.
        if (m_player->duration() > 0 && m_player->position() >= kFinishedShare * m_player->duration())
            finishOnce();
    });
    connect(m_player, &MpvPlayer::endReached, this, [this] {
        // Stores 0 so that the lesson starts from the beginning next time. finishOnce() sends
        // nothing more if the share above was reached earlier.
        if (const QString student = studentKey(); !student.isEmpty())
            registry().find<HiveServices>().setLessonPosition(student, m_videoUrl, 0);
        m_savedPosition = 0;
        finishOnce();
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended)
            pauseInBackground();
    });
}

HlsVideoPlayerState::~HlsVideoPlayerState()
{
    dispose();
}

void HlsVideoPlayerState::dispose()
{
    // Two separate try blocks, so that a failure to release the wake lock does not skip saving the
    // position and closing the player. An exception must not escape, since the destructor calls
    // this too.
    try {
        m_wakeLock->release();
    } catch (const std::exception &error) {
        devLog(QStringLiteral("Dispose error: %1").arg(QString::fromUtf8(error.what())));
    }
    try {
        // Comes before the player's dispose(), because the position is read from the player.
        rememberPosition(true);
        if (m_excludedFromCapture && m_window)
            setExcludedFromCapture(m_window->winId(), false);
        if (m_player)
            m_player->dispose();
    } catch (const std::exception &error) {
        devLog(QStringLiteral("Dispose error: %1").arg(QString::fromUtf8(error.what())));
    }
}

void HlsVideoPlayerState::setVideoUrl(const QString &url)
{
    if (url == m_videoUrl)
        return;
    // Must run before m_videoUrl changes, as the position is stored under the current URL.
    rememberPosition(true);
    // The first URL is not a change of lesson, so nothing is reset for it.
    const bool nextLesson = !m_videoUrl.isEmpty();
    m_videoUrl = url;
    m_finished = false;
    if (nextLesson)
        startNextLesson();
    Q_EMIT videoUrlChanged();
    fireAndForget(_initPlayer());
}

void HlsVideoPlayerState::startNextLesson()
{
    // Each lesson starts as on a player of its own: normal speed, the speed
    // button shown, in the window, not in full screen.
    if (m_playbackSpeed != 1.0) {
        m_playbackSpeed = 1.0;
        Q_EMIT playbackSpeedChanged();
    }
    if (!m_showControls) {
        m_showControls = true;
        Q_EMIT showControlsChanged();
    }
    setFullScreen(false);
    if (m_player) {
        m_player->setVolume(100);
        m_player->setMute(false);
    }
    Q_EMIT lessonReplaced();
}

QCoro::Task<> HlsVideoPlayerState::_initPlayer()
{
    if (!m_player)
        co_return;
    m_sinceUrl.start();
    // -1 means that no frame of this lesson has been shown yet.
    m_firstFrameMilliseconds = -1;
    Q_EMIT firstFrameMillisecondsChanged();
    // The open below begins once this stop is done, with no turn of this
    // thread (which the scene graph's frame may hold) between the two.
    m_player->stop();
    if (m_videoUrl.isEmpty())
        co_return;
    // Checked ahead of the downloaded copy as well, so a refused link plays from neither source.
    if (const auto refusal = lessonLinkRefusal(m_videoUrl, registry().find<Settings>().mediaHosts)) {
        // Left as a lesson whose stream cannot be opened.
        devLog(QStringLiteral("Video engine: the lesson link is refused, %1: %2").arg(*refusal, m_videoUrl));
        co_return;
    }
    double start = 0;
    // With nobody signed in the lesson starts at 0, as it does when no position is stored.
    if (const QString student = studentKey(); !student.isEmpty())
        start = registry().find<HiveServices>().getLessonPosition(student, m_videoUrl).value_or(0);
    // rememberPosition() measures its step from here, so a resumed lesson is not saved again until
    // it has moved on.
    m_savedPosition = start;
    // A new load starts at the engine's normal speed; keep the button's
    // speed on the engine.
    m_player->setSpeed(m_playbackSpeed);
    // A downloaded lesson plays from its sealed copy, online too.
    if (registry().isRegistered<OfflineLessons>()) {
        // Without registered offline lessons, or when they give no source for this link, the
        // stream below is opened instead.
        if (LessonSourceOpener local = registry().find<OfflineLessons>().localSource(studentKey(), m_videoUrl)) {
            devLog(QStringLiteral("Video engine: playing the downloaded copy of %1").arg(m_videoUrl));
            co_await m_player->openLocal(std::move(local), start);
            co_return;
        }
    }
    // Nothing of this object is used after either open call, so no guard against its destruction
    // is held; code added after the wait would need one.
    co_await m_player->open(m_videoUrl, m_referrer, start);
}

// Can be reached from the position and from the end of the stream. m_finished is cleared only by a
// new URL, so seeking back and watching the end again does not signal twice.
void HlsVideoPlayerState::finishOnce()
{
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT lessonFinished();
}

void HlsVideoPlayerState::setHasNextLesson(bool has)
{
    if (m_hasNextLesson == has)
        return;
    m_hasNextLesson = has;
    Q_EMIT neighboursChanged();
}

void HlsVideoPlayerState::setHasPreviousLesson(bool has)
{
    if (m_hasPreviousLesson == has)
        return;
    m_hasPreviousLesson = has;
    Q_EMIT neighboursChanged();
}

void HlsVideoPlayerState::requestNextLesson()
{
    if (m_hasNextLesson)
        Q_EMIT nextLessonRequested();
}

void HlsVideoPlayerState::requestPreviousLesson()
{
    if (m_hasPreviousLesson)
        Q_EMIT previousLessonRequested();
}

void HlsVideoPlayerState::onFirstFrame()
{
    m_firstFrameMilliseconds = int(m_sinceUrl.elapsed());
    Q_EMIT firstFrameMillisecondsChanged();
    const bool openGl = m_window && m_window->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL;
    devLog(QStringLiteral("First frame %1 ms after the lesson URL was set (%2 render API): %3")
               .arg(m_firstFrameMilliseconds)
               .arg(openGl ? QStringLiteral("OpenGL") : QStringLiteral("software"), m_videoUrl));
}

void HlsVideoPlayerState::onPlayingChanged()
{
    if (m_player->playing()) {
        m_wakeLock->acquire();
        // Requested when playback starts and then kept through pauses until dispose(). If the
        // request returns false, the next start of playback tries again.
        if (!m_excludedFromCapture && m_window)
            m_excludedFromCapture = setExcludedFromCapture(m_window->winId(), true);
    } else {
        m_wakeLock->release();
        // Forced, because a pause may come before the position has moved a full step since the
        // last save.
        rememberPosition(true);
    }
}

QString HlsVideoPlayerState::studentKey() const
{
    return registry().find<CurrentUserController>().studentKey();
}

// Saves the current position for the signed-in student. Unless `force` is set, it waits until the
// position has moved by kPositionSaveStep, so that not every position signal causes a write.
void HlsVideoPlayerState::rememberPosition(bool force)
{
    // Before the lesson is loaded the player has no position of it, and saving one could overwrite
    // the remembered place.
    if (!m_player || !m_player->loaded() || m_videoUrl.isEmpty())
        return;
    const double position = m_player->position();
    // The absolute difference lets a seek backwards count too. If the step were 5 and the last
    // save at 25, both 30 and 14 would be saved, but 27 would not.
    if (!force && std::abs(position - m_savedPosition) < kPositionSaveStep)
        return;
    // Nobody signed in (any more): nothing to remember for anyone.
    const QString student = studentKey();
    if (student.isEmpty())
        return;
    // The end of a lesson is not a place to continue from.
    const bool atEnd = m_player->duration() > 0 && position >= m_player->duration() - 1;
    auto &hive = registry().find<HiveServices>();
    hive.setLessonPosition(student, m_videoUrl, atEnd ? 0 : position);
    // The home's "continue" shows how far in, of how long.
    hive.setLastLessonDuration(student, m_videoUrl, m_player->duration());
    m_savedPosition = position;
}

void HlsVideoPlayerState::pauseInBackground()
{
    // Paused for good: coming back does not resume it.
    if (m_player && m_player->playing())
        m_player->setPause(true);
}

QVariantList HlsVideoPlayerState::speedChoices()
{
    QVariantList choices;
    for (const double speed : kSpeeds)
        choices.append(
            QVariantMap { { QStringLiteral("value"), speed }, { QStringLiteral("label"), speedText(speed) } });
    return choices;
}

QString HlsVideoPlayerState::clockText(double seconds)
{
    return videoClock(seconds);
}

QString HlsVideoPlayerState::speedText(double speed)
{
    // The 'g' format drops trailing zeros, so 1.0 gives "1" and gets its ".0" back, while 1.25
    // becomes "1.25x" unchanged.
    QString text = QString::number(speed, 'g', 15);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text + QLatin1Char('x');
}

void HlsVideoPlayerState::_toggleControls()
{
    m_showControls = !m_showControls;
    Q_EMIT showControlsChanged();
}

void HlsVideoPlayerState::_setPlaybackSpeed(double speed)
{
    m_playbackSpeed = speed;
    if (m_player)
        m_player->setSpeed(speed);
    Q_EMIT playbackSpeedChanged();
}

// Only records the wish and signals it; the window itself is not touched here.
void HlsVideoPlayerState::setFullScreen(bool fullScreen)
{
    if (m_fullScreen == fullScreen)
        return;
    m_fullScreen = fullScreen;
    Q_EMIT fullScreenChanged();
}

// "Auto" takes index 0, so the variant at position i of the player's list has index i + 1.
// qualityIndex() and setQuality() count the same way, and the three must change together.
QStringList HlsVideoPlayerState::qualityLabels() const
{
    QStringList labels { QStringLiteral("Auto") };
    if (m_player) {
        for (const QVariant &variant : m_player->videoVariants())
            labels.append(QStringLiteral("%1p").arg(variant.toMap().value(QStringLiteral("height")).toInt()));
    }
    return labels;
}

// Finds the chosen variant by its id. With ids 4 and 7 and 7 chosen, the result is 2, and
// setQuality(2) leads back to id 7. A chosen id that is not in the list is shown as "Auto".
int HlsVideoPlayerState::qualityIndex() const
{
    if (!m_player || m_player->videoVariant() <= 0)
        return 0;
    const QVariantList variants = m_player->videoVariants();
    for (int i = 0; i < variants.size(); ++i) {
        if (variants[i].toMap().value(QStringLiteral("id")).toInt() == m_player->videoVariant())
            return i + 1;
    }
    return 0;
}

void HlsVideoPlayerState::setQuality(int index)
{
    if (!m_player)
        return;
    const QVariantList variants = m_player->videoVariants();
    // Index 0 and anything outside the list select variant 0, which qualityIndex() reports as
    // "Auto".
    if (index <= 0 || index > variants.size()) {
        m_player->setVideoVariant(0);
        return;
    }
    m_player->setVideoVariant(variants[index - 1].toMap().value(QStringLiteral("id")).toInt());
}

// The result tells the caller whether the key was used; false leaves it free for something else.
bool HlsVideoPlayerState::handleKey(int key)
{
    const std::optional<KeyboardShortcuts::Action> action
        = KeyboardShortcuts::actionFor(KeyboardShortcuts::Place::Player, key);
    if (!action)
        return false;
    using Action = KeyboardShortcuts::Action;
    // Handled before the player check, so the list of shortcuts can be asked for even without an
    // engine.
    if (*action == Action::ShowShortcuts) {
        Q_EMIT shortcutsRequested();
        return true;
    }
    if (!m_player)
        return false;
    switch (*action) {
    case Action::PlayPause:
        m_player->togglePause();
        return true;
    case Action::SeekBack:
        m_player->seekBy(-kSeekStep);
        return true;
    case Action::SeekForward:
        m_player->seekBy(kSeekStep);
        return true;
    case Action::JumpBack:
        m_player->seekBy(-kLongSeekStep);
        return true;
    case Action::JumpForward:
        m_player->seekBy(kLongSeekStep);
        return true;
    case Action::VolumeUp:
        m_player->setVolume(m_player->volume() + kVolumeStep);
        return true;
    case Action::VolumeDown:
        m_player->setVolume(m_player->volume() - kVolumeStep);
        return true;
    case Action::Mute:
        m_player->setMute(!m_player->mute());
        return true;
    case Action::FullScreen:
        setFullScreen(!m_fullScreen);
        return true;
    case Action::NextLesson:
        requestNextLesson();
        // Without a next lesson nothing was requested, so the key counts as unused.
        return m_hasNextLesson;
    case Action::PreviousLesson:
        requestPreviousLesson();
        return m_hasPreviousLesson;
    case Action::ExitFullScreen:
        // Outside full screen the key is passed on, so the caller can give it another meaning.
        if (!m_fullScreen)
            return false;
        setFullScreen(false);
        return true;
    default:
        return false;
    }
}

void HlsVideoPlayerState::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    // Drops only this object's connections to the old window; otherwise minimizing that window
    // would still pause the lesson.
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (m_window) {
        connect(m_window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility visibility) {
            if (visibility == QWindow::Minimized || visibility == QWindow::Hidden)
                pauseInBackground();
        });
    }
    Q_EMIT windowChanged();
}

} // namespace merdiva
