#pragma once

#include "service_registry.h"

#include <QJSEngine>
#include <QObject>
#include <QVariant>

namespace merdiva {

// A controller that a route's binding registered, as its screen is handed it
// (made now when lazy). Such controllers come and go with their route, so they
// cannot be QML singletons: the engine would keep the first instance after it
// has gone.
template<class T> [[nodiscard]] QVariant screenController()
{
    QObject *instance = &registry().find<T>();
    // The registry owns it; QML must never collect it.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return QVariant::fromValue(instance);
}

} // namespace merdiva
