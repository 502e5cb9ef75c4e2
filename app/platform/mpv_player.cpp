#include "mpv_player.h"

#include "mpv_installation.h"

#include "mpv_track_list.h"
#include "platform/platform_log.h"

#include <QQuickItem>

#include <mpv/client.h>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <thread>

namespace merdiva {

namespace {

// The protocols HLS over HTTP(S) opens: the two schemes, their transport, the
// decryption of encrypted segments and the tunnel through a proxy.
const std::string kProtocolWhitelist = "protocol_whitelist=[http,https,tls,tcp,crypto,httpproxy]";

enum Observed : std::uint64_t {
    ObservedPause = 1,
    ObservedPosition,
    ObservedDuration,
    ObservedVolume,
    ObservedMute,
    ObservedSpeed,
    ObservedVideoTrack,
    ObservedAtEnd,
    ObservedTracks,
};

// The UI thread never waits for the engine's core: Qt's render thread waits
// for the UI thread at each frame, and the core may be waiting for the render
// thread to draw one, which the engine gives up on only after 200 ms. Values
// go through these asynchronous sets (in order with the commands) and the
// observed properties.
void setPropertyAsync(mpv_handle *handle, const char *name, const char *value)
{
    mpvLibrary().set_property_async(handle, 0, name, MPV_FORMAT_STRING, &value);
}

void setOption(mpv_handle *handle, const char *name, const char *value)
{
    const int error = mpvLibrary().set_option_string(handle, name, value);
    switch (optionRefusal(name, value, error)) {
    case OptionRefusal::None:
        return;
    case OptionRefusal::FeatureAbsent:
        platformLog(lcPlatformVideo(),
            QStringLiteral("Video engine: this build has no option %1, nothing to turn off").arg(QLatin1String(name)));
        return;
    case OptionRefusal::Fatal:
        throw VideoEngineError(
            std::string("the video engine refuses the option ") + name + ": " + mpvLibrary().error_string(error));
    }
}

double doubleOf(const mpv_event_property &property)
{
    return property.format == MPV_FORMAT_DOUBLE ? *static_cast<double *>(property.data) : 0.0;
}

bool flagOf(const mpv_event_property &property)
{
    return property.format == MPV_FORMAT_FLAG && *static_cast<int *>(property.data) != 0;
}

} // namespace

OptionRefusal optionRefusal(std::string_view name, std::string_view value, int error)
{
    if (error >= 0)
        return OptionRefusal::None;
    // Only these, and only when turned off: the scripting features of a
    // build with Lua (the downloader, the on-screen controller, the
    // statistics page and the console).
    const bool scriptingFeature
        = name == "ytdl" || name == "osc" || name == "load-stats-overlay" || name == "load-osd-console";
    const bool turnsOffAScriptingFeature = scriptingFeature && value == "no";
    return turnsOffAScriptingFeature && error == MPV_ERROR_OPTION_NOT_FOUND ? OptionRefusal::FeatureAbsent
                                                                            : OptionRefusal::Fatal;
}

MpvCore::MpvCore()
    : m_handle(mpvLibrary().create())
{
    if (m_handle == nullptr)
        throw VideoEngineError("the video engine cannot be created");
    try {
        setOption(m_handle, "vo", "libmpv");
        // A failed load would otherwise run an external downloader, which
        // sends requests of its own without the Referer.
        setOption(m_handle, "ytdl", "no");
        setOption(m_handle, "load-scripts", "no");
        setOption(m_handle, "config", "no");
        setOption(m_handle, "terminal", "no");
        setOption(m_handle, "input-default-bindings", "no");
        setOption(m_handle, "osc", "no");
        setOption(m_handle, "keep-open", "yes");
        // Seeks land where asked, not on the nearest keyframe.
        setOption(m_handle, "hr-seek", "yes");
        setOption(m_handle, "idle", "yes");
        // What the engine may open is only what a lesson needs, an HLS stream
        // over HTTP(S): no local files, descriptors, filter graphs or data
        // addresses, whatever a playlist names. Its own playlist reader
        // (plain playlists) would open any address listed; lessons are read
        // by the stream demuxer alone.
        setOption(m_handle, "demuxer", "lavf");
        setOption(m_handle, "load-unsafe-playlists", "no");
        setOption(m_handle, "stream-lavf-o", ("icy=0," + kProtocolWhitelist).c_str());
        setOption(m_handle, "demuxer-lavf-o", kProtocolWhitelist.c_str());
        // Checked against the system's certificate store, as every other
        // request of the client is.
        setOption(m_handle, "tls-verify", "yes");
        // The engine would otherwise read up to 150 MiB ahead: a whole
        // lesson downloaded (and held in memory) when a student watches two
        // minutes of it. 32 MiB is minutes ahead at lesson bitrates.
        setOption(m_handle, "demuxer-max-bytes", "32MiB");
        setOption(m_handle, "demuxer-max-back-bytes", "16MiB");
        // One decoder thread per core (up to 16) would each hold a decoder
        // context and frames in flight, and delay the first frame by as many
        // frames; four decode a lesson far faster than it plays.
        setOption(m_handle, "vd-lavc-threads", "4");
        // The engine's statistics page and console run a script interpreter
        // each, for keys that are never bound here.
        setOption(m_handle, "load-stats-overlay", "no");
        setOption(m_handle, "load-osd-console", "no");
        // The systems' own sound services only (a name this build lacks is
        // passed over). Where none answers, a machine without a sound device,
        // the engine would go on to SDL's audio, which takes a tenth of a
        // second to fail at every lesson's start, before its first frame.
        setOption(m_handle, "ao", "wasapi,pipewire,pulse,alsa");
        if (const int error = mpvLibrary().initialize(m_handle); error < 0)
            throw VideoEngineError(std::string("the video engine cannot start: ") + mpvLibrary().error_string(error));
        // HTTP errors (403, 404) are visible only in the log messages.
        mpvLibrary().request_log_messages(m_handle, "warn");
        // Lessons kept on this machine are read through the client's own
        // scheme, never as files: the engine still opens no local path.
        LessonStreams::install(m_handle, m_lessonStreams);
    } catch (...) {
        mpvLibrary().terminate_destroy(m_handle);
        throw;
    }
}

MpvCore::~MpvCore()
{
    // Ending the instance joins its threads (up to a quarter of a second):
    // done aside so disposal never waits for it.
    // The lesson sources stay until the instance, which may still read one, is gone.
    std::thread([handle = m_handle, streams = m_lessonStreams] { mpvLibrary().terminate_destroy(handle); }).detach();
}

void UpdateRelay::detach()
{
    std::lock_guard lock(m_mutex);
    m_item = nullptr;
}

void UpdateRelay::requestUpdate()
{
    std::lock_guard lock(m_mutex);
    if (m_item != nullptr)
        QMetaObject::invokeMethod(m_item, &QQuickItem::update, Qt::QueuedConnection);
}

QFuture<QString> initializeVideoEngine()
{
    // mpv parses numbers with the C library and refuses to start otherwise.
    std::setlocale(LC_NUMERIC, "C");
    return loadVideoEngineLibrary();
}

QString prepareVideoEngine()
{
    std::setlocale(LC_NUMERIC, "C");
    return videoEngineInstallProblem();
}

MpvPlayer::MpvPlayer(QObject *parent)
    : QObject(parent)
    , m_core(std::make_shared<MpvCore>())
{
    mpv_handle *handle = m_core->handle();
    mpvLibrary().observe_property(handle, ObservedPause, "pause", MPV_FORMAT_FLAG);
    mpvLibrary().observe_property(handle, ObservedPosition, "playback-time", MPV_FORMAT_DOUBLE);
    mpvLibrary().observe_property(handle, ObservedDuration, "duration", MPV_FORMAT_DOUBLE);
    mpvLibrary().observe_property(handle, ObservedVolume, "volume", MPV_FORMAT_DOUBLE);
    mpvLibrary().observe_property(handle, ObservedMute, "mute", MPV_FORMAT_FLAG);
    mpvLibrary().observe_property(handle, ObservedSpeed, "speed", MPV_FORMAT_DOUBLE);
    mpvLibrary().observe_property(handle, ObservedVideoTrack, "vid", MPV_FORMAT_INT64);
    mpvLibrary().observe_property(handle, ObservedAtEnd, "eof-reached", MPV_FORMAT_FLAG);
    mpvLibrary().observe_property(handle, ObservedTracks, "track-list", MPV_FORMAT_NODE);
    // Called on mpv's threads: only queue the draining to this thread.
    mpvLibrary().set_wakeup_callback(
        handle,
        [](void *player) {
            QMetaObject::invokeMethod(static_cast<MpvPlayer *>(player), &MpvPlayer::drainEvents, Qt::QueuedConnection);
        },
        this);
}

MpvPlayer::~MpvPlayer()
{
    if (m_core)
        dispose();
}

void MpvPlayer::dispose()
{
    if (!m_core)
        return;
    mpvLibrary().set_wakeup_callback(m_core->handle(), nullptr, nullptr);
    const char *stopCommand[] = { "stop", nullptr };
    mpvLibrary().command_async(m_core->handle(), 0, stopCommand);
    m_core.reset();
    setLoaded(false);
}

quint64 MpvPlayer::commandAsync(const QStringList &arguments)
{
    if (!m_core)
        return 0;
    std::vector<QByteArray> bytes;
    bytes.reserve(arguments.size());
    for (const auto &argument : arguments)
        bytes.push_back(argument.toUtf8());
    std::vector<const char *> pointers;
    for (const auto &argument : bytes)
        pointers.push_back(argument.constData());
    pointers.push_back(nullptr);
    const quint64 id = m_nextRequest++;
    if (const int error = mpvLibrary().command_async(m_core->handle(), id, pointers.data()); error < 0) {
        platformLog(lcPlatformVideo(),
            QStringLiteral("Video engine: %1 refused: %2")
                .arg(arguments.value(0), QString::fromUtf8(mpvLibrary().error_string(error))));
        return 0;
    }
    return id;
}

quint64 MpvPlayer::sendLoad(const QString &url, const QString &referrer, double startSeconds)
{
    // The Referer goes through its own option: putting it in the header
    // fields as well sends it twice.
    setPropertyAsync(m_core->handle(), "referrer", referrer.toUtf8().constData());
    setPropertyAsync(m_core->handle(), "vid", "auto");
    // The last file may have left the engine paused at its end; a load plays
    // at once, as on a new engine.
    setPropertyAsync(m_core->handle(), "pause", "no");
    m_videoVariant = 0;
    Q_EMIT videoVariantChanged();
    leaveCurrentFile();
    m_waitingForFirstFrame = true;
    QStringList command { QStringLiteral("loadfile"), url, QStringLiteral("replace") };
    if (startSeconds > 0)
        command.append(QStringLiteral("start=%1").arg(startSeconds, 0, 'f', 3));
    m_loadRequest = commandAsync(command);
    return m_loadRequest;
}

void MpvPlayer::leaveCurrentFile()
{
    m_currentEntry = -1;
    m_loadRequest = 0;
    m_awaitingStart = false;
    m_waitingForFirstFrame = false;
    setLoaded(false);
    resetFileState();
}

void MpvPlayer::enterFile(std::int64_t entry)
{
    m_currentEntry = entry;
    m_awaitingStart = false;
}

void MpvPlayer::resetFileState()
{
    m_atEnd = false;
    m_endShown = false;
    if (m_position != 0) {
        m_position = 0;
        Q_EMIT positionChanged();
    }
    if (m_duration != 0) {
        m_duration = 0;
        Q_EMIT durationChanged();
    }
    if (!m_videoVariants.isEmpty()) {
        m_videoVariants.clear();
        Q_EMIT videoVariantsChanged();
    }
}

void MpvPlayer::stop()
{
    leaveCurrentFile();
    commandAsync({ QStringLiteral("stop") });
}

QCoro::Task<> MpvPlayer::open(QString url, QString referrer, double startSeconds)
{
    QPointer self(this);
    if (!m_hasRenderContext) {
        co_await qCoro(this, &MpvPlayer::renderContextReady);
        if (!self)
            co_return;
    }
    if (!m_core)
        co_return;
    if (sendLoad(url, referrer, startSeconds) == 0)
        logRefusedLoad(MPV_ERROR_UNINITIALIZED);
}

void MpvPlayer::logRefusedLoad(int error)
{
    platformLog(lcPlatformVideo(),
        QStringLiteral("Video engine: the load was refused: %1")
            .arg(QString::fromUtf8(mpvLibrary().error_string(error))));
}

QCoro::Task<> MpvPlayer::openLocal(LessonSourceOpener opener, double startSeconds)
{
    if (!m_core)
        co_return;
    const QString url = QString::fromStdString(m_core->lessonStreams().offer(std::move(opener)));
    co_await open(url, QString(), startSeconds);
}

void MpvPlayer::setPause(bool pause)
{
    if (!m_core)
        return;
    // The engine keeps the last frame at the end, paused: playing from there
    // plays the lesson again.
    if (!pause && m_atEnd)
        seekTo(0);
    setPropertyAsync(m_core->handle(), "pause", pause ? "yes" : "no");
}

void MpvPlayer::seekTo(double seconds)
{
    commandAsync(
        { QStringLiteral("seek"), QString::number(std::max(0.0, seconds), 'f', 3), QStringLiteral("absolute") });
}

void MpvPlayer::seekBy(double seconds)
{
    commandAsync({ QStringLiteral("seek"), QString::number(seconds, 'f', 3), QStringLiteral("relative") });
}

void MpvPlayer::setVolume(double volume)
{
    if (!m_core)
        return;
    double value = std::clamp(volume, 0.0, 100.0);
    mpvLibrary().set_property_async(m_core->handle(), 0, "volume", MPV_FORMAT_DOUBLE, &value);
}

void MpvPlayer::setMute(bool mute)
{
    if (m_core)
        setPropertyAsync(m_core->handle(), "mute", mute ? "yes" : "no");
}

void MpvPlayer::setSpeed(double speed)
{
    if (!m_core)
        return;
    mpvLibrary().set_property_async(m_core->handle(), 0, "speed", MPV_FORMAT_DOUBLE, &speed);
}

void MpvPlayer::setVideoVariant(int id)
{
    if (!m_core)
        return;
    m_videoVariant = id;
    Q_EMIT videoVariantChanged();
    if (id <= 0) {
        setPropertyAsync(m_core->handle(), "vid", "auto");
        return;
    }
    std::int64_t track = id;
    mpvLibrary().set_property_async(m_core->handle(), 0, "vid", MPV_FORMAT_INT64, &track);
}

void MpvPlayer::renderContextCreated()
{
    m_hasRenderContext = true;
    Q_EMIT renderContextReady();
}

void MpvPlayer::frameDrawn()
{
    if (m_waitingForFirstFrame && m_loaded) {
        m_waitingForFirstFrame = false;
        Q_EMIT firstFrame();
    }
}

void MpvPlayer::setLoaded(bool loaded)
{
    if (m_loaded == loaded)
        return;
    m_loaded = loaded;
    Q_EMIT loadedChanged();
    Q_EMIT playingChanged();
}

void MpvPlayer::drainEvents()
{
    while (m_core) {
        const mpv_event *event = mpvLibrary().wait_event(m_core->handle(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvPlayer::handleEvent(const mpv_event &event)
{
    // The file's own properties and events; those of a file stopped or
    // replaced since arrive until the next one starts, and are dropped.
    const bool ofCurrentFile = m_currentEntry >= 0;
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto &property = *static_cast<mpv_event_property *>(event.data);
        const bool perFile = event.reply_userdata == ObservedPosition || event.reply_userdata == ObservedDuration
            || event.reply_userdata == ObservedAtEnd || event.reply_userdata == ObservedTracks;
        if (perFile && !ofCurrentFile)
            break;
        switch (event.reply_userdata) {
        case ObservedPause:
            if (m_pause != flagOf(property)) {
                m_pause = flagOf(property);
                Q_EMIT pauseChanged();
                Q_EMIT playingChanged();
            }
            break;
        case ObservedPosition:
            m_position = doubleOf(property);
            Q_EMIT positionChanged();
            break;
        case ObservedDuration:
            m_duration = doubleOf(property);
            Q_EMIT durationChanged();
            break;
        case ObservedVolume:
            m_volume = doubleOf(property);
            Q_EMIT volumeChanged();
            break;
        case ObservedMute:
            m_mute = flagOf(property);
            Q_EMIT muteChanged();
            break;
        case ObservedSpeed:
            m_speed = doubleOf(property);
            Q_EMIT speedChanged();
            break;
        case ObservedAtEnd:
            m_atEnd = flagOf(property);
            break;
        case ObservedTracks:
            if (property.format == MPV_FORMAT_NODE) {
                m_videoVariants = videoVariantsOf(*static_cast<mpv_node *>(property.data));
                Q_EMIT videoVariantsChanged();
            }
            break;
        default:
            break;
        }
        break;
    }
    case MPV_EVENT_COMMAND_REPLY:
        if (m_loadRequest != 0 && event.reply_userdata == m_loadRequest) {
            m_loadRequest = 0;
            m_awaitingStart = event.error >= 0;
            if (event.error < 0)
                logRefusedLoad(event.error);
        }
        break;
    case MPV_EVENT_START_FILE:
        // The engine's events come in order: a file of an earlier load
        // starts before this load's reply, if at all (the load replaced it);
        // the first to start after the reply is the load's own.
        if (m_awaitingStart)
            enterFile(static_cast<mpv_event_start_file *>(event.data)->playlist_entry_id);
        break;
    case MPV_EVENT_FILE_LOADED:
        if (ofCurrentFile)
            setLoaded(true);
        break;
    case MPV_EVENT_END_FILE: {
        const auto &end = *static_cast<mpv_event_end_file *>(event.data);
        if (!ofCurrentFile || end.playlist_entry_id != m_currentEntry)
            break;
        setLoaded(false);
        if (end.reason == MPV_END_FILE_REASON_ERROR) {
            platformLog(lcPlatformVideo(),
                QStringLiteral("Video engine: the stream cannot be played: %1")
                    .arg(QString::fromUtf8(mpvLibrary().error_string(end.error))));
            Q_EMIT playbackFailed();
        }
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto &message = *static_cast<mpv_event_log_message *>(event.data);
        platformLog(lcPlatformVideo(),
            QStringLiteral("Video engine [%1] %2: %3")
                .arg(QString::fromUtf8(message.level), QString::fromUtf8(message.prefix),
                    QString::fromUtf8(message.text).trimmed()));
        break;
    }
    default:
        break;
    }
    // With keep-open the media stays loaded at its end; mpv pauses there.
    // The two properties change in either order.
    const bool endShown = m_loaded && m_pause && m_atEnd;
    if (endShown && !m_endShown)
        Q_EMIT endReached();
    m_endShown = endShown;
}

} // namespace merdiva
