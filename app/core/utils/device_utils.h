#pragma once

#include <QString>

namespace merdiva {

// Facts about the machine that requests report.
struct DeviceUtils
{
    // The operating system's machine identifier; empty when it keeps none.
    [[nodiscard]] static QString deviceId();
};

} // namespace merdiva
