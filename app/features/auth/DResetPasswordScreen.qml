import QtQuick
import QtQuick.Layouts
import Merdiva
import Merdiva.Design

// The new password, typed twice, for the number the code was sent to.
AppScreen {
    id: screen
    objectName: "resetPasswordScreen"

    required property DResetPasswordController recovery
    property bool isNewPasswordVisible: false
    property bool isConfirmPasswordVisible: false
    // Recomputed when the confirmation changes only, not the new password.
    property bool passwordsMatch: false

    function submit() {
        const newValid = newPassword.field.validateNow()
        const confirmValid = confirmPassword.field.validateNow()
        if (newValid && confirmValid)
            recovery.startResetPassword(confirmPassword.text)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        CustomAppBar {
            Layout.fillWidth: true
            title: "resetPassword"
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: ScreenAdapter.horizontalPaddingValue
            Layout.rightMargin: ScreenAdapter.horizontalPaddingValue
            Layout.bottomMargin: Design.h(20)
            spacing: 0

            TextWithTextField {
                id: newPassword
                objectName: "newPasswordField"
                Layout.fillWidth: true
                label: "newPassword"
                hint: "newPassword"
                filled: true
                obscureText: !screen.isNewPasswordVisible
                prefixIcon: "lock"
                validate: (text) => GeneralValidations.isNotEmpty(text)
                onSubmitted: confirmPassword.input.forceActiveFocus()
                suffix: Component {
                    VisibilityToggle {
                        shown: screen.isNewPasswordVisible
                        onClicked: screen.isNewPasswordVisible = !screen.isNewPasswordVisible
                    }
                }
                Component.onCompleted: Qt.callLater(() => newPassword.input.forceActiveFocus())
            }

            TextWithTextField {
                id: confirmPassword
                objectName: "confirmPasswordField"
                Layout.fillWidth: true
                label: "confirmNewPassword"
                hint: "confirmNewPassword"
                filled: true
                obscureText: !screen.isConfirmPasswordVisible
                prefixIcon: "lock"
                validate: (text) => GeneralValidations.confirmPasswordValidator(text, newPassword.text)
                onChanged: (text) => screen.passwordsMatch = newPassword.text === text
                onSubmitted: screen.submit()
                suffix: Component {
                    VisibilityToggle {
                        shown: screen.isConfirmPasswordVisible
                        onClicked: screen.isConfirmPasswordVisible = !screen.isConfirmPasswordVisible
                    }
                }
            }

            Item { Layout.fillHeight: true }

            CustomButton {
                objectName: "resetButton"
                Layout.fillWidth: true
                buttonHeight: 48
                radius: 10
                fontSize: 6
                backgroundColor: screen.passwordsMatch ? Theme.primary : "#FF9E9E9E"
                text: screen.recovery && screen.recovery.isResetting ? "" : "resetPassword"
                content: LoadingAnimation { color: "white" }
                onClicked: screen.submit()
            }
        }
    }
}
