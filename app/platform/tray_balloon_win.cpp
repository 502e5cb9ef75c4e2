/*
 * Shows notification balloons through a notification area icon that belongs to a hidden window.
 * The first balloon with something to show creates the window and adds the icon; later ones only
 * modify that icon. The shell reports clicks as messages to the window, whose replaced procedure
 * finds the TrayBalloon in the window's user data and runs its callback. Window and icon stay
 * until the destructor removes them.
 */
#include "platform/tray_balloon_win.h"

#include "platform/balloon_text.h"

#include <windows.h>

#include <shellapi.h>

#include <cwchar>

namespace merdiva {

namespace {

// Together with the window handle this identifies the icon, so adding, modifying and deleting must
// use the same value.
constexpr UINT kIconId = 1;
// Resource id of the icon looked up in the program's own module.
constexpr UINT kIconGroup = 101;
// The message the shell sends to the icon's window about the icon.
constexpr UINT kIconMessage = WM_APP + 1;

void copyText(wchar_t *target, std::size_t capacity, const std::wstring &text)
{
    // The shell's fields are fixed-size; a longer text is cut, never overrun.
    std::wcsncpy(target, text.c_str(), capacity - 1);
    // wcsncpy writes no terminator when the text fills the space: of 100 characters for a field of
    // 64, 63 are copied and this ends them.
    target[capacity - 1] = L'\0';
}

} // namespace

TrayBalloon::~TrayBalloon()
{
    // The icon goes before its window, since the shell knows it by that window's handle.
    if (m_added) {
        NOTIFYICONDATAW data {};
        data.cbSize = sizeof data;
        data.hWnd = static_cast<HWND>(m_window);
        data.uID = kIconId;
        Shell_NotifyIconW(NIM_DELETE, &data);
    }
    if (m_window != nullptr) {
        // Destroying the window still sends it messages; with the pointer cleared they get default
        // handling and do not reach this half-destroyed object.
        SetWindowLongPtrW(static_cast<HWND>(m_window), GWLP_USERDATA, 0);
        DestroyWindow(static_cast<HWND>(m_window));
    }
}

// Looks for the taskbar's window, which is absent when no desktop shell is running.
bool TrayBalloon::available()
{
    return FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr;
}

struct TrayIconWindow
{
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

LRESULT CALLBACK TrayIconWindow::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *balloon = reinterpret_cast<TrayBalloon *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (balloon == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // Without a version set, the event is lParam itself; its low word either way.
    if (message == kIconMessage && LOWORD(lParam) == NIN_BALLOONUSERCLICK) {
        if (balloon->m_onClicked)
            balloon->m_onClicked();
        return 0;
    }
    // Other messages go to the procedure that was replaced, so the window keeps the behaviour of
    // its class.
    return CallWindowProcW(reinterpret_cast<WNDPROC>(balloon->m_staticProcedure), hwnd, message, wParam, lParam);
}

// Can be called before each balloon: it does nothing once the icon is there, and after a refused
// add it keeps the window and retries only the icon.
bool TrayBalloon::addIcon()
{
    if (m_added)
        return true;
    if (m_window == nullptr) {
        // A message-only window: it is not shown and exists to receive the shell's messages.
        m_window = CreateWindowExW(0, L"STATIC", L"Merdiva Academy notifications", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
            GetModuleHandleW(nullptr), nullptr);
        if (m_window != nullptr) {
            const auto hwnd = static_cast<HWND>(m_window);
            // Set before the procedure is replaced, so the new procedure finds its object from the
            // first message.
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            m_staticProcedure = reinterpret_cast<void *>(
                SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TrayIconWindow::procedure)));
        }
    }
    if (m_window == nullptr)
        return false;
    NOTIFYICONDATAW data {};
    data.cbSize = sizeof data;
    data.hWnd = static_cast<HWND>(m_window);
    data.uID = kIconId;
    data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    data.uCallbackMessage = kIconMessage;
    data.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconGroup));
    if (data.hIcon == nullptr)
        data.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512)); // IDI_APPLICATION
    copyText(data.szTip, ARRAYSIZE(data.szTip), L"Merdiva Academy");
    m_added = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    return m_added;
}

bool TrayBalloon::show(const std::wstring &title, const std::wstring &body)
{
    const std::optional<BalloonText> shown = balloonText(title, body);
    // The text is checked first, so a call with nothing to show does not add an icon.
    if (!shown || !addIcon())
        return false;
    NOTIFYICONDATAW data {};
    data.cbSize = sizeof data;
    data.hWnd = static_cast<HWND>(m_window);
    data.uID = kIconId;
    // Only the balloon fields are marked as valid, so the icon, tip and callback message set by
    // addIcon stay as they are.
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = NIIF_INFO;
    copyText(data.szInfoTitle, ARRAYSIZE(data.szInfoTitle), shown->title);
    copyText(data.szInfo, ARRAYSIZE(data.szInfo), shown->text);
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

} // namespace merdiva
