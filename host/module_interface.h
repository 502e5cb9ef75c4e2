#pragma once

// The contract between the program merdiva_edu_app and its application module
// data/app.so. Both sides are built together with the same compiler and Qt, so
// the contract may use C++ and Qt types; only the entry point itself is C.

#include <QSize>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QQmlEngine;
class QQuickWindow;

namespace merdiva::host {

// The host's window-size service: the module sets the title and minimum size
// of the main window through it, and tells it when the root view is in place.
class WindowService
{
public:
    virtual ~WindowService() = default;
    virtual void setTitle(const QString &title) = 0;
    virtual void setMinimumSize(QSize size) = 0;
    // The window stays hidden until this is called, so it is never shown empty.
    virtual void releaseFirstFrame() = 0;
};

// Everything the host hands to the module's entry point. The host owns all of
// it and keeps it alive until the event loop has ended.
struct HostContext
{
    std::vector<std::string> arguments; // after the program path, UTF-8
    QQuickWindow *window = nullptr;
    QQmlEngine *engine = nullptr;
    WindowService *windowService = nullptr;
    // Tells the person that the video engine's library cannot be loaded
    // (`problem` says why) and ends the program with exit code 1 once they
    // have been told. Returns at once; called on the running event loop.
    std::function<void(const QString &problem)> videoEngineMissing;
    // Set by the module; the host calls it once the window and the engine are
    // gone, so services outlive everything that may still reference them.
    std::function<void()> shutdown;
};

} // namespace merdiva::host

// The entry point returns kMerdivaRunEventLoop when the start-up has begun and
// the host should run the event loop; any other value is the exit code to end
// with at once (1 for a failed start, 0 when a running instance took over).
using MerdivaEntryPoint = int (*)(merdiva::host::HostContext *context);
inline constexpr int kMerdivaRunEventLoop = -1;
inline constexpr const char *kMerdivaEntryPointName = "merdiva_app_main";
inline constexpr const char *kMerdivaModuleRelativePath = "data/app.so";
// The one line on standard error when the window or the root view cannot be
// made (exit code 1), whichever side finds it.
inline constexpr const char *kMerdivaViewFailure = "Failed to create view controller.";
