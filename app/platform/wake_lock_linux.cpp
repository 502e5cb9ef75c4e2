// Keep-display-awake on Linux desktops: org.freedesktop.ScreenSaver over the
// session bus; without that service, on a bare X11 display, the screensaver
// extension's suspend. With the render API mpv's own stop-screensaver does nothing.

#include "platform/wake_lock.h"

#include "platform/platform_log.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QObject>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <optional>
#include <utility>

namespace merdiva {

namespace {

// Used as the interface name too in the method calls below.
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// Null without a QGuiApplication or when Qt runs on another platform than X11, such as Wayland;
// callers must check.
Display *x11Display()
{
    auto *x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->display() : nullptr;
}

// Keeps the display awake by one of two ways and remembers which: a cookie for the bus service, a
// flag for the X11 extension. Undoing it needs the matching one.
class LinuxWakeLock final : public WakeLock
{
public:
    LinuxWakeLock() = default;
    LinuxWakeLock(const LinuxWakeLock &) = delete;
    LinuxWakeLock &operator=(const LinuxWakeLock &) = delete;
    // Named with its class because virtual dispatch does not reach further overrides during
    // destruction.
    ~LinuxWakeLock() override { LinuxWakeLock::release(); }

    void acquire() override
    {
        if (m_held)
            return;
        // Records the wish, not the outcome: held() is true even while the bus reply is pending or
        // when neither way works.
        m_held = true;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected() && bus.interface() != nullptr && bus.interface()->isServiceRegistered(kService)) {
            inhibit(bus);
            return;
        }
        if (Display *display = x11Display()) {
            int event = 0;
            int error = 0;
            if (XScreenSaverQueryExtension(display, &event, &error) != 0) {
                XScreenSaverSuspend(display, True);
                // Xlib buffers requests, so without a flush this one could wait until something
                // else is sent.
                XFlush(display);
                m_x11Suspended = true;
                return;
            }
        }
        platformLog(lcPlatformWakeLock(),
            QStringLiteral("Keep-awake: neither the screensaver service nor the X11 extension is there"));
    }

    void release() override
    {
        if (!m_held)
            return;
        m_held = false;
        if (m_x11Suspended) {
            // Asked for again, not stored, so a display that is no longer there is skipped.
            if (Display *display = x11Display()) {
                XScreenSaverSuspend(display, False);
                XFlush(display);
            }
            m_x11Suspended = false;
        }
        if (m_cookie) {
            // Emptied as it is used, so the same cookie is not returned twice.
            uninhibit(*std::exchange(m_cookie, std::nullopt));
        }
        // An Inhibit still on its way is undone when its cookie arrives.
    }

    [[nodiscard]] bool held() const override { return m_held; }

private:
    void inhibit(QDBusConnection &bus)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Inhibit"));
        call << QStringLiteral("Merdiva Academy") << QStringLiteral("Playing a lesson");
        // Parented to the lock's context: a reply after the lock has gone reaches nothing.
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), &m_context);
        // Tells the replies of separate acquisitions apart. After acquire, release and acquire
        // again, the reply of generation 1 arrives while the lock is held, but the current
        // generation is 2, so its cookie is given back. Without the number it could be stored and
        // then overwritten, leaving an inhibition nobody can undo.
        const unsigned generation = ++m_generation;
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_context, [this, generation](auto *finished) {
            // Deferred, because the watcher is still emitting this signal.
            finished->deleteLater();
            QDBusPendingReply<uint> reply = *finished;
            if (reply.isError()) {
                platformLog(lcPlatformWakeLock(),
                    QStringLiteral("Keep-awake: Inhibit failed: %1").arg(reply.error().message()));
                return;
            }
            if (m_held && generation == m_generation)
                m_cookie = reply.value();
            else
                uninhibit(reply.value());
        });
    }

    // Sends without waiting for an answer, and needs no object state, so it also serves cookies
    // that were never stored.
    static void uninhibit(uint cookie)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("UnInhibit"));
        call << cookie;
        QDBusConnection::sessionBus().send(call);
    }

    bool m_held = false;
    bool m_x11Suspended = false;
    // Empty until the service answers, and again after release.
    std::optional<uint> m_cookie;
    unsigned m_generation = 0;
    // Declared last, so it is destroyed first and takes the pending watchers with it before the
    // members their handler uses.
    QObject m_context;
};

} // namespace

std::unique_ptr<WakeLock> createWakeLock()
{
    return std::make_unique<LinuxWakeLock>();
}

} // namespace merdiva
