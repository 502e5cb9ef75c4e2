import QtQuick
import QtQuick.Controls.Basic
import Merdiva
import Merdiva.Design

// The eye at the end of a password field: open while the password is shown,
// struck through while it is hidden.
ActivatableButton {
    id: toggle

    property bool shown: false

    implicitWidth: 36
    implicitHeight: 36
    focusPolicy: Qt.NoFocus
    Accessible.name: Tr.t(shown ? "hidePassword" : "showPassword")

    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            name: toggle.shown ? "visibility" : "visibility_off"
            color: "#FF757575"
            size: 22
        }
    }
}
