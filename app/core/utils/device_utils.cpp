/*
 * Converts the platform's machine identifier from UTF-8 to a QString.
 */
#include "device_utils.h"

#include "platform/machine_id.h"

namespace merdiva {

QString DeviceUtils::deviceId()
{
    return QString::fromStdString(machineId());
}

} // namespace merdiva
