#pragma once

#include "route.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace merdiva {

// Owns the route stack. QML shows it and keeps no navigation state of its own.
// Entering a named route runs its binding; a route that leaves the stack takes
// the registrations its binding made with it.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentRouteName READ currentRouteName NOTIFY stackChanged)
    Q_PROPERTY(QVariant currentArgument READ currentArgument NOTIFY stackChanged)
    // The top route's id (0 with none), so a screen can tell it is on top again.
    Q_PROPERTY(quint64 currentRouteId READ currentRouteId NOTIFY stackChanged)
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)

public:
    // `screens` maps screen names to their QML documents and controllers; with
    // none, a screen's name is its source (tests).
    Navigator(ServiceRegistry &registry, QList<RouteDefinition> routes, QHash<QString, ScreenDefinition> screens = {},
        QObject *parent = nullptr);
    ~Navigator() override;
    static Navigator *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] bool hasRoute(const QString &name) const;

    // Replaces every route with the named one.
    void replaceAllWith(const QString &name, const QVariant &argument = {});
    // Replaces every route with an unnamed page, dialog or bottom sheet.
    void replaceAllWithScreen(const QString &screen, RouteKind kind = RouteKind::Page, const QVariant &argument = {});
    // Pushes the named route on top.
    Q_INVOKABLE void push(const QString &name, const QVariant &argument = {});
    // Pushes an unnamed page, dialog or bottom sheet showing `screen`.
    void pushScreen(const QString &screen, RouteKind kind = RouteKind::Page, const QVariant &argument = {});
    // Removes the top route; false when the stack was empty.
    Q_INVOKABLE bool back();
    // One back step as the user means it: a toast on screen is closed and
    // nothing else happens; otherwise the top route (a dialog, a sheet or a
    // page) goes, unless it is the first page.
    Q_INVOKABLE void smartBack();

    [[nodiscard]] QString currentRouteName() const;
    [[nodiscard]] QVariant currentArgument() const;
    [[nodiscard]] RouteId currentRouteId() const { return m_stack.isEmpty() ? 0 : m_stack.last().id; }
    [[nodiscard]] const Route *currentRoute() const;
    [[nodiscard]] const QList<Route> &stack() const { return m_stack; }
    [[nodiscard]] int depth() const { return int(m_stack.size()); }

Q_SIGNALS:
    void routePushed(const merdiva::Route &route);
    void routePopped(const merdiva::Route &route);
    // Every route was replaced by the (single) route now on the stack.
    void routesReplaced(const merdiva::Route &route);
    void stackChanged();

private:
    Route enter(const QString &name, const QVariant &argument);
    // A route that shows a screen without a named route's binding.
    Route screenRoute(const QString &screen, RouteKind kind, const QVariant &argument);
    void leave(const Route &route);
    [[nodiscard]] const RouteDefinition &definition(const QString &name) const;
    [[nodiscard]] ScreenDefinition screenOf(const QString &screen) const;

    ServiceRegistry &m_registry;
    QList<RouteDefinition> m_routes;
    QHash<QString, ScreenDefinition> m_screens;
    QList<Route> m_stack;
    RouteId m_nextId = 1;
};

} // namespace merdiva
