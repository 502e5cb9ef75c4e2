import QtQuick
import Merdiva
import Merdiva.Design

// The modal dialog after a PDF download: where the file is, "pdfOpen" to open
// it with the system's viewer, "pdfCancel" (or Escape) to close.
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
        Accessible.name: Tr.t("pdfDownloadedTitle")

        Column {
            id: body
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16

            CustomTextWidget {
                width: parent.width
                label: "pdfDownloadedTitle"
                translate: true
                font.pixelSize: 22
                font.weight: Font.Bold
                color: "#DD000000"
            }
            CustomTextWidget {
                objectName: "pdfDialogPath"
                width: parent.width
                // The path is isolated left to right inside an Arabic sentence.
                label: Tr.t("pdfDownloadedTo") + "\u2066" + dialog.filePath + "\u2069"
                maxLines: 4
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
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
                    buttonHeight: 44
                    content: Component {
                        CustomTextWidget {
                            label: "pdfCancel"
                            translate: true
                            font.pixelSize: 15
                            color: Theme.primary
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                    Accessible.name: Tr.t("pdfCancel")
                    backgroundColor: "white"
                    borderColor: Theme.primary
                    KeyNavigation.tab: openButton
                    Keys.onReturnPressed: clicked()
                    onClicked: dialog.close(false)
                }
                CustomButton {
                    id: openButton
                    objectName: "pdfOpenButton"
                    buttonHeight: 44
                    content: Component {
                        CustomTextWidget {
                            label: "pdfOpen"
                            translate: true
                            font.pixelSize: 15
                            color: Theme.onPrimary
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                    Accessible.name: Tr.t("pdfOpen")
                    KeyNavigation.tab: cancelButton
                    Keys.onReturnPressed: clicked()
                    onClicked: dialog.close(true)
                }
            }
        }
    }
}
