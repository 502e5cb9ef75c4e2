#pragma once

#include <QObject>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace merdiva {

// Prepares the QML engine for the module (types, assets, fonts, icons) and
// attaches the application root, App.qml, to the window.
struct App
{
    // Once per engine, before any QML of the module is loaded.
    static void prepareEngine(QQmlEngine &engine);

    // Creates the root view inside the window's content; fails loudly when the
    // root cannot be built (a programming error in the shipped QML).
    static QQuickItem *attach(QQmlEngine &engine, QQuickWindow &window);
};

} // namespace merdiva
