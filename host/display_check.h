#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>

// Whether the platform Qt is going to use can reach a display. Checked before
// the application object exists, because Qt aborts the process when it cannot
// open one.
struct DisplayCheck
{
    // One line telling the person what is wrong, or nothing when a display (or
    // a platform that needs none, such as offscreen) is available.
    [[nodiscard]] static std::optional<QString> problem(const QProcessEnvironment &environment);

    // True when a person can see a window: a display is reachable and the
    // platform is not a headless one.
    [[nodiscard]] static bool personCanSeeWindows(const QProcessEnvironment &environment);
};
