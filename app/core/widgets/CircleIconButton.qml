import QtQuick
import Merdiva
import Merdiva.Design

// A circular icon button in a fixed 40 x 40 design box: a 1-pixel ring,
// filled with the theme's on-surface colour.
ActivatableButton {
    id: control

    property string iconName
    property real size: 24 // design units, text-scaled here
    property color color: Theme.primary
    property bool secondaryRing: false
    property bool mirrorIconInRightToLeft: false

    implicitWidth: Design.w(40)
    implicitHeight: Design.h(40)
    padding: 0
    focusRadius: Math.min(width, height) / 2

    background: Rectangle {
        readonly property real diameter: Math.min(control.width, control.height)
        anchors.centerIn: parent
        width: diameter
        height: diameter
        radius: diameter / 2
        color: Theme.onSurface
        border.width: 1
        border.color: control.secondaryRing ? Theme.secondaryRingColor : Theme.onSurface
        opacity: control.enabled ? 1 : 0.5
    }

    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            name: control.iconName
            color: control.color
            size: Design.sp(control.size)
            mirrorInRightToLeft: control.mirrorIconInRightToLeft
        }
    }
}
