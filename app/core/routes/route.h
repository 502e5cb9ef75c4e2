#pragma once

#include "di/service_registry.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace merdiva {

// Pages, dialogs and bottom sheets are all routes, so one "back" closes
// whichever is on top.
enum class RouteKind {
    Page,
    Dialog,
    BottomSheet,
};

// An entry of the route table: a named screen and the binding that registers
// its controllers each time the route is entered.
struct RouteDefinition
{
    QString name;
    QString screen; // the screen's name, e.g. "UserState"
    std::function<void()> binding;
};

// The controllers a screen is handed as it is made, by the name of the typed
// property that takes each: the ones its route's binding registered.
using ScreenControllers = std::function<QVariantMap()>;

// Where a screen's QML document is, and what it is handed.
struct ScreenDefinition
{
    // A screen that looks nothing up.
    ScreenDefinition(QString source, ScreenControllers controllers = {}) // NOLINT(google-explicit-constructor)
        : source(std::move(source))
        , controllers(std::move(controllers))
    {
    }

    QString source;
    ScreenControllers controllers;
};

// A route on the navigator's stack. Unnamed routes (dialogs, sheets, pages
// pushed directly) carry their screen instead of a name.
struct Route
{
    Q_GADGET
    Q_PROPERTY(quint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString screen MEMBER screen CONSTANT)
    Q_PROPERTY(QString source MEMBER source CONSTANT)
    Q_PROPERTY(bool isPage READ isPage CONSTANT)
    Q_PROPERTY(QVariant argument MEMBER argument CONSTANT)
    // Read as the screen is made, so a lazy controller is made then.
    Q_PROPERTY(QVariantMap controllers READ screenControllers CONSTANT)

public:
    [[nodiscard]] bool isPage() const { return kind == RouteKind::Page; }
    [[nodiscard]] QVariantMap screenControllers() const { return controllers ? controllers() : QVariantMap(); }

    RouteId id = 0;
    QString name;
    QString screen;
    QString source; // the QML document that shows the screen
    RouteKind kind = RouteKind::Page;
    QVariant argument;
    ScreenControllers controllers;
};

} // namespace merdiva
