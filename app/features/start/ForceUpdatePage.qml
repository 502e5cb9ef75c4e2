import QtQuick
import QtQuick.Controls.Basic
import Merdiva
import Merdiva.Design

// Shown in place of every route when the service answers 426: the server's
// message and a button that opens the platform's web site. No way back.
AppScreen {
    id: page
    objectName: "forceUpdatePage"

    readonly property string message: typeof routeArgument === "string" && routeArgument !== ""
                                      ? routeArgument
                                      : "A new version of this app is available. Please update to continue using the app."

    function _openStore() {
        LaunchUrlService.launchWebOrigin()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 2 * Design.w(24)
        spacing: 0

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "system_update"
            color: "red"
            size: 100
        }
        Item { width: 1; height: 24 }
        CustomTextWidget {
            width: parent.width
            label: "Update Required"
            font.pixelSize: 24
            font.weight: Font.Bold
            color: "#DD000000"
            horizontalAlignment: Text.AlignHCenter
        }
        Item { width: 1; height: 16 }
        CustomTextWidget {
            objectName: "forceUpdateMessage"
            width: parent.width
            label: page.message
            maxLines: 6
            font.pixelSize: 16
            font.weight: Font.Normal
            color: "#DD000000"
            horizontalAlignment: Text.AlignHCenter
        }
        Item { width: 1; height: 32 }
        CustomButton {
            objectName: "updateNowButton"
            Accessible.name: "Update Now"
            anchors.horizontalCenter: parent.horizontalCenter
            // Sized like the page's other texts, which are in pixels.
            content: Component {
                CustomTextWidget {
                    label: "Update Now"
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: Theme.onPrimary
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            leftPadding: 32
            rightPadding: 32
            topPadding: 12
            bottomPadding: 12
            buttonHeight: implicitContentHeight + 24
            onClicked: page._openStore()
        }
    }
}
