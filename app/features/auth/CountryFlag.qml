import QtQuick
import Qt5Compat.GraphicalEffects
import Merdiva
import Merdiva.Design

// The flag of a country by its two-letter code, optionally with rounded
// corners. A code without a flag shows a plain grey box.
Item {
    id: flag

    property string code
    property real radius: 0

    implicitWidth: 32
    implicitHeight: implicitWidth * 3 / 4

    readonly property bool known: picture.status === Image.Ready
    // Masks need shaders; the software scene graph shows square corners.
    readonly property bool rounded: radius > 0 && GraphicsInfo.api !== GraphicsInfo.Software

    Image {
        id: picture
        anchors.fill: parent
        source: flag.code === "" ? "" : "qrc:/assets/flags/" + flag.code.toLowerCase() + ".svg"
        sourceSize.width: Math.ceil(flag.width) * 2
        sourceSize.height: Math.ceil(flag.height) * 2
        fillMode: Image.Stretch
        smooth: true
        visible: !flag.rounded
    }
    // Rounded corners: the picture through a rounded mask.
    OpacityMask {
        anchors.fill: parent
        visible: flag.rounded && flag.known
        source: picture
        maskSource: Rectangle {
            width: flag.width
            height: flag.height
            radius: flag.radius
        }
    }
    Rectangle {
        anchors.fill: parent
        visible: !flag.known
        radius: flag.radius
        color: "#FFE0E0E0"
    }
}
