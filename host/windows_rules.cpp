/*
 * Holds the decisions behind the Windows steps as functions of their arguments alone, with no
 * system calls. Absent input has a set meaning throughout: a DPI of 0 means 96, no theme value
 * means no title-bar choice, and a missing link means a built-in address.
 */
#include "windows_rules.h"

namespace merdiva::host {

namespace {

constexpr unsigned kDefaultDpi = 96;

int scaled(int value, unsigned dpi)
{
    // The product is computed in double and cut towards zero: at 144 DPI 1280 becomes 1920, and at
    // 120 DPI 10 becomes 12, from 12.5.
    return static_cast<int>(static_cast<double>(value) * dpi / kDefaultDpi);
}

// The lead byte tells the sequence length, one to four bytes, and each following byte carries six
// bits. Callers pass no lone surrogates, since this function does not check for them.
void appendUtf8(std::string &out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

WindowRect scaleForDpi(const WindowRect &logical, unsigned dpi)
{
    if (dpi == 0)
        dpi = kDefaultDpi;
    return { scaled(logical.x, dpi), scaled(logical.y, dpi), scaled(logical.width, dpi), scaled(logical.height, dpi) };
}

std::optional<TitleBar> titleBarFor(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    // Any value other than 0 counts as light.
    return *appsUseLightTheme == 0 ? TitleBar::Dark : TitleBar::Light;
}

std::string utf8FromUtf16(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (isHighSurrogate(unit)) {
            // One unpaired surrogate voids the whole text, so a caller gets an empty string rather
            // than a partly converted one.
            if (i + 1 >= text.size() || !isLowSurrogate(text[i + 1]))
                return {};
            // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600, written as F0 9F 98 80.
            const char32_t codePoint = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            appendUtf8(out, codePoint);
            // The low half is already used; without this step the next round would reject it as
            // unpaired.
            ++i;
        } else if (isLowSurrogate(unit)) {
            return {};
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::string mediaCheckMessage(const std::optional<std::string> &infoUrl, const std::optional<std::string> &downloadUrl)
{
    // Only an absent link gets the default; one that is present but empty is inserted as it is.
    return "mfplat.dll is missing or your system does not have the Media Feature Pack.\n"
           "\n"
           "To fix this issue:\n"
           "1. Open Settings \xE2\x86\x92 Apps \xE2\x86\x92 Optional Features.\n"
           "2. Search for 'Media Feature Pack' and install it.\n"
           "3. Restart your PC and try running this app again.\n"
           "\n"
           "For more info, visit: "
        + infoUrl.value_or("https://support.microsoft.com/windows/media-feature-pack")
        + "\n"
          "\n"
          "For Download, visit: "
        + downloadUrl.value_or("https://www.microsoft.com/software-download/mediafeaturepack");
}

} // namespace merdiva::host
