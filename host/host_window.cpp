#include "host_window.h"

#include "first_frame_probe.h"
#include "first_frame_reveal.h"
#include "platform_win.h"

#include <QIcon>

#include <memory>

namespace {

// Logical pixels; Windows scales them by the DPI of the monitor at the origin.
constexpr merdiva::host::WindowRect kInitialRect { 10, 10, 1280, 720 };

} // namespace

HostWindow::HostWindow()
{
    m_window.setTitle(QStringLiteral("merdiva_edu_app"));
    m_window.setGeometry(kInitialRect.x, kInitialRect.y, kInitialRect.width, kInitialRect.height);
    // The icon is read once the first frame is on screen: reading a picture
    // looks Qt's image plug-ins up first, which held that frame back. Queued,
    // so it also waits for the rest of the swap where the GUI thread renders.
    auto iconOnce = std::make_shared<QMetaObject::Connection>();
    *iconOnce = QObject::connect(
        &m_window, &QQuickWindow::frameSwapped, &m_window,
        [this, iconOnce] {
            QObject::disconnect(*iconOnce);
            // Frames queued before the disconnect still arrive.
            if (m_window.icon().isNull())
                m_window.setIcon(QIcon(QStringLiteral(":/host/merdiva_edu_app.png")));
        },
        Qt::QueuedConnection);
    merdiva::host::exitAfterFirstFrameIfAsked(m_window);
}

bool HostWindow::create()
{
    // winId() on a window the platform could not make reads a null pointer.
    m_window.create();
    if (m_window.handle() == nullptr)
        return false;
#ifdef _WIN32
    decorateMainWindow(reinterpret_cast<void *>(m_window.winId()), kInitialRect);
#endif
    return true;
}

void HostWindow::setTitle(const QString &title)
{
    m_window.setTitle(title);
}

void HostWindow::setMinimumSize(QSize size)
{
    m_window.setMinimumSize(size);
}

void HostWindow::withdraw()
{
    m_withdrawn = true;
    m_window.hide();
}

void HostWindow::releaseFirstFrame()
{
    if (m_withdrawn)
        return;
        // The root item is attached before this call, so the first frame drawn
        // after show() already holds it.
#ifdef _WIN32
    // Cloaked by the window manager while that frame is drawn: a window shown
    // before it flashes white.
    merdiva::host::showWithFirstFrame(
        m_window, [window = reinterpret_cast<void *>(m_window.winId())](bool veiled) { cloakWindow(window, veiled); });
#else
    m_window.show();
#endif
}
