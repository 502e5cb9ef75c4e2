import QtQuick
import Qt5Compat.GraphicalEffects

// The shadow of a raised surface: place it under a rounded rectangle of the
// same geometry. Higher elevations cast a larger, lower, softer shadow.
RectangularGlow {
    id: shadow

    property real elevation: 2
    property real radius: 0
    property color shadowColor: Qt.rgba(0, 0, 0, 0.22)

    // The glow grows out of the target's edges and sits a little lower.
    transform: Translate { y: shadow.elevation / 2 }
    glowRadius: elevation
    spread: 0.05
    cornerRadius: radius + glowRadius
    color: shadowColor

    Behavior on elevation { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
}
