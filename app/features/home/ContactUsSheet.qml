import QtQuick
import QtQuick.Controls.Basic
import Merdiva
import Merdiva.Design

// The way to reach support: a chat with the support number, opened outside
// the program.
BaseBottomSheet {
    id: sheet
    objectName: "contactUsSheet"
    cornerRadius: 32
    contentTopMargin: Design.h(28)
    contentBottomMargin: Design.h(28)
    panelShadowBlur: 24

    readonly property string phone: LaunchUrlService.supportPhone()

    Column {
        width: parent.width
        spacing: 0

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 60
            height: 6
            radius: 3
            color: "#FFE0E0E0"
        }
        Item { width: 1; height: 18 }
        CustomTextWidget {
            width: parent.width
            label: "contactSheetTitle"
            translate: true
            fontSize: 6
            fontWeight: 700
            color: Theme.primary
            horizontalAlignment: Text.AlignHCenter
        }
        Item { width: 1; height: Design.h(8) }
        CustomTextWidget {
            width: parent.width
            label: "contactSheetSubtitle"
            translate: true
            fontSize: 6
            fontWeight: 500
            color: "#FF616161"
            horizontalAlignment: Text.AlignHCenter
        }
        Item { width: 1; height: Design.h(24) }

        Rectangle {
            x: 4
            width: parent.width - 8
            height: tile.implicitHeight + 2 * Design.h(16)
            radius: 16
            color: "#FFFAFAFA"

            ItemDelegate {
                id: tile
                objectName: "whatsappRow"
                Accessible.name: Tr.t("whatsapp") + " " + (sheet.phone !== "" ? sheet.phone : Tr.t("contactNotConfigured"))
                Keys.onPressed: (event) => ControlKeys.handle(event, () => tile.clicked())
                anchors.fill: parent
                anchors.leftMargin: Design.w(16)
                anchors.rightMargin: Design.w(16)
                anchors.topMargin: Design.h(16)
                anchors.bottomMargin: Design.h(16)
                padding: 8
                background: Rectangle {
                    radius: 8
                    color: tile.down ? Qt.rgba(0, 0, 0, 0.08) : tile.hovered ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
                }
                contentItem: Row {
                    spacing: 16
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 40
                        height: 40
                        radius: 20
                        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.1)
                        Image {
                            anchors.centerIn: parent
                            width: 26
                            height: 26
                            sourceSize.width: 52
                            sourceSize.height: 52
                            source: "qrc:/assets/svgs/whatsapp.svg"
                        }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        CustomTextWidget {
                            label: "whatsapp"
                            translate: true
                            fontSize: 6
                            fontWeight: 600
                        }
                        CustomTextWidget {
                            objectName: "supportPhone"
                            label: sheet.phone !== "" ? sheet.phone : "contactNotConfigured"
                            translate: sheet.phone === ""
                            fontSize: 6
                            color: "#DD000000"
                        }
                    }
                }
                FocusMark {
                    shown: tile.visualFocus
                    targetRadius: 8
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                onClicked: LaunchUrlService.openWhatsapp(sheet.routeId)
            }
        }

        Item { width: 1; height: Design.h(24) }
        CustomButton {
            objectName: "contactCloseButton"
            Accessible.name: Tr.t("close")
            anchors.horizontalCenter: parent.horizontalCenter
            width: Design.w(180)
            buttonHeight: 48
            radius: 10
            backgroundColor: Theme.primary
            content: CustomTextWidget {
                label: "close"
                translate: true
                fontSize: 6
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: sheet.close()
        }
    }
}
