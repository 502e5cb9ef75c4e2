#pragma once

#include "core/routes/route.h"

#include <QHash>
#include <QList>

namespace merdiva {

// The route table of the desktop client, and where each screen's QML lives.
struct DesktopRouter
{
    // Built once, at its first use.
    static const QList<RouteDefinition> &routes();
    // Screen name -> QML document and the controllers handed to it, for named
    // routes and for the unnamed pages, dialogs and sheets that controllers push.
    static const QHash<QString, ScreenDefinition> &screenSources();
};

} // namespace merdiva
