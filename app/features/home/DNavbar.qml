import QtQuick
import Merdiva
import Merdiva.Design

// The home's top bar on the primary colour: the page items with their
// animated underline at the start, the account menu at the end.
Rectangle {
    id: bar
    objectName: "dNavbar"

    readonly property var items: [
        { icon: "home", label: "home" },
        { icon: "notifications", label: "notifications" }
    ]
    // Follows the signed-in user.
    readonly property string accountName: DNavController.accountName

    implicitHeight: Design.h(70)
    color: Theme.primary

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: Design.w(8)

        Repeater {
            model: bar.items

            ActivatableItem {
                id: navItem
                required property var modelData
                required property int index
                readonly property bool selected: DNavController.selectedIndex === index
                property color tint: selected ? Theme.onSurface : "#FF9E9E9E"

                objectName: "navItem" + index
                Accessible.role: Accessible.PageTab
                Accessible.name: Tr.t(modelData.label)
                Accessible.selected: selected
                focusRadius: 4
                onActivated: DNavController.selectItem(navItem.index)
                implicitWidth: content.implicitWidth
                implicitHeight: content.implicitHeight + underline.height + 2

                Behavior on tint { ColorAnimation { duration: 300 } }

                Row {
                    id: content
                    spacing: Design.w(4)

                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: navItem.modelData.icon
                        color: navItem.tint
                        size: Design.sp(8)
                    }
                    CustomTextWidget {
                        anchors.verticalCenter: parent.verticalCenter
                        label: navItem.modelData.label
                        translate: true
                        textThemeStyle: "labelSmall"
                        color: navItem.tint
                    }
                    // The notifications page's unread count.
                    Rectangle {
                        objectName: "unreadBadge"
                        readonly property string count: navItem.index === 1 && DHomeController.notifications
                                                        ? DHomeController.notifications.unreadBadge : ""
                        anchors.verticalCenter: parent.verticalCenter
                        visible: count !== ""
                        height: Math.round(Design.sp(5.5))
                        width: Math.max(height, unreadText.implicitWidth + height / 2)
                        radius: height / 2
                        color: "#E53935"

                        Text {
                            id: unreadText
                            objectName: "unreadBadgeText"
                            anchors.centerIn: parent
                            text: parent.count
                            color: "white"
                            font.pixelSize: Math.round(parent.height * 0.62)
                            font.weight: Font.DemiBold
                        }
                    }
                }

                Rectangle {
                    id: underline
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 2
                    color: navItem.selected ? Theme.onSurface : "transparent"
                    Behavior on color { ColorAnimation { duration: 300 } }
                }
            }
        }
    }

    ActivatableButton {
        id: accountButton
        objectName: "accountButton"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        padding: 8
        focusRadius: 8
        Accessible.name: Tr.t(bar.accountName)
        Accessible.description: Tr.t("accountMenu")

        // Made when first opened, from a file of its own: the menu's
        // controls (and the style they load) cost memory for as long as the
        // bar is shown, and most visits never open it.
        property var menu: null

        contentItem: Row {
            spacing: Design.w(4)
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "account_circle"
                color: Theme.onSurface
                size: Design.sp(8)
            }
            CustomTextWidget {
                objectName: "accountName"
                anchors.verticalCenter: parent.verticalCenter
                label: bar.accountName
                translate: true
                textThemeStyle: "labelSmall"
                color: Theme.onSurface
            }
        }
        background: Rectangle {
            radius: 8
            color: accountButton.hovered || (accountButton.menu && accountButton.menu.visible)
                   ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
        }

        function makeMenu() {
            const component = Qt.createComponent("AccountMenu.qml")
            const made = component.status === Component.Ready ? component.createObject(accountButton) : null
            if (!made)
                throw new Error("DNavbar: the account menu cannot be built: " + component.errorString())
            return made
        }

        // From the keyboard, the menu opens on its first entry, which the
        // activation keys then choose.
        onClicked: {
            if (!accountButton.menu)
                accountButton.menu = accountButton.makeMenu()
            accountButton.menu.fromKeyboard = accountButton.visualFocus
            accountButton.menu.open()
        }
    }
}
