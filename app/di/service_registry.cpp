/*
 * Creates, hands out and removes the application's services. insert() gives a registration its
 * owner and a rising sequence number; an eager one then goes straight to created(), a lazy one
 * only at its first resolve(). created() runs onInit at once and schedules onReady. Removals end
 * in removeKey(), which runs onClose, and batches pass through removeKeys() first.
 */
#include "service_registry.h"

#include <QTimer>

#include <algorithm>

namespace merdiva {

ServiceRegistry &ServiceRegistry::instance()
{
    static ServiceRegistry registry;
    return registry;
}

ServiceRegistry::~ServiceRegistry()
{
    reset();
}

ServiceRegistry::Entry &ServiceRegistry::insert(std::type_index key, std::string name, Options options)
{
    // Putting a type again closes and drops the earlier entry first, so references to the old
    // instance must not be kept across it.
    if (m_entries.contains(key))
        removeKey(key);
    Entry &entry = m_entries[key];
    entry.typeName = std::move(name);
    entry.permanent = options.permanent;
    entry.owner = m_currentOwner;
    entry.sequence = m_nextSequence++;
    return entry;
}

void *ServiceRegistry::resolve(std::type_index key, std::string_view name)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        qFatal("ServiceRegistry: no registration for %.*s", int(name.size()), name.data());
    Entry &entry = it->second;
    if (!entry.instance) {
        // Move the factory out first: it may look up (and lazily create) other types.
        auto factory = std::move(entry.factory);
        factory(entry);
        // The factory's lookups may have rehashed the table; find the entry again.
        Entry &made = m_entries.at(key);
        // The instance is already in the table, so an onInit that looks up its own type gets it.
        created(made);
        return made.instance.get();
    }
    return entry.instance.get();
}

void ServiceRegistry::created(Entry &entry)
{
    if (entry.controller == nullptr)
        return;
    entry.controller->onInit();
    // The controller may be removed before the frame arrives; the pointer is then null and onReady
    // is skipped.
    QPointer<Controller> controller = entry.controller;
    auto ready = [controller] {
        if (controller)
            controller->onReady();
    };
    if (m_frameScheduler)
        m_frameScheduler(std::move(ready));
    else
        QTimer::singleShot(0, std::move(ready));
}

void ServiceRegistry::removeKey(std::type_index key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    // Take the entry out before onClose, so a hook that looks its own type up
    // fails loudly instead of resurrecting it.
    Entry entry = std::move(it->second);
    m_entries.erase(it);
    // A lazy entry that was never looked up has no controller to close. The local entry keeps the
    // instance alive until onClose has returned.
    if (entry.controller != nullptr && entry.instance)
        entry.controller->onClose();
}

void ServiceRegistry::removeKeys(std::vector<std::type_index> keys)
{
    // The number dates from registration, not from a lazy type's first lookup: 3, 5 and 4 go as 5,
    // 4, 3. Sorting comes before any removal because at() needs each key present.
    std::sort(keys.begin(), keys.end(),
        [this](std::type_index a, std::type_index b) { return m_entries.at(a).sequence > m_entries.at(b).sequence; });
    // An onClose may have removed a later key already; removeKey ignores a key that is gone.
    for (const auto &key : keys)
        removeKey(key);
}

void ServiceRegistry::removeOwnedBy(RouteId route)
{
    std::vector<std::type_index> keys;
    // Owner 0 marks registrations made outside a route, so route 0 removes nothing. Keys are
    // collected first, as erasing here would break the iteration.
    for (const auto &[key, entry] : m_entries)
        if (entry.owner == route && route != 0 && !entry.permanent)
            keys.push_back(key);
    removeKeys(std::move(keys));
}

void ServiceRegistry::reset()
{
    // Hooks may remove further entries, so collect the keys again each round.
    while (!m_entries.empty()) {
        std::vector<std::type_index> keys;
        for (const auto &[key, entry] : m_entries)
            keys.push_back(key);
        removeKeys(std::move(keys));
    }
    m_currentOwner = 0;
}

void ServiceRegistry::setFrameScheduler(FrameScheduler scheduler)
{
    m_frameScheduler = std::move(scheduler);
}

ServiceRegistry::OwnerScope::OwnerScope(ServiceRegistry &registry, RouteId route)
    : m_registry(registry)
    , m_previous(registry.m_currentOwner)
{
    m_registry.m_currentOwner = route;
}

ServiceRegistry::OwnerScope::~OwnerScope()
{
    // Going back to the previous owner, not to 0, lets scopes nest.
    m_registry.m_currentOwner = m_previous;
}

} // namespace merdiva
