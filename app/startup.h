#pragma once

#include "module_interface.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace merdiva {

// The module's start-up sequence, in its fixed order; completes once the root
// view has been handed to the window. Throws StartupError when a step fails.
QCoro::Task<> main(host::HostContext &host);

// A start-up step that failed; its message is shown to the person starting
// the program, and the process ends with exit code 1.
class StartupError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace merdiva
