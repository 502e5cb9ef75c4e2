#pragma once

namespace merdiva {

// The binding of the course content route: its data source and controller,
// each created at its first lookup and removed with the route.
struct DCourseBindings
{
    static void dependencies();
};

} // namespace merdiva
