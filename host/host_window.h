#pragma once

#include "module_interface.h"

#include <QQuickWindow>

// The main window as the module sees it: created hidden at (10, 10), 1280 x 720,
// titled and sized by the module, shown once the module's root is in place.
class HostWindow final : public merdiva::host::WindowService
{
public:
    HostWindow();

    // Makes the native window, still hidden, and on Windows places it and
    // gives it the program's icon and title bar; false when the system cannot
    // make it (no display, no desktop).
    [[nodiscard]] bool create();

    QQuickWindow *window() { return &m_window; }

    void setTitle(const QString &title) override;
    void setMinimumSize(QSize size) override;
    void releaseFirstFrame() override;
    // Hides the window for good, also when its first frame is released later:
    // the program cannot go on, and another window says why.
    void withdraw();

private:
    QQuickWindow m_window;
    bool m_withdrawn = false;
};
