#pragma once

#include <QFuture>
#include <QString>

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/stream_cb.h>

#include <stdexcept>

namespace merdiva {

// The video engine could not be loaded, created or configured.
class VideoEngineError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The video engine's functions, taken from its library at run time rather
// than linked: the library brings some 230 others with it, and loading them
// took longer than the client's whole first frame. It is loaded on a worker
// thread when a course first opens, and waited for when a lesson needs it.
struct MpvLibrary
{
    decltype(&::mpv_client_api_version) client_api_version = nullptr;
    decltype(&::mpv_error_string) error_string = nullptr;
    decltype(&::mpv_free_node_contents) free_node_contents = nullptr;
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_set_property_string) set_property_string = nullptr;
    decltype(&::mpv_set_property_async) set_property_async = nullptr;
    decltype(&::mpv_get_property) get_property = nullptr;
    decltype(&::mpv_observe_property) observe_property = nullptr;
    decltype(&::mpv_command_async) command_async = nullptr;
    decltype(&::mpv_request_log_messages) request_log_messages = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_render_context_create) render_context_create = nullptr;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback = nullptr;
    decltype(&::mpv_render_context_update) render_context_update = nullptr;
    decltype(&::mpv_render_context_render) render_context_render = nullptr;
    decltype(&::mpv_render_context_free) render_context_free = nullptr;
    decltype(&::mpv_stream_cb_add_ro) stream_cb_add_ro = nullptr;
};

// What to tell the person starting the program when the library cannot be
// loaded for the system's reason `error`, and what to do about it here: on
// Windows the library ships beside the program, elsewhere it is a package.
[[nodiscard]] QString libraryLoadProblem(const QString &error);

// Begins loading the library on a worker thread (once) and returns at once.
// The future holds the problem, or an empty text when the library is ready.
QFuture<QString> loadVideoEngineLibrary();

// The same outcome without beginning the loading: finishes once somebody did
// and it ended.
[[nodiscard]] QFuture<QString> videoEngineLibraryLoaded();

// The library's functions, waiting for the loading when it is still under
// way (and beginning it when nobody did). Any thread may call it. Throws
// VideoEngineError when the library cannot be loaded or is of another major
// version than the one this program was built for.
const MpvLibrary &mpvLibrary();

} // namespace merdiva
