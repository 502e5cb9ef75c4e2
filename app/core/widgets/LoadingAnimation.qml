import QtQuick
import Merdiva
import Merdiva.Design

// The busy indicator shown in place of content while data loads: rings that
// grow from the centre, size 50, ring width 6, one cycle every 1800 ms.
Item {
    id: ripple

    property color color: Theme.primary
    readonly property real rippleSize: 50
    readonly property real ringWidth: 6
    readonly property int period: 1800
    readonly property int rings: 3

    implicitWidth: Design.w(40)
    implicitHeight: rippleSize

    // One phase drives every ring, so the whole ripple repeats every period.
    property real phase
    NumberAnimation on phase {
        running: ripple.visible
        loops: Animation.Infinite
        from: 0
        to: 1
        duration: ripple.period
    }

    Repeater {
        model: ripple.rings
        Rectangle {
            required property int index
            readonly property real progress: (ripple.phase + index / ripple.rings) % 1
            anchors.centerIn: parent
            width: ripple.rippleSize * progress
            height: width
            radius: width / 2
            color: "transparent"
            border.width: Math.min(ripple.ringWidth, width / 2)
            border.color: ripple.color
            opacity: 1 - progress
        }
    }
}
