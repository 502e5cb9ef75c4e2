#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "service_registry.h"

namespace merdiva {

// How a screen reaches a controller that its route's binding registered. Such
// controllers come and go with their route, so they cannot be QML singletons
// (the engine would keep the first instance after it has gone).
class RegistryLookup : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Registry)
    QML_SINGLETON

public:
    using QObject::QObject;

    // Makes T findable from QML as `name`. Bindings call it for the types
    // their screens look up.
    template<class T> static void expose(const QString &name)
    {
        lookups().insert(name, [] { return static_cast<QObject *>(&registry().find<T>()); });
    }

    // The registered instance (created now when lazy). A name that was never
    // exposed, or whose type has no registration, is a programming error.
    Q_INVOKABLE [[nodiscard]] QObject *find(const QString &name) const;

private:
    static QHash<QString, std::function<QObject *()>> &lookups();
};

} // namespace merdiva
