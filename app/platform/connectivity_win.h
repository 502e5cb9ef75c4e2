#pragma once

// The Windows network links, with no Qt type, so that connectivity_win.cpp
// needs no Qt header. connectivity_windows.cpp adapts it to ConnectivityService.

#include "link_rules.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace merdiva::windows {

class LinkError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The kinds of the adapters that lead to a network (countsAsLink); throws LinkError.
std::vector<LinkKind> currentLinkKinds();

// Calls `onChange` (on a system thread) whenever an interface changes, until
// destroyed; the destructor returns only once no call is running any more.
class LinkChangeWatch
{
public:
    virtual ~LinkChangeWatch() = default;
};

// Throws LinkError when the system refuses the registration.
std::unique_ptr<LinkChangeWatch> watchLinkChanges(std::function<void()> onChange);

} // namespace merdiva::windows
