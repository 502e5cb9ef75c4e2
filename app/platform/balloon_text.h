#pragma once

// What the Windows notification area's balloon shows for a notification,
// decided without Win32 or Qt so that it is tested everywhere.

#include <optional>
#include <string>

namespace merdiva {

struct BalloonText
{
    std::wstring title;
    std::wstring text;

    friend bool operator==(const BalloonText &, const BalloonText &) = default;
};

// The shell removes a balloon whose text is empty instead of showing it, so a
// notification with a title alone shows that title as the text, under the
// program's name. Nothing to show (no title, no body, or only blanks): none.
[[nodiscard]] std::optional<BalloonText> balloonText(const std::wstring &title, const std::wstring &body);

} // namespace merdiva
