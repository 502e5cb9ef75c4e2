#pragma once

#include "service_registry.h"

#include <QJSEngine>

#include <type_traits>

namespace merdiva {

// The body of a QML_SINGLETON's create(): QML gets the registry's instance and
// never owns it.
template<class T> T *registrySingleton()
{
    // Qt prefers a default constructor to create(): QML would make an instance
    // of its own, apart from the registry's.
    static_assert(!std::is_default_constructible_v<T>, "a QML singleton of the registry must need an argument");
    T *instance = &registry().find<T>();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

} // namespace merdiva

// Declares the create() that QML_SINGLETON needs, answering the registry's instance.
// NOLINTBEGIN(bugprone-macro-parentheses): the argument is a type in a declaration, where parentheses cannot go
#define MERDIVA_REGISTRY_SINGLETON(Type)                                                                               \
public:                                                                                                                \
    static Type *create(QQmlEngine *, QJSEngine *)                                                                     \
    {                                                                                                                  \
        return merdiva::registrySingleton<Type>();                                                                     \
    }
// NOLINTEND(bugprone-macro-parentheses)
