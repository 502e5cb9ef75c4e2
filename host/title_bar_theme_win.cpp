/*
 * Reads the user's app mode from the registry and lets titleBarFor() decide; a failed read passes
 * no value, so the title bar stays as it is.
 */
#include "title_bar_theme_win.h"

#include <windows.h>

#include <cstdint>

namespace merdiva::host {

std::optional<TitleBar> userTitleBar()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status
        = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
            L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return titleBarFor(std::nullopt);
    return titleBarFor(std::uint32_t(value));
}

} // namespace merdiva::host
