import QtQuick
import QtQuick.Layouts
import Merdiva
import Merdiva.Design

// The recovery sheet's second view: the five-character code, the resend
// line with its countdown and the check button.
ColumnLayout {
    id: view
    objectName: "codeView"

    property DResetPasswordController recovery
    property string identifier
    property alias code: cells.text
    readonly property bool isOtpComplete: recovery !== null && recovery.isOtpComplete(cells.text)
    signal closeRequested()

    function focusCode() {
        cells.input.forceActiveFocus()
    }

    function check() {
        if (isOtpComplete)
            recovery.startVerifyOtp(cells.text)
    }

    spacing: Design.h(8)

    Image {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: Design.w(30)
        Layout.preferredHeight: Design.w(30)
        source: "qrc:/assets/images/lock.png"
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }
    CustomTextWidget {
        Layout.fillWidth: true
        label: "checkCode"
        translate: true
        maxLines: 2
        fontSize: 8
        color: "#DD000000"
        horizontalAlignment: Text.AlignHCenter
    }
    CustomTextWidget {
        Layout.fillWidth: true
        label: "pleaseEnterOtp"
        translate: true
        maxLines: 2
        fontSize: 5.5
        font.weight: Font.Normal
        color: "#FF757575"
        horizontalAlignment: Text.AlignHCenter
    }
    OtpCells {
        id: cells
        objectName: "otpCells"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: Design.h(8)
        input.onAccepted: view.check()
    }
    Loader {
        objectName: "resendLine"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: Design.h(16)
        sourceComponent: view.recovery && view.recovery.canResend ? resendLink : secondsLeft
    }
    Component {
        id: resendLink
        CustomRichText {
            text: "haventRecievedCode"
            linkText: "resend"
            onTapped: view.recovery.startSendOtp(view.identifier, true)
        }
    }
    Component {
        id: secondsLeft
        CustomTextWidget {
            objectName: "secondsLeft"
            label: Tr.t("resendCodeIn") + " " + (view.recovery ? view.recovery.countdown : "")
            fontSize: 6
            font.weight: Font.Bold
            color: Qt.rgba(0, 0, 0, 0.45)
        }
    }
    CustomButton {
        objectName: "checkButton"
        Layout.fillWidth: true
        Layout.topMargin: Design.h(8)
        buttonHeight: 48
        radius: 10
        fontSize: 6
        backgroundColor: view.isOtpComplete ? Theme.primary : "#FF9E9E9E"
        text: view.recovery && view.recovery.isVerifyingOtp ? "" : "check"
        content: LoadingAnimation { color: "white" }
        onClicked: view.check()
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
