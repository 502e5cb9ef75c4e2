import QtQuick
import Qt5Compat.GraphicalEffects

// One pass of light across `source`: the start screen's logo and name.
LinearGradient {
    id: shimmer

    // From -0.3, where the animation starts: the band lies wholly before the source.
    property real position

    start: Qt.point(width * position, 0)
    end: Qt.point(width * (position + 0.3), height)
    gradient: Gradient {
        GradientStop { position: 0.0; color: "transparent" }
        GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.55) }
        GradientStop { position: 1.0; color: "transparent" }
    }

    NumberAnimation on position {
        from: -0.3
        to: 1.0
        duration: 900
        easing.type: Easing.InOutQuad
    }
}
