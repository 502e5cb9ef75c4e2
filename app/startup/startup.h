#pragma once

#include "module_interface.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace merdiva {

// The module's start-up sequence, in its fixed order; completes once the root
// view (`rootDocument`) has been handed to the window. Throws StartupError
// when a step fails.
QCoro::Task<> main(host::HostContext &host, QUrl rootDocument);

// Ends the module after the event loop has stopped: requests still in flight
// are aborted and their coroutines run to their end while every service they
// touch exists, then the registry is emptied.
void shutdownModule();

// A start-up step that failed; its message is shown to the person starting
// the program, and the process ends with exit code 1.
class StartupError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The root view cannot be built: the person sees "Failed to create view
// controller." alone, and the process ends with exit code 1.
class RootViewError : public StartupError
{
public:
    RootViewError();
};

} // namespace merdiva
