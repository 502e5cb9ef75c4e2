import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Merdiva
import Merdiva.Design

// The password recovery sheet over the sign-in screen: the number view, then
// the code view once a code has been sent. Escape, a click beside it or its
// "login" button closes it; the next opening starts in the number view.
AppScreen {
    id: sheet
    objectName: "forgotPasswordSheet"
    anchors.fill: parent

    required property DResetPasswordController recovery
    required property DAuthController auth
    readonly property bool showOtpView: recovery !== null && recovery.showOtpView
    // The number the student typed; the resend link sends to it again.
    property alias identifier: numberView.identifier

    function close() {
        Navigator.back()
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.54)
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onClicked: sheet.close()
        }
    }

    FocusScope {
        id: scope
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: sheet.close()

        Rectangle {
            id: card
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, Design.w(200))
            height: Math.min(content.implicitHeight + 2 * padding, parent.height)
            readonly property real padding: Design.w(10)
            radius: 28
            color: Theme.background
            Behavior on height { NumberAnimation { duration: 200 } }

            // The card takes its own clicks, so they do not close it.
            MouseArea { anchors.fill: parent }
            // Square bottom corners.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: parent.radius
                color: parent.color
            }

            Flickable {
                anchors.fill: parent
                anchors.margins: card.padding
                contentWidth: width
                contentHeight: content.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: AppScrollBar {}

                Item {
                    id: content
                    width: parent.width
                    implicitHeight: sheet.showOtpView ? codeView.implicitHeight : numberView.implicitHeight

                    ForgotPasswordNumberView {
                        id: numberView
                        width: parent.width
                        visible: !sheet.showOtpView
                        recovery: sheet.recovery
                        auth: sheet.auth
                        onCloseRequested: sheet.close()
                    }
                    ForgotPasswordCodeView {
                        id: codeView
                        width: parent.width
                        visible: sheet.showOtpView
                        recovery: sheet.recovery
                        identifier: numberView.identifier
                        onCloseRequested: sheet.close()
                    }
                }
            }
        }
    }

    onShowOtpViewChanged: Qt.callLater(focusView)
    // Back from the country picker: the keys come here again.
    Connections {
        target: Navigator
        function onStackChanged() {
            if (Navigator.currentRouteId === sheet.routeId)
                Qt.callLater(sheet.focusView)
        }
    }
    function focusView() {
        if (showOtpView)
            codeView.focusCode()
        else
            numberView.focusNumber()
    }
    Component.onCompleted: Qt.callLater(focusView)
    Component.onDestruction: {
        if (recovery)
            recovery.disableOtpView()
    }
}
