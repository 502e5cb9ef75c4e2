#include "host_window.h"

#include "first_frame_probe.h"
#include "platform_win.h"

#include <QIcon>

namespace {

// Logical pixels; Windows scales them by the DPI of the monitor at the origin.
constexpr merdiva::host::WindowRect kInitialRect { 10, 10, 1280, 720 };

} // namespace

HostWindow::HostWindow()
{
    m_window.setTitle(QStringLiteral("merdiva_edu_app"));
    m_window.setGeometry(kInitialRect.x, kInitialRect.y, kInitialRect.width, kInitialRect.height);
    m_window.setIcon(QIcon(QStringLiteral(":/host/merdiva_edu_app.png")));
    merdiva::host::exitAfterFirstFrameIfAsked(m_window);
#ifdef _WIN32
    decorateMainWindow(reinterpret_cast<void *>(m_window.winId()), kInitialRect);
#endif
}

void HostWindow::setTitle(const QString &title)
{
    m_window.setTitle(title);
}

void HostWindow::setMinimumSize(QSize size)
{
    m_window.setMinimumSize(size);
}

void HostWindow::releaseFirstFrame()
{
    // The root item is attached before this call, so the first frame drawn
    // after show() already holds it.
    m_window.show();
}
