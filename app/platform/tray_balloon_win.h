#pragma once

#include <functional>
#include <string>

namespace merdiva {

// The notification area's balloon on Windows: an icon of the program added on
// first use and removed at exit. Qt-free, so CI can syntax-check it.
class TrayBalloon
{
public:
    TrayBalloon() = default;
    ~TrayBalloon();
    TrayBalloon(const TrayBalloon &) = delete;
    TrayBalloon &operator=(const TrayBalloon &) = delete;

    // Whether the shell has a notification area to show balloons in.
    [[nodiscard]] static bool available();
    // Shows the balloon (balloonText); false when there is nothing to show or
    // the shell refused it.
    bool show(const std::wstring &title, const std::wstring &body);
    // Run when the student clicks a balloon (the toast on Windows 10 and 11).
    void setOnClicked(std::function<void()> onClicked) { m_onClicked = std::move(onClicked); }

private:
    // The icon window's procedure, which receives the shell's messages.
    friend struct TrayIconWindow;

    bool addIcon();

    void *m_window = nullptr;
    void *m_staticProcedure = nullptr; // the window class's own, for everything else
    bool m_added = false;
    std::function<void()> m_onClicked;
};

} // namespace merdiva
