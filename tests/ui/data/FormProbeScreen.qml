import QtQuick
import Merdiva

// A screen with a text field (a suffix button inside it), a push button and
// empty space.
AppScreen {
    objectName: "formProbeScreen"
    CustomFormField {
        objectName: "field"
        x: 20
        y: 20
        width: 300
        hint: "phone"
        suffix: Component {
            ActivatableButton {
                objectName: "suffix"
                focusPolicy: Qt.NoFocus
                implicitWidth: 24
                implicitHeight: 24
            }
        }
    }
    CustomButton {
        objectName: "button"
        x: 20
        y: 200
        width: 120
        text: "login"
        buttonHeight: 48
        radius: 10
    }
}
