import QtQuick
import QtQuick.Layouts
import Merdiva
import Merdiva.Design

// The sign-in form: phone number, password, the recovery link and the
// sign-in button. Each field shows its message once it has been edited.
ColumnLayout {
    id: form
    objectName: "loginFields"

    property DAuthController auth
    property bool isPasswordVisible: false
    readonly property bool isPhoneValid: GeneralValidations.isNotEmpty(phone.text) === null
    readonly property bool isPasswordValid: GeneralValidations.passwordValidator(password.text) === null
    readonly property bool isLoginLoading: auth !== null && auth.isLoginLoading
    readonly property bool canSignIn: isPhoneValid && isPasswordValid && !isLoginLoading

    function signIn() {
        if (canSignIn)
            auth.signIn(phone.text, password.text)
    }

    function focusPhone() {
        phone.input.forceActiveFocus()
    }

    spacing: 0

    CustomTextWidget {
        objectName: "loginTitle"
        Layout.fillWidth: true
        Layout.bottomMargin: Design.h(16)
        label: "login"
        translate: true
        fontSize: 10
        color: "#DD000000"
        horizontalAlignment: Text.AlignHCenter
    }

    TextWithTextField {
        id: phone
        objectName: "phoneField"
        label: "phone"
        hint: form.auth ? form.auth.phoneHint : ""
        radius: Design.r(4)
        filled: true
        digitsOnly: true
        fieldWidth: ScreenAdapter.width * 0.35
        validate: (text) => GeneralValidations.isNotEmpty(text)
        // Enter signs in once both fields allow it, else goes on to the password.
        onSubmitted: {
            if (form.canSignIn)
                form.signIn()
            else
                password.input.forceActiveFocus()
        }
        // The selected country's flag, which opens the country picker.
        suffix: Component {
            ActivatableItem {
                objectName: "phoneFlagButton"
                implicitWidth: phoneFlag.implicitWidth
                implicitHeight: phoneFlag.implicitHeight
                focusRadius: phoneFlag.radius
                Accessible.name: Tr.t("countryList")
                onActivated: form.auth.openCountryPicker()

                CountryFlag {
                    id: phoneFlag
                    objectName: "phoneFlag"
                    anchors.fill: parent
                    code: form.auth && form.auth.selectedCountry.code !== undefined ? form.auth.selectedCountry.code : ""
                    radius: Design.r(4)
                    implicitWidth: 32
                }
            }
        }
    }

    TextWithTextField {
        id: password
        objectName: "passwordField"
        label: "password"
        hint: "*********"
        obscureText: !form.isPasswordVisible
        radius: Design.r(4)
        filled: true
        fieldWidth: ScreenAdapter.width * 0.35
        validate: (text) => GeneralValidations.passwordValidator(text)
        onSubmitted: form.signIn()
        suffix: Component {
            VisibilityToggle {
                objectName: "passwordVisibility"
                shown: form.isPasswordVisible
                onClicked: form.isPasswordVisible = !form.isPasswordVisible
            }
        }
    }

    ActivatableItem {
        Layout.bottomMargin: Design.h(16)
        implicitWidth: forgotPasswordLink.implicitWidth
        implicitHeight: forgotPasswordLink.implicitHeight
        Accessible.role: Accessible.Link
        Accessible.name: forgotPasswordLink.text
        onActivated: form.auth.openForgotPassword()

        CustomTextWidget {
            id: forgotPasswordLink
            objectName: "forgotPasswordLink"
            label: "forgotPassword"
            translate: true
            textThemeStyle: "labelSmall"
            color: Theme.primary
        }
    }

    // Fully rounded, in the primary colour in every state; the cursor tells
    // whether it can be clicked.
    Item {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: ScreenAdapter.width * 0.25
        implicitHeight: Design.h(50)

        CustomButton {
            id: signInButton
            objectName: "signInButton"
            Accessible.name: Tr.t("login")
            anchors.fill: parent
            radius: height / 2
            cursorShape: form.canSignIn ? Qt.PointingHandCursor : Qt.ForbiddenCursor
            content: form.isLoginLoading ? busy : label
            onClicked: form.signIn()
        }
        Component {
            id: label
            CustomTextWidget {
                label: "login"
                translate: true
                fontSize: 6
                color: "white"
                font.weight: Font.Bold
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        Component {
            id: busy
            CircularLoader {
                color: Theme.onSurface
                size: Design.h(50) * 0.7
            }
        }
    }
}
