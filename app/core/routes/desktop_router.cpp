#include "desktop_router.h"

namespace merdiva {

const QList<RouteDefinition> &DesktopRouter::routes()
{
    // Screens join the table as they are built.
    static const QList<RouteDefinition> table{};
    return table;
}

} // namespace merdiva
