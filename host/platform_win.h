#pragma once

// The host's Windows start-up steps: console, COM apartment, media check.
// Elsewhere they do nothing. Implemented in platform_win.cpp without Qt.

#ifdef _WIN32

// Writes to the console of the parent process (a command prompt); with none and
// a debugger attached, opens a console of its own.
void attachParentConsole();

// Checks that the Media Foundation platform library loads; when it does not,
// tells the user how to install it in a message box and returns false.
bool mediaComponentsPresent();

// Keeps the thread in a single-threaded COM apartment for its lifetime.
class ComApartment
{
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

private:
    bool m_initialised = false;
};

#else

inline void attachParentConsole()
{
}
inline bool mediaComponentsPresent()
{
    return true;
}
class ComApartment
{
};

#endif
