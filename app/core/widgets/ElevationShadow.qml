import QtQuick

// The shadow of a raised surface: place it under a rounded rectangle of the
// same geometry. Higher elevations cast a larger, lower, softer shadow. It
// falls off as Qt's rectangular glow does, drawn as a picture of its edges
// stretched over the surface: no shader effect of its own, and the shadows of
// a screen are drawn together.
Item {
    id: shadow

    property real elevation: 2
    property real radius: 0
    property color shadowColor: Qt.rgba(0, 0, 0, 0.22)

    readonly property real spread: 0.05
    // The glow's corner rounding, as the effect limits it on small surfaces.
    readonly property real cornerRadius: Math.max(0, Math.min(radius + elevation,
                                                              Math.min(width, height) / 2 + elevation))
    // How far it reaches out of the surface, and the length over which it
    // fades in from there; in the picture's name to two decimals.
    readonly property real reach: elevation + cornerRadius
    readonly property string ramp: ((1 - spread) * (1 - spread) * elevation + 2 * cornerRadius).toFixed(2)

    // The glow sits a little lower than the surface.
    transform: Translate { y: shadow.elevation / 2 }

    BorderImage {
        readonly property int edge: Math.ceil(Number(shadow.ramp))

        x: -shadow.reach
        y: -shadow.reach
        width: shadow.width + 2 * shadow.reach
        height: shadow.height + 2 * shadow.reach
        border.left: edge
        border.right: edge
        border.top: edge
        border.bottom: edge
        source: "image://shadow/" + shadow.ramp + "?spread=" + shadow.spread
                + "&color=" + encodeURIComponent(String(shadow.shadowColor))
    }

    Behavior on elevation { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
}
