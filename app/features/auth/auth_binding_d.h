#pragma once

namespace merdiva {

// The binding of the sign-in route: the controllers of sign-in and password
// recovery and their data source, created at their first lookup and removed
// with the route.
struct AuthBindingD
{
    static void dependencies();
};

} // namespace merdiva
