#pragma once

#include "route.h"

#include <QList>

namespace merdiva {

// The route table of the desktop client.
struct DesktopRouter
{
    // Built once, at its first use.
    static const QList<RouteDefinition> &routes();
};

} // namespace merdiva
