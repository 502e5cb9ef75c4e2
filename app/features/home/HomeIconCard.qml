import QtQuick
import Merdiva
import Merdiva.Design

// A shortcut of the home page: a raised white card with a picture above a
// label; a click anywhere on it, or an activation key once Tab has reached
// it, runs `tap`.
ActivatableItem {
    id: card

    property url image
    property string label
    signal tap()

    Accessible.name: Tr.t(label)
    focusRadius: Design.r(20)
    onActivated: card.tap()

    implicitWidth: column.implicitWidth + 2 * Design.r(10)
    implicitHeight: column.implicitHeight + 2 * Design.r(10)

    ElevationShadow {
        anchors.fill: surface
        elevation: 12
        radius: surface.radius
    }

    Rectangle {
        id: surface
        anchors.fill: parent
        radius: Design.r(20)
        color: "white"
    }

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 0

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Design.w(80)
            height: Design.w(80)
            source: card.image
            fillMode: Image.PreserveAspectFit
            // Decoded near the size drawn, in steps of 64 pixels (a resize
            // decodes again only now and then), and drawn smoothly from
            // there: mipmaps of the whole file cost four times the memory.
            sourceSize.width: Math.ceil(width * Screen.devicePixelRatio / 64) * 64
            sourceSize.height: Math.ceil(height * Screen.devicePixelRatio / 64) * 64
        }
        CustomTextWidget {
            anchors.horizontalCenter: parent.horizontalCenter
            label: card.label
            translate: true
            fontSize: 6
        }
    }
}
