import QtQuick
import Merdiva
import Merdiva.Design

// Asked at sign-out when the student keeps downloads here: keep them for the
// next sign-in (sealed: nobody else can use them) or delete them with the
// student's key. Either way the sign-out follows; Escape keeps them.
AppScreen {
    id: dialog
    objectName: "signOutDownloadsDialog"
    anchors.fill: parent

    Keys.onEscapePressed: DNavController.signOut(true)
    Component.onCompleted: keepButton.forceActiveFocus()

    // The modal barrier: it takes every click and closes nothing.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.54)
        MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons }
    }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 460)
        height: body.implicitHeight + 48
        radius: 20
        color: Theme.background

        Accessible.role: Accessible.Dialog
        Accessible.name: Tr.t("signOutDownloadsTitle")

        Column {
            id: body
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16

            CustomTextWidget {
                width: parent.width
                label: "signOutDownloadsTitle"
                translate: true
                font.pixelSize: 22
                font.weight: Font.Bold
                color: "#DD000000"
            }
            CustomTextWidget {
                width: parent.width
                label: "signOutDownloadsText"
                translate: true
                maxLines: 5
                font.pixelSize: 15
                font.weight: Font.Normal
                color: "#DD000000"
            }
            Row {
                anchors.right: parent.right
                spacing: 12

                CustomButton {
                    id: deleteButton
                    objectName: "deleteDownloadsButton"
                    buttonHeight: 44
                    text: "deleteDownloads"
                    backgroundColor: "white"
                    borderColor: "#B3261E"
                    textColor: "#B3261E"
                    KeyNavigation.tab: keepButton
                    onClicked: DNavController.signOut(false)
                }
                CustomButton {
                    id: keepButton
                    objectName: "keepDownloadsButton"
                    buttonHeight: 44
                    text: "keepDownloads"
                    KeyNavigation.tab: deleteButton
                    onClicked: DNavController.signOut(true)
                }
            }
        }
    }
}
