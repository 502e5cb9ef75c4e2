#include "host_window.h"

HostWindow::HostWindow()
{
    m_window.setTitle(QStringLiteral("merdiva_edu_app"));
    m_window.setGeometry(10, 10, 1280, 720);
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
