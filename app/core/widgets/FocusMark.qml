import QtQuick
import Merdiva

// Where Tab has put the keyboard, the same mark on every control: a ring in
// the primary colour outside a white one, a little outside `target`, so it
// shows on white surfaces and on the primary colour alike.
Rectangle {
    id: mark
    objectName: "focusMark"

    property Item target: parent
    property bool shown: false
    // The corner radius of the item it rings.
    property real targetRadius: 0

    anchors.fill: target
    anchors.margins: -4
    radius: targetRadius + 4
    z: 1000
    visible: shown
    color: "transparent"
    border.width: 2
    border.color: Theme.primary

    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: Math.max(0, mark.radius - 2)
        color: "transparent"
        border.width: 2
        border.color: "white"
    }
}
