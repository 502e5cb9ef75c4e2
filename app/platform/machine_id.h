#pragma once

#include <string>

namespace merdiva {

// The machine identifier that the operating system keeps: the "MachineId"
// registry value on Windows, /etc/machine-id elsewhere. Empty when missing.
[[nodiscard]] std::string machineId();

// The first line of `path`, trimmed; empty when the file cannot be read.
[[nodiscard]] std::string machineIdFromFile(const std::string &path);

} // namespace merdiva
