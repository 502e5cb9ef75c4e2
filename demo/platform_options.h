#pragma once

#include "demo_platform.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace merdiva::demo {

// The command line of merdiva_demo_platform.
struct ProgramOptions
{
    DemoOptions platform;
    std::optional<std::filesystem::path> logFile; // console lines are appended here too
    bool help = false;
};

// Throws std::invalid_argument with a message for the user on a bad flag.
[[nodiscard]] ProgramOptions parseProgramOptions(const std::vector<std::string> &arguments);

[[nodiscard]] std::string usageText();

} // namespace merdiva::demo
