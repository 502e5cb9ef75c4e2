/*
 * Works out which platform names Qt would try from the given environment, then tests them in order
 * by opening a real connection to an X or Wayland server and dropping it again. The first name
 * that passes ends the search, and an error line is built only when none does. The visibility
 * check runs the same search and then looks at the kind of the first name. Nothing is cached, so
 * each call connects anew.
 */
#include "display_check.h"

#include <QLibrary>
#include <QStringList>

namespace {

// The platforms Qt tries, in order, as it chooses them at start.
QStringList platformsToTry(const QProcessEnvironment &environment)
{
    const QString chosen = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    QStringList platforms;
    if (!chosen.isEmpty()) {
        // Platform options after a colon are cut off: "wayland;offscreen:size=800x600" gives
        // "wayland" and "offscreen". A value of ";" alone gives an empty list, which problem()
        // reports as no display.
        for (const QString &entry : chosen.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            platforms.append(entry.section(QLatin1Char(':'), 0, 0).trimmed());
        return platforms;
    }
    if (environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland"))
        platforms.append(QStringLiteral("wayland"));
    // Also added in a Wayland session, as the second choice when no Wayland connection opens.
    platforms.append(QStringLiteral("xcb"));
    return platforms;
}

// The display libraries are opened at run time: the host links neither, and
// Qt's platform plugin loads them itself afterwards.
bool xDisplayOpens()
{
    QLibrary xcb(QStringLiteral("xcb"), 1);
    using Connect = void *(*)(const char *, int *);
    using HasError = int (*)(void *);
    using Disconnect = void (*)(void *);
    const auto connect = reinterpret_cast<Connect>(xcb.resolve("xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(xcb.resolve("xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(xcb.resolve("xcb_disconnect"));
    // resolve() loads the library on demand, so a library that is not installed ends here too, as
    // null pointers.
    if (connect == nullptr || hasError == nullptr || disconnect == nullptr)
        return false;
    void *connection = connect(nullptr, nullptr);
    // xcb_connect() returns an object even when it fails; the failure shows only in its error
    // state, and the object must be released either way.
    const bool opened = hasError(connection) == 0;
    disconnect(connection);
    return opened;
}

bool waylandDisplayOpens()
{
    QLibrary wayland(QStringLiteral("wayland-client"), 0);
    using Connect = void *(*)(const char *);
    using Disconnect = void (*)(void *);
    const auto connect = reinterpret_cast<Connect>(wayland.resolve("wl_display_connect"));
    const auto disconnect = reinterpret_cast<Disconnect>(wayland.resolve("wl_display_disconnect"));
    if (connect == nullptr || disconnect == nullptr)
        return false;
    void *display = connect(nullptr);
    // Unlike xcb, a failed Wayland connection is a null pointer, with nothing to disconnect.
    if (display == nullptr)
        return false;
    disconnect(display);
    return true;
}

bool usable(const QString &platform)
{
    if (platform == QLatin1String("xcb"))
        return xDisplayOpens();
    // The prefix also takes in variants such as "wayland-egl".
    if (platform.startsWith(QLatin1String("wayland")))
        return waylandDisplayOpens();
    // offscreen, minimal, eglfs, vnc …: Qt opens these without a display server.
    return true;
}

bool isHeadless(const QString &platform)
{
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")
        || platform == QLatin1String("vnc");
}

} // namespace

std::optional<QString> DisplayCheck::problem(const QProcessEnvironment &environment)
{
    const QStringList platforms = platformsToTry(environment);
    for (const QString &platform : platforms) {
        if (usable(platform))
            return std::nullopt;
    }
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    // Both values go into one arg() call, so a "%1" inside DISPLAY is not replaced in turn.
    return QStringLiteral("no display can be opened (platform %1, DISPLAY=\"%2\"): start the program in a desktop "
                          "session, or set QT_QPA_PLATFORM=offscreen to run it without a screen")
        .arg(platforms.join(QLatin1Char(';')), display);
}

bool DisplayCheck::personCanSeeWindows(const QProcessEnvironment &environment)
{
    const QStringList platforms = platformsToTry(environment);
    return !problem(environment) && !platforms.isEmpty() && !isHeadless(platforms.first());
}
