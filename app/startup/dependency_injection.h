#pragma once

#include <QString>

#include <filesystem>

namespace merdiva {

// Where the settings store keeps its box and the token key; set by the
// start-up before the registry is filled.
struct StorePaths
{
    QString boxFolder; // the user's documents folder
    std::filesystem::path keyFile; // outside the documents folder
    std::filesystem::path offlineFolder; // downloaded lessons: the application's data folder

    [[nodiscard]] static StorePaths forCurrentUser();
};

// Fills the service registry with every long-lived service and controller,
// in a fixed order: constructors look up the rows registered before them.
struct DependencyInjection
{
    static void init();
};

} // namespace merdiva
