import QtQuick
import QtQuick.Controls.Basic
import Merdiva
import Merdiva.Design

// One notification in full, as it was when it was clicked: title, time and
// the message rendered as HTML.
BaseBottomSheet {
    id: sheet
    objectName: "notificationDetailsSheet"

    readonly property var notification: routeArgument ? routeArgument : ({})

    Column {
        x: ScreenAdapter.horizontalPaddingValue
        width: parent.width - 2 * ScreenAdapter.horizontalPaddingValue
        spacing: 0

        Item { width: 1; height: 20 }
        Text {
            objectName: "detailsTitle"
            width: parent.width
            text: sheet.notification.title || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            font.family: "Cairo"
            font.pixelSize: 12
            color: "#DD000000"
        }
        Item { width: 1; height: 6 }
        CustomTextWidget {
            objectName: "detailsTime"
            width: parent.width
            label: sheet.notification.time || ""
            fontSize: 6
        }
        Item { width: 1; height: 3 }
        Item {
            width: parent.width
            height: 16
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 1
                color: Qt.rgba(0, 0, 0, 0.12)
            }
        }
        Item { width: 1; height: 6 }
        // The message's formatting and links, over a document that fetches
        // none of the pictures or style sheets it may name.
        RichTextLabel {
            objectName: "detailsMessage"
            width: parent.width
            text: sheet.notification.message || ""
            mirrored: LayoutMirroring.enabled
            font.family: "Cairo"
            font.pixelSize: Design.sp(6)
            color: "black"
            Accessible.role: Accessible.StaticText
            Accessible.name: plainText
            onLinkActivated: function (link) { LaunchUrlService.launchWebLink(link) }
        }
        Item { width: 1; height: 40 }
        CustomButton {
            objectName: "detailsCloseButton"
            Accessible.name: Tr.t("close")
            width: parent.width
            buttonHeight: 48
            radius: 10
            backgroundColor: Theme.primary
            content: CustomTextWidget {
                label: "close"
                translate: true
                fontSize: 6
                color: Theme.onSurface
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: sheet.close()
        }
        Item { width: 1; height: 25 }
    }
}
