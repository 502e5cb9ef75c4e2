/*
 * The body is tested first, so a visible body keeps its title even when that is blank; an empty
 * string counts as blank like one of spaces.
 */
#include "balloon_text.h"

#include <cwctype>

namespace merdiva {

namespace {

bool blank(const std::wstring &text)
{
    for (const wchar_t c : text) {
        if (!std::iswspace(static_cast<std::wint_t>(c)))
            return false;
    }
    return true;
}

} // namespace

std::optional<BalloonText> balloonText(const std::wstring &title, const std::wstring &body)
{
    if (!blank(body))
        return BalloonText { title, body };
    if (!blank(title))
        return BalloonText { L"Merdiva Academy", title };
    return std::nullopt;
}

} // namespace merdiva
