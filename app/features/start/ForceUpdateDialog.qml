import QtQuick
import QtQuick.Controls.Basic
import Merdiva
import Merdiva.Design

// The start screen's dialog for an outdated client. It cannot be closed: its
// one button opens the store link, when one is known, and the dialog stays.
AppScreen {
    id: dialog
    objectName: "forceUpdateDialog"
    anchors.fill: parent

    readonly property string storeUrl: typeof routeArgument === "string" ? routeArgument : ""

    // The modal barrier: it takes every click and closes nothing.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.54)
        MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons }
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        height: body.implicitHeight + 48
        radius: 20
        color: Theme.background

        Column {
            id: body
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16

            CustomTextWidget {
                width: parent.width
                label: "updateRequired"
                translate: true
                font.pixelSize: 22
                font.weight: Font.Bold
                color: "#DD000000"
            }
            CustomTextWidget {
                width: parent.width
                label: "updateRequiredMessage"
                translate: true
                maxLines: 4
                font.pixelSize: 15
                font.weight: Font.Normal
                color: "#DD000000"
            }
            CustomButton {
                objectName: "storeButton"
                Accessible.name: Tr.t("update")
                anchors.right: parent.right
                buttonHeight: 44
                content: Component {
                    CustomTextWidget {
                        label: "update"
                        translate: true
                        font.pixelSize: 15
                        color: Theme.onPrimary
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                onClicked: {
                    if (dialog.storeUrl !== "")
                        LaunchUrlService.launch(dialog.storeUrl)
                }
            }
        }
    }
}
