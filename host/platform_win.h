#pragma once

// The host's Windows steps: console, COM apartment, media check, command line,
// and the main window's placement, icon and title bar. Elsewhere they do
// nothing. Implemented in platform_win.cpp without Qt; the decisions they make
// are the plain functions of windows_rules.h.

#include "windows_rules.h"

#include <string>
#include <vector>

#ifdef _WIN32

// Writes to the console of the parent process (a command prompt); with none and
// a debugger attached, opens a console of its own.
void attachParentConsole();

// True when the Media Foundation platform library loads.
bool mediaComponentsPresent();

// The modal error box of a missing Media Foundation; `message` is UTF-8.
void showMediaComponentsMissing(const std::string &message);

// The arguments after the program path, each converted to UTF-8 (one that
// cannot be converted is the empty text).
std::vector<std::string> commandLineArguments();

// The program file's full path, UTF-8.
std::string programPath();

// Places the main window at `logical` scaled by the DPI of the monitor nearest
// to its origin, gives it the program's icon, and makes its title bar follow
// the user's light or dark app mode from now on.
void decorateMainWindow(void *window, const merdiva::host::WindowRect &logical);

// Keeps a shown window out of sight (the window manager's cloaking) or brings
// it back; false where the system cannot.
bool cloakWindow(void *window, bool cloaked);

// Ends the process with `exitCode` once everything is saved and shut down,
// skipping the libraries' exit-time work: there the destructors of Qt's
// per-thread objects of the main thread waited, for a lock of a thread that had
// already been ended, from seconds up to minutes before the process ended.
[[noreturn]] void endProcess(int exitCode);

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
class ComApartment
{
};

#endif
