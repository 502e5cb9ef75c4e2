import QtQuick

// One pass of light across `source`: the start screen's logo and name. A
// plain gradient band, turned across the source and clipped to it: drawn as
// the screen's rectangles are, it needs no layer and no shader program of
// its own, which the scene graph would keep for the rest of the session.
Item {
    id: shimmer

    // The item lit; the band keeps within its bounds.
    property Item source
    // 0: the band lies wholly before the source (the first frame looks the
    // same without it); 1: wholly past it, leaving nothing lit.
    property real position

    readonly property real sourceWidth: source ? source.width : 0
    readonly property real sourceHeight: source ? source.height : 0
    // The band's colours change along this direction, over its length: 0.3
    // of the width across and the whole height down.
    readonly property real runX: sourceWidth * 0.3
    readonly property real runY: sourceHeight
    readonly property real runLength: Math.sqrt(runX * runX + runY * runY)
    // How far the source's far corner lies along that direction.
    readonly property real sourceDepth: runLength > 0 ? (sourceWidth * runX + sourceHeight * runY) / runLength : 0
    // The band's middle along it, from the source's near corner.
    readonly property real travelled: -runLength / 2 + position * (sourceDepth + runLength)

    width: sourceWidth
    height: sourceHeight
    clip: true

    Rectangle {
        // Long enough to cross the source whichever way it is turned.
        readonly property real reach: 2 * Math.sqrt(shimmer.sourceWidth * shimmer.sourceWidth
                                                    + shimmer.sourceHeight * shimmer.sourceHeight)

        visible: shimmer.runLength > 0
        width: shimmer.runLength
        height: reach
        x: (shimmer.runLength > 0 ? shimmer.travelled * shimmer.runX / shimmer.runLength : 0) - width / 2
        y: (shimmer.runLength > 0 ? shimmer.travelled * shimmer.runY / shimmer.runLength : 0) - height / 2
        rotation: Math.atan2(shimmer.runY, shimmer.runX) * 180 / Math.PI
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.55) }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }

    NumberAnimation on position {
        from: 0
        to: 1
        duration: 900
        easing.type: Easing.InOutQuad
    }
}
