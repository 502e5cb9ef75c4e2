#pragma once

#include "controller.h"
#include "type_name.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace merdiva {

// Identifies a route on the navigator's stack; 0 is "no route".
using RouteId = quint64;

// How a registration is kept. At namespace scope, not nested in the registry,
// because clang rejects a nested struct's member initializers in a default
// argument of its enclosing class.
struct ServiceOptions
{
    bool permanent = false;
};

// The one place where long-lived services and controllers are created: a table
// from a type to an instance (eager) or a factory (lazy). Registrations made
// while a route's binding runs belong to that route and are removed, with their
// controllers' onClose, when the route leaves the stack; permanent ones stay.
class ServiceRegistry
{
public:
    using Options = ServiceOptions;

    // Runs a callback after the next frame has been drawn. Without one the
    // callback runs on the next turn of the event loop.
    using FrameScheduler = std::function<void(std::function<void()>)>;

    // The process-wide registry.
    static ServiceRegistry &instance();

    ServiceRegistry() = default;
    ~ServiceRegistry();
    ServiceRegistry(const ServiceRegistry &) = delete;
    ServiceRegistry &operator=(const ServiceRegistry &) = delete;

    template<class T> T &put(std::unique_ptr<T> instance, Options options = {})
    {
        Q_ASSERT(instance);
        T *raw = instance.get();
        Entry &entry = insert(typeid(T), std::string(typeName<T>()), options);
        entry.instance = std::shared_ptr<void>(std::move(instance));
        entry.controller = controllerOf(raw);
        created(entry);
        return *raw;
    }

    // Keeps an existing registration of T, as a route entered twice must not
    // replace the controllers of its first entry.
    template<class T> void lazyPut(std::function<std::unique_ptr<T>()> factory, Options options = {})
    {
        if (isRegistered<T>())
            return;
        Entry &entry = insert(typeid(T), std::string(typeName<T>()), options);
        entry.factory = [factory = std::move(factory)](Entry &target) {
            std::unique_ptr<T> made = factory();
            Q_ASSERT(made);
            target.controller = controllerOf(made.get());
            target.instance = std::shared_ptr<void>(std::move(made));
        };
    }

    // A type without a registration is a programming error: the process dies
    // with the type's name.
    template<class T> T &find() { return *static_cast<T *>(resolve(typeid(T), typeName<T>())); }

    template<class T> [[nodiscard]] bool isRegistered() const { return m_entries.contains(typeid(T)); }

    // True when the registration exists and its instance has been made.
    template<class T> [[nodiscard]] bool isCreated() const
    {
        const auto it = m_entries.find(typeid(T));
        return it != m_entries.end() && it->second.instance;
    }

    template<class T> void remove() { removeKey(typeid(T)); }

    // Removes the non-permanent registrations owned by `route`, newest first.
    void removeOwnedBy(RouteId route);

    // Removes every registration, newest first (process end and tests).
    void reset();

    void setFrameScheduler(FrameScheduler scheduler);

    // While alive, registrations belong to `route`. Route bindings run in one.
    class OwnerScope
    {
    public:
        OwnerScope(ServiceRegistry &registry, RouteId route);
        ~OwnerScope();
        OwnerScope(const OwnerScope &) = delete;
        OwnerScope &operator=(const OwnerScope &) = delete;

    private:
        ServiceRegistry &m_registry;
        RouteId m_previous;
    };

private:
    struct Entry
    {
        std::string typeName;
        std::shared_ptr<void> instance;
        std::function<void(Entry &)> factory;
        Controller *controller = nullptr;
        bool permanent = false;
        RouteId owner = 0;
        quint64 sequence = 0; // creation order, for removal newest first
    };

    template<class T> static Controller *controllerOf(T *instance)
    {
        if constexpr (std::is_base_of_v<Controller, T>)
            return instance;
        else
            return nullptr;
    }

    Entry &insert(std::type_index key, std::string name, Options options);
    void *resolve(std::type_index key, std::string_view name);
    void created(Entry &entry);
    void removeKey(std::type_index key);
    void removeKeys(std::vector<std::type_index> keys);

    std::unordered_map<std::type_index, Entry> m_entries;
    quint64 m_nextSequence = 1;
    RouteId m_currentOwner = 0;
    FrameScheduler m_frameScheduler;
};

// Shorthand for the process-wide registry.
inline ServiceRegistry &registry()
{
    return ServiceRegistry::instance();
}

} // namespace merdiva
