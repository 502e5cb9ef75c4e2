#include "mpv_library.h"

#include <QLibrary>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <string>

namespace merdiva {

namespace {

struct Loaded
{
    MpvLibrary functions;
    QString problem; // empty once the library is ready
};

// The library file of this system's engine, of the major version the program was built for.
QLibrary &library()
{
#ifdef Q_OS_WIN
    static QLibrary file(QStringLiteral("libmpv-2"));
#else
    static QLibrary file(QStringLiteral("mpv"), int(MPV_CLIENT_API_VERSION >> 16U));
#endif
    return file;
}

template<class F> bool resolve(F &function, const char *name)
{
    function = reinterpret_cast<F>(library().resolve(name));
    return function != nullptr;
}

Loaded load()
{
    Loaded loaded;
    // Never unloaded: engine threads and their callbacks live as long as the program.
    if (!library().load()) {
        loaded.problem = libraryLoadProblem(library().errorString());
        return loaded;
    }
    MpvLibrary &f = loaded.functions;
    const bool complete = resolve(f.client_api_version, "mpv_client_api_version")
        && resolve(f.error_string, "mpv_error_string") && resolve(f.free_node_contents, "mpv_free_node_contents")
        && resolve(f.create, "mpv_create") && resolve(f.initialize, "mpv_initialize")
        && resolve(f.terminate_destroy, "mpv_terminate_destroy")
        && resolve(f.set_option_string, "mpv_set_option_string")
        && resolve(f.set_property_string, "mpv_set_property_string")
        && resolve(f.set_property_async, "mpv_set_property_async") && resolve(f.get_property, "mpv_get_property")
        && resolve(f.observe_property, "mpv_observe_property") && resolve(f.command_async, "mpv_command_async")
        && resolve(f.request_log_messages, "mpv_request_log_messages") && resolve(f.wait_event, "mpv_wait_event")
        && resolve(f.set_wakeup_callback, "mpv_set_wakeup_callback")
        && resolve(f.render_context_create, "mpv_render_context_create")
        && resolve(f.render_context_set_update_callback, "mpv_render_context_set_update_callback")
        && resolve(f.render_context_update, "mpv_render_context_update")
        && resolve(f.render_context_render, "mpv_render_context_render")
        && resolve(f.render_context_free, "mpv_render_context_free")
        && resolve(f.stream_cb_add_ro, "mpv_stream_cb_add_ro");
    if (!complete) {
        loaded.problem = QStringLiteral("the video engine library %1 lacks functions this program needs: %2")
                             .arg(library().fileName(), library().errorString());
        return loaded;
    }
    const unsigned long version = f.client_api_version();
    if ((version >> 16U) != MPV_CLIENT_API_VERSION >> 16U)
        loaded.problem = QStringLiteral("the video engine library has version %1.%2, this program needs %3.x")
                             .arg(version >> 16U)
                             .arg(version & 0xffffU)
                             .arg(MPV_CLIENT_API_VERSION >> 16U);
    return loaded;
}

// What the worker found; written once by it, read only after waiting for it.
Loaded &outcome()
{
    static Loaded loaded;
    return loaded;
}

// Told the outcome when the loading ends, whoever began it. Never destroyed:
// a promise ended at exit would run its waiters after their objects are gone.
QPromise<QString> &loaded()
{
    static auto *promise = [] {
        auto *started = new QPromise<QString>;
        started->start();
        return started;
    }();
    return *promise;
}

// Started once, by whichever thread asks first (a function-local static is
// initialised once under the language's own lock).
QFuture<QString> loading()
{
    static const QFuture<QString> future = QtConcurrent::run([] {
        outcome() = load();
        loaded().addResult(outcome().problem);
        loaded().finish();
        return outcome().problem;
    });
    return future;
}

} // namespace

QString libraryLoadProblem(const QString &error)
{
    // The system's reason may end its sentence already (Windows' do).
    QString reason = error.trimmed();
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
#ifdef Q_OS_WIN
    const QString advice = QStringLiteral("libmpv-2.dll belongs beside the program: install Merdiva Academy again.");
#else
    const QString advice = QStringLiteral("Install the package libmpv2 and start the program again.");
#endif
    return QStringLiteral("the video engine library (libmpv) cannot be loaded: %1. %2").arg(reason, advice);
}

QFuture<QString> loadVideoEngineLibrary()
{
    return loading();
}

QFuture<QString> videoEngineLibraryLoaded()
{
    return loaded().future();
}

const MpvLibrary &mpvLibrary()
{
    // Waiting also orders this thread's reads after the worker's writes.
    loading().waitForFinished();
    const Loaded &loaded = outcome();
    if (!loaded.problem.isEmpty())
        throw VideoEngineError(loaded.problem.toStdString());
    return loaded.functions;
}

} // namespace merdiva
