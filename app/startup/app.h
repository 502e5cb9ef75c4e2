#pragma once

#include <QObject>
#include <QUrl>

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

    // The application root, App.qml.
    static QUrl rootDocument();

    // Creates the root view inside the window's content; nullptr, with QML's
    // errors in the log, when it cannot be built.
    static QQuickItem *attach(QQmlEngine &engine, QQuickWindow &window, const QUrl &document = rootDocument());
};

} // namespace merdiva
