#pragma once

// The Windows host's arithmetic and decisions, free of Win32 and Qt so that
// they compile on every system and are tested where the tests run; the thin
// Win32 calls around them live in *_win.cpp.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace merdiva::host {

// A window's outer rectangle.
struct WindowRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const WindowRect &, const WindowRect &) = default;
};

// The rectangle in a monitor's physical pixels: logical pixels times DPI / 96,
// truncated. A DPI of 0 (unknown) counts as 96.
[[nodiscard]] WindowRect scaleForDpi(const WindowRect &logical, unsigned dpi);

enum class TitleBar {
    Light,
    Dark,
};

// The title bar for the user's "AppsUseLightTheme" value: dark exactly when it
// is 0. No value (it could not be read) means: leave the title bar as it is.
[[nodiscard]] std::optional<TitleBar> titleBarFor(std::optional<std::uint32_t> appsUseLightTheme);

// A UTF-16 text as UTF-8; the empty text when it holds an unpaired surrogate.
[[nodiscard]] std::string utf8FromUtf16(std::u16string_view text);

inline constexpr const char *kMediaCheckTitle = "Dependency Missing";

// The text shown when the Media Foundation platform library is missing, with
// the deployment's two links; a link not configured falls back to the
// vendor's page.
[[nodiscard]] std::string mediaCheckMessage(
    const std::optional<std::string> &infoUrl, const std::optional<std::string> &downloadUrl);

} // namespace merdiva::host
