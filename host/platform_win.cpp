/*
 * Makes the Win32 calls behind the host's start, main window and exit. Text is converted between
 * UTF-8 and UTF-16 at this boundary, so callers pass and receive UTF-8. A main window whose native
 * handle exists is placed in physical pixels, then given its icons and title bar theme; a window
 * subclass applies the theme again on system changes until the window is destroyed.
 */
#include "platform_win.h"

#include "title_bar_theme_win.h"

#include <windows.h>

#include <commctrl.h>
#include <dwmapi.h>
#include <objbase.h>
#include <shellapi.h>
#include <shellscalingapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using merdiva::host::TitleBar;

// The window manager's attribute for a dark title bar (Windows 10 20H1 and later).
constexpr DWORD kImmersiveDarkModeAttribute = 20;
// DWMWA_CLOAK (Windows 8 and later).
constexpr DWORD kCloakAttribute = 13;
constexpr UINT_PTR kThemeSubclassId = 1;
constexpr int kIconResource = 101;

std::wstring widen(const std::string &utf8)
{
    // The explicit byte count keeps a terminator out of this length; empty input or a failed
    // conversion gives 0, hence an empty string.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
    return wide;
}

std::string narrow(const wchar_t *wide, std::size_t length)
{
    std::u16string text(length, u'\0');
    // wchar_t is 16 bits on Windows, so code units copy one to one and a surrogate pair stays two
    // units.
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char16_t>(wide[i]);
    return merdiva::host::utf8FromUtf16(text);
}

void applyTitleBarTheme(HWND window)
{
    const std::optional<TitleBar> titleBar = merdiva::host::userTitleBar();
    if (!titleBar)
        return;
    const BOOL dark = *titleBar == TitleBar::Dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &dark, sizeof(dark));
}

// Watches the main window's messages for a change of the app mode or of the
// colourisation, and applies the title-bar theme again.
LRESULT CALLBACK themeFollower(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    switch (message) {
    case WM_SETTINGCHANGE:
        // The system may send this message with a null lParam, so it is checked before being read
        // as a string.
        if (lParam != 0 && lstrcmpW(reinterpret_cast<const wchar_t *>(lParam), L"ImmersiveColorSet") == 0)
            applyTitleBarTheme(window);
        break;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        applyTitleBarTheme(window);
        break;
    case WM_NCDESTROY:
        // A subclass must be removed before its window is gone; the message itself still goes down
        // the chain below.
        RemoveWindowSubclass(window, themeFollower, kThemeSubclassId);
        break;
    default:
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void setIcon(HWND window, WPARAM which, int width, int height)
{
    // LR_SHARED leaves the icon owned by the system, so it must not be destroyed here.
    auto *icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
        width, height, LR_DEFAULTCOLOR | LR_SHARED));
    if (icon != nullptr)
        SendMessageW(window, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
}

} // namespace

void attachParentConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS) || (IsDebuggerPresent() && AllocConsole())) {
        FILE *stream = nullptr;
        freopen_s(&stream, "CONOUT$", "w", stdout);
        freopen_s(&stream, "CONOUT$", "w", stderr);
        // The log is UTF-8 (the manifest's code page); the console shows it so.
        SetConsoleOutputCP(CP_UTF8);
    }
}

bool mediaComponentsPresent()
{
    // Loaded only to learn whether Media Foundation is installed, and released at once.
    HMODULE library = LoadLibraryW(L"mfplat.dll");
    if (library == nullptr)
        return false;
    FreeLibrary(library);
    return true;
}

void showMediaComponentsMissing(const std::string &message)
{
    MessageBoxW(nullptr, widen(message).c_str(), widen(merdiva::host::kMediaCheckTitle).c_str(), MB_OK | MB_ICONERROR);
}

std::vector<std::string> commandLineArguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(narrow(wide[i], wcslen(wide[i])));
    // The strings and their pointer array are one block, freed only after each argument has been
    // copied.
    LocalFree(wide);
    return arguments;
}

std::string programPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        // A length equal to the buffer size means the path was cut short, so the buffer doubles
        // (260, 520, 1040) and the call is repeated.
        if (length < path.size())
            return narrow(path.data(), length);
        path.resize(path.size() * 2);
    }
}

void decorateMainWindow(void *nativeWindow, const merdiva::host::WindowRect &logical)
{
    const auto window = static_cast<HWND>(nativeWindow);
    UINT dpiX = 0;
    UINT dpiY = 0;
    const HMONITOR monitor = MonitorFromPoint(POINT { logical.x, logical.y }, MONITOR_DEFAULTTONEAREST);
    // A failed query hands 0 to the scaling instead of a DPI.
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        dpiX = 0;
    const merdiva::host::WindowRect physical = merdiva::host::scaleForDpi(logical, dpiX);
    SetWindowPos(
        window, nullptr, physical.x, physical.y, physical.width, physical.height, SWP_NOZORDER | SWP_NOACTIVATE);
    setIcon(window, ICON_BIG, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    setIcon(window, ICON_SMALL, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    applyTitleBarTheme(window);
    // The subclass reacts only to later changes, which is why the theme is applied once directly
    // before it.
    SetWindowSubclass(window, themeFollower, kThemeSubclassId, 0);
}

bool cloakWindow(void *window, bool cloaked)
{
    const BOOL value = cloaked ? TRUE : FALSE;
    return SUCCEEDED(DwmSetWindowAttribute(static_cast<HWND>(window), kCloakAttribute, &value, sizeof(value)));
}

void endProcess(int exitCode)
{
    // TerminateProcess skips the C runtime's exit work, so output still buffered would be lost
    // without this flush.
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), UINT(exitCode));
    // Not reached: the call ends the calling process.
    std::abort();
}

ComApartment::ComApartment()
    : m_initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
{
}

ComApartment::~ComApartment()
{
    // COM needs one CoUninitialize for each successful CoInitializeEx, including one that found
    // COM already initialised, and none after a failure.
    if (m_initialised)
        CoUninitialize();
}
