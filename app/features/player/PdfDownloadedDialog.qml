import QtQuick
import Merdiva
import Merdiva.Design

// The modal dialog after a PDF download: where the file is, "فتح" to open it
// with the system's viewer, "الغاء" (or Escape) to close.
FocusScope {
    id: dialog

    property string filePath
    signal openRequested()
    signal closed()

    visible: false
    anchors.fill: parent
    z: 10

    function show(path) {
        filePath = path
        visible = true
        openButton.forceActiveFocus()
    }
    function close(open) {
        visible = false
        if (open)
            openRequested()
        closed()
    }

    Keys.onEscapePressed: dialog.close(false)

    // The modal barrier: it takes every click and closes nothing.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.54)
        MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons }
    }

    Rectangle {
        objectName: "pdfDialog"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 460)
        height: body.implicitHeight + 48
        radius: 20
        color: Theme.background

        Accessible.role: Accessible.Dialog
        Accessible.name: "تم تحميل الملف"

        Column {
            id: body
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16

            CustomTextWidget {
                width: parent.width
                label: "تم تحميل الملف"
                translate: true
                font.pixelSize: 22
                font.weight: Font.Bold
                color: "#DD000000"
            }
            CustomTextWidget {
                objectName: "pdfDialogPath"
                width: parent.width
                label: Tr.t("pdfDownloadedTo") + dialog.filePath
                maxLines: 4
                wrapMode: Text.WrapAnywhere
                font.pixelSize: 15
                font.weight: Font.Normal
                color: "#DD000000"
            }
            Row {
                anchors.right: parent.right
                spacing: 12

                CustomButton {
                    id: cancelButton
                    objectName: "pdfCancelButton"
                    text: "الغاء"
                    buttonHeight: 44
                    backgroundColor: "white"
                    borderColor: Theme.primary
                    textColor: Theme.primary
                    KeyNavigation.tab: openButton
                    Keys.onReturnPressed: clicked()
                    onClicked: dialog.close(false)
                }
                CustomButton {
                    id: openButton
                    objectName: "pdfOpenButton"
                    text: "فتح"
                    buttonHeight: 44
                    KeyNavigation.tab: cancelButton
                    Keys.onReturnPressed: clicked()
                    onClicked: dialog.close(true)
                }
            }
        }
    }
}
