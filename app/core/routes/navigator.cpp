/*
 * Keeps the stack of routes and ties the lifetime of registry entries to it. A named route is
 * looked up in the route table, given an id, and has its binding run with that id as owner; when
 * the route leaves the stack, the same id removes what the binding registered. Unnamed routes skip
 * the binding but draw their ids from the same counter. The public calls that change the stack
 * emit the signal for the kind of change first and stackChanged after it, with the stack already
 * in its new state.
 */
#include "navigator.h"

#include "core/utils/toast_utils.h"
#include "di/qml_singleton.h"

#include <algorithm>

namespace merdiva {

Navigator::Navigator(
    ServiceRegistry &registry, QList<RouteDefinition> routes, QHash<QString, ScreenDefinition> screens, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
    , m_routes(std::move(routes))
    , m_screens(std::move(screens))
{
}

ScreenDefinition Navigator::screenOf(const QString &screen) const
{
    if (m_screens.isEmpty())
        return { screen };
    const auto found = m_screens.constFind(screen);
    if (found == m_screens.constEnd())
        qFatal("Navigator: no screen named \"%s\"", qUtf8Printable(screen));
    return *found;
}

Navigator::~Navigator()
{
    // From the top down, so the newest route's registrations go first. The registry is held by
    // reference and must outlive the navigator.
    while (!m_stack.isEmpty())
        leave(m_stack.takeLast());
}

Navigator *Navigator::create(QQmlEngine *, QJSEngine *)
{
    return registrySingleton<Navigator>();
}

bool Navigator::hasRoute(const QString &name) const
{
    return std::any_of(
        m_routes.begin(), m_routes.end(), [&name](const RouteDefinition &route) { return route.name == name; });
}

const RouteDefinition &Navigator::definition(const QString &name) const
{
    const auto it = std::find_if(
        m_routes.begin(), m_routes.end(), [&name](const RouteDefinition &route) { return route.name == name; });
    // Ends the program, so a caller unsure of a name asks hasRoute() first.
    if (it == m_routes.end())
        qFatal("Navigator: no route named \"%s\" in the route table", qUtf8Printable(name));
    return *it;
}

Route Navigator::screenRoute(const QString &screen, RouteKind kind, const QVariant &argument)
{
    ScreenDefinition shown = screenOf(screen);
    return { .id = m_nextId++,
        .name = {},
        .screen = screen,
        .source = std::move(shown.source),
        .kind = kind,
        .argument = argument,
        .controllers = std::move(shown.controllers) };
}

Route Navigator::enter(const QString &name, const QVariant &argument)
{
    const RouteDefinition &route = definition(name);
    Route entered = screenRoute(route.screen, RouteKind::Page, argument);
    entered.name = name;
    if (route.binding) {
        // The scope has to be open while the binding runs: it ties the registrations to this
        // route's id, the one leave() removes them by.
        const ServiceRegistry::OwnerScope scope(m_registry, entered.id);
        route.binding();
    }
    return entered;
}

void Navigator::leave(const Route &route)
{
    m_registry.removeOwnedBy(route.id);
}

void Navigator::replaceAllWith(const QString &name, const QVariant &argument)
{
    // The old routes go first, so a route replaced by itself binds afresh. An
    // unknown name dies here, before the stack is touched.
    static_cast<void>(definition(name));
    while (!m_stack.isEmpty())
        leave(m_stack.takeLast());
    m_stack.append(enter(name, argument));
    Q_EMIT routesReplaced(m_stack.last());
    Q_EMIT stackChanged();
}

void Navigator::replaceAllWithScreen(const QString &screen, RouteKind kind, const QVariant &argument)
{
    while (!m_stack.isEmpty())
        leave(m_stack.takeLast());
    m_stack.append(screenRoute(screen, kind, argument));
    Q_EMIT routesReplaced(m_stack.last());
    Q_EMIT stackChanged();
}

void Navigator::push(const QString &name, const QVariant &argument)
{
    // enter() returns before the append, so while the binding runs currentRoute() is still the
    // route below.
    m_stack.append(enter(name, argument));
    Q_EMIT routePushed(m_stack.last());
    Q_EMIT stackChanged();
}

void Navigator::pushScreen(const QString &screen, RouteKind kind, const QVariant &argument)
{
    m_stack.append(screenRoute(screen, kind, argument));
    Q_EMIT routePushed(m_stack.last());
    Q_EMIT stackChanged();
}

bool Navigator::back()
{
    if (m_stack.isEmpty())
        return false;
    // A copy, since routePopped still needs the route once it is off the stack; its registrations
    // are gone by then.
    const Route top = m_stack.takeLast();
    leave(top);
    Q_EMIT routePopped(top);
    Q_EMIT stackChanged();
    return true;
}

void Navigator::smartBack()
{
    if (ToastUtils::instance().dismiss())
        return;
    // back() itself would take the last route too. From depth 2 this goes to 1; at depth 1 nothing
    // happens.
    if (m_stack.size() > 1)
        back();
}

const Route *Navigator::currentRoute() const
{
    // Points into the stack, so it must not be kept across a navigation.
    return m_stack.isEmpty() ? nullptr : &m_stack.last();
}

QString Navigator::currentRouteName() const
{
    return m_stack.isEmpty() ? QString() : m_stack.last().name;
}

QVariant Navigator::currentArgument() const
{
    return m_stack.isEmpty() ? QVariant() : m_stack.last().argument;
}

} // namespace merdiva
