import QtQuick

// A vendored icon tinted in `color`, drawn at `size` logical pixels.
Image {
    property string name
    property color color: "black"
    property real size: 24

    width: size
    height: size
    sourceSize.width: Math.ceil(size)
    sourceSize.height: Math.ceil(size)
    source: name === "" ? "" : "image://icon/" + name + "?color=" + encodeURIComponent(String(color))
    fillMode: Image.PreserveAspectFit
    smooth: true
    // Arrows and the like point the other way right to left.
    property bool mirrorInRightToLeft: false
    mirror: mirrorInRightToLeft && LayoutMirroring.enabled
}
