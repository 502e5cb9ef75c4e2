import QtQuick
import QtQuick.Layouts
import Merdiva
import Merdiva.Design

// The recovery sheet's first view: the mobile number, with the flag of the
// selected country, which opens the country picker.
ColumnLayout {
    id: view
    objectName: "numberView"

    property DResetPasswordController recovery
    property DAuthController auth
    property alias identifier: number.text
    readonly property bool isPhoneValid: GeneralValidations.isNotEmpty(number.text) === null
    signal closeRequested()

    function focusNumber() {
        number.input.forceActiveFocus()
    }

    function send() {
        if (number.validateNow())
            recovery.startSendOtp(number.text)
    }

    spacing: Design.h(12)

    CustomTextWidget {
        Layout.fillWidth: true
        label: "forgotPasswordMessage"
        translate: true
        maxLines: 2
        fontSize: 8
        color: "#DD000000"
    }
    CustomTextWidget {
        Layout.fillWidth: true
        label: "forgotPasswordResetMessage"
        translate: true
        maxLines: 5
        fontSize: 5.5
        font.weight: Font.Normal
        color: "#FF757575"
    }
    CustomFormField {
        id: number
        objectName: "numberField"
        Layout.fillWidth: true
        hint: view.auth ? view.auth.phoneHint : ""
        accessibleName: Tr.t("phone")
        digitsOnly: true
        radius: Design.r(4)
        validate: (text) => GeneralValidations.isNotEmpty(text)
        onSubmitted: view.send()
        suffix: Component {
            ActivatableItem {
                implicitWidth: flag.implicitWidth
                implicitHeight: flag.implicitHeight
                focusRadius: flag.radius
                Accessible.name: Tr.t("countryList")
                onActivated: view.auth.openCountryPicker()

                CountryFlag {
                    id: flag
                    objectName: "countryFlag"
                    anchors.fill: parent
                    code: view.auth && view.auth.selectedCountry.code !== undefined ? view.auth.selectedCountry.code : ""
                    radius: Design.r(4)
                    implicitWidth: 32
                }
            }
        }
        Component.onCompleted: {
            if (view.recovery && view.recovery.lastIdentifier !== undefined && view.recovery.lastIdentifier !== null)
                text = view.recovery.lastIdentifier
        }
    }
    // Clickable in every state: grey only says the number is still missing.
    CustomButton {
        objectName: "sendCodeButton"
        Layout.fillWidth: true
        buttonHeight: 48
        radius: 10
        fontSize: 6
        backgroundColor: view.isPhoneValid ? Theme.primary : "#FF9E9E9E"
        text: view.recovery && view.recovery.isSendingOtp ? "" : "resetPassword"
        content: CircularLoader {
            color: Theme.onSurface
            size: 32
        }
        onClicked: view.send()
    }
    CustomButton {
        objectName: "closeSheetButton"
        Layout.fillWidth: true
        buttonHeight: 48
        radius: 10
        fontSize: 6
        text: "login"
        backgroundColor: Theme.onSurface
        borderColor: Theme.primary
        textColor: Theme.primary
        onClicked: view.closeRequested()
    }
}
