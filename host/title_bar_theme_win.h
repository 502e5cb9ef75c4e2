#pragma once

// The title bar the user's app mode asks for, read from the registry on
// Windows; kept apart from platform_win.cpp so that a test built for Windows
// reaches the very read the main window makes.

#include "windows_rules.h"

#include <optional>

namespace merdiva::host {

// titleBarFor() of the user's "AppsUseLightTheme" (HKCU, Themes\Personalize)
// as it is now; none when the value is missing or not a DWORD.
[[nodiscard]] std::optional<TitleBar> userTitleBar();

} // namespace merdiva::host
