#pragma once

#include "service_registry.h"

#include <QJSEngine>

namespace merdiva {

// The body of a QML_SINGLETON's create(): QML gets the registry's instance and
// never owns it.
template<class T>
T *registrySingleton()
{
    T *instance = &registry().find<T>();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

} // namespace merdiva

// Declares the create() that QML_SINGLETON needs, answering the registry's instance.
#define MERDIVA_REGISTRY_SINGLETON(Type)                                                                               \
public:                                                                                                                \
    static Type *create(QQmlEngine *, QJSEngine *) { return merdiva::registrySingleton<Type>(); }
