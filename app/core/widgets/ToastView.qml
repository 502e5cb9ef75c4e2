import QtQuick
import Merdiva
import Merdiva.Design

// Draws the toast on screen: a floating bar at the bottom of the window that
// slides in and out over one second; a click dismisses it.
Item {
    id: view
    objectName: "toastView"
    anchors.fill: parent

    // Made when the first toast is already up: it slides in all the same.
    property bool shown: false
    Component.onCompleted: {
        take()
        shown = Qt.binding(() => ToastUtils.visible)
    }

    function take() {
        // The text and colour stay while the toast slides away.
        if (ToastUtils.visible) {
            toast.errorKind = ToastUtils.kind === ToastUtils.Error
            label.text = ToastUtils.message
        }
    }

    Connections {
        target: ToastUtils
        function onChanged() { view.take() }
    }

    Rectangle {
        id: toast
        objectName: "toast"
        anchors.horizontalCenter: parent.horizontalCenter
        y: view.shown ? view.height - height - 10 : view.height + 10
        width: Math.min(label.implicitWidth + 32, view.width - 20)
        height: label.implicitHeight + 32
        radius: 8
        property bool errorKind: true
        color: errorKind ? Qt.rgba(0xF4 / 255, 0x43 / 255, 0x36 / 255, 0.9)
                            : Qt.rgba(0x4C / 255, 0xAF / 255, 0x50 / 255, 0.8)
        opacity: view.shown ? 1 : 0
        visible: opacity > 0

        Behavior on y { NumberAnimation { duration: 1000; easing.type: Easing.OutCirc } }
        Behavior on opacity { NumberAnimation { duration: 1000; easing.type: Easing.OutCirc } }

        Text {
            id: label
            objectName: "toastMessage"
            textFormat: Text.PlainText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, view.width - 52)
            color: "white"
            font.family: "Cairo"
            font.pixelSize: 15
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }

        TapHandler {
            onTapped: ToastUtils.dismiss()
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
