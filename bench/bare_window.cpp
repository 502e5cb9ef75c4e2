// The yardstick of the start and memory figures: a bare Qt Quick window of the
// same Qt and size as the client's, showing one label. It honours the same
// first-frame option as the client.

#include "first_frame_probe.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

int main(int argc, char **argv)
{
    // As the client starts: the same text rendering.
    qputenv("QML_DISABLE_DISTANCEFIELD", "1");
    QGuiApplication app(argc, argv);
    QQuickWindow window;
    window.setTitle(QStringLiteral("Bare Qt Quick window"));
    window.resize(1280, 720);
    merdiva::host::exitAfterFirstFrameIfAsked(window);

    QQmlEngine engine;
    QQmlComponent label(&engine);
    label.setData(
        "import QtQuick\nText { anchors.centerIn: parent; text: \"Merdiva Academy\"; font.pixelSize: 24 }", QUrl());
    auto *item = qobject_cast<QQuickItem *>(label.create());
    if (item == nullptr)
        qFatal("the label did not load: %s", qPrintable(label.errorString()));
    item->setParentItem(window.contentItem());
    window.show();
    const int status = QGuiApplication::exec();
    delete item;
    return status;
}
