#pragma once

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

private:
    bool addIcon();

    void *m_window = nullptr;
    bool m_added = false;
};

} // namespace merdiva
