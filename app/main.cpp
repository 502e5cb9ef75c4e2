// The module's exported entry point, run by merdiva_edu_app once it has
// loaded data/app.so.

#include "config/settings.h"
#include "core/utils/fire_and_forget.h"
#include "di/service_registry.h"
#include "module_interface.h"
#include "startup.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

void reportStartupFailure(const QString &message)
{
    std::fprintf(stderr, "merdiva_edu_app: %s\n", qUtf8Printable(message));
}

// A failed start has to end the process from here, because merdiva_app_main() does not wait for
// this task and its return value cannot report the failure.
QCoro::Task<> runStartup(merdiva::host::HostContext *host)
{
    try {
        co_await merdiva::main(*host);
    } catch (const merdiva::StartupError &error) {
        reportStartupFailure(QString::fromUtf8(error.what()));
        // Queued, so it also ends a loop that has not started yet.
        QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
    }
}

} // namespace

// Returning 0 means only that the settings were loaded and the start was launched; 1 means that
// they could not be loaded.
extern "C" Q_DECL_EXPORT int merdiva_app_main(merdiva::host::HostContext *host)
{
    auto settings = merdiva::Settings::load(merdiva::Settings::defaultConfigPath(),
                                            QProcessEnvironment::systemEnvironment());
    if (const auto *error = std::get_if<QString>(&settings)) {
        reportStartupFailure(*error);
        return 1;
    }
    // Registered before the start runs, since later code looks the settings up in the registry.
    merdiva::registry().put(std::make_unique<merdiva::Settings>(std::get<merdiva::Settings>(std::move(settings))),
                            {.permanent = true});

    // Set before the start too, so the host can empty the registry even when the start fails
    // midway.
    host->shutdown = [] { merdiva::registry().reset(); };

    merdiva::fireAndForget(runStartup(host));
    return 0;
}
