#pragma once

#include "module_interface.h"

#include <QQuickWindow>

// The main window as the module sees it: created hidden at (10, 10), 1280 x 720,
// titled and sized by the module, shown once the module's root is in place.
class HostWindow final : public merdiva::host::WindowService
{
public:
    HostWindow();

    QQuickWindow *window() { return &m_window; }

    void setTitle(const QString &title) override;
    void setMinimumSize(QSize size) override;
    void releaseFirstFrame() override;

private:
    QQuickWindow m_window;
};
