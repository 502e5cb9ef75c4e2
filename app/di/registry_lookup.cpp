/*
 * Keeps a table from QML names to functions that ask the service registry anew at each call, so
 * find() answers the current instance even after an earlier one was removed with its route.
 */
#include "registry_lookup.h"

#include <QJSEngine>

namespace merdiva {

QHash<QString, std::function<QObject *()>> &RegistryLookup::lookups()
{
    // A function-local static, so the table exists whenever the first expose() runs.
    static QHash<QString, std::function<QObject *()>> table;
    return table;
}

QObject *RegistryLookup::find(const QString &name) const
{
    const auto found = lookups().constFind(name);
    if (found == lookups().constEnd())
        qFatal("Registry.find: nothing exposed as \"%s\"", qUtf8Printable(name));
    QObject *instance = (*found)();
    // The registry owns it; QML must never collect it.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

} // namespace merdiva
