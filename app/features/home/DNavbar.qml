import QtQuick
import QtQuick.Controls.Basic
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
            color: accountButton.hovered || menu.visible ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
        }

        // From the keyboard, the menu opens on its first entry, which the
        // activation keys then choose.
        onClicked: {
            menu.fromKeyboard = accountButton.visualFocus
            menu.open()
        }

        Menu {
            id: menu
            objectName: "accountMenu"
            // Under the button, aligned with its end side.
            y: accountButton.height + Design.h(18)
            x: accountButton.LayoutMirroring.enabled ? 0 : accountButton.width - width
            padding: 0
            topPadding: 8
            bottomPadding: 8
            // The list inside a menu reports no width of its own: the widest
            // entry sets it.
            property real entryWidth: 0
            contentWidth: entryWidth
            property bool fromKeyboard: false
            onOpened: if (fromKeyboard) currentIndex = 0
            onClosed: fromKeyboard = false

            background: Item {
                implicitWidth: Math.max(Design.w(40), 160)
                // A glow drawn by a fixed shader: a drop shadow's blur is
                // compiled while the bar is built, menu open or not.
                ElevationShadow {
                    anchors.fill: card
                    elevation: 20
                    radius: card.radius
                    shadowColor: Qt.rgba(0, 0, 0, 0.45)
                }
                Rectangle {
                    id: card
                    anchors.fill: parent
                    radius: 4
                    color: "white"
                }
            }

            // The language: a click on a language chooses it and leaves the
            // menu open on the new layout; the entry itself (Return) switches
            // to the other language.
            MenuItem {
                id: languageEntry
                objectName: "menuEntry_language"
                Accessible.name: Tr.t("language")
                Keys.onPressed: (event) => ControlKeys.handle(event, () => languageEntry.triggered())
                implicitHeight: 48
                implicitWidth: leftPadding + rightPadding + contentItem.implicitWidth
                leftPadding: 16
                rightPadding: 16
                onImplicitWidthChanged: menu.entryWidth = Math.max(menu.entryWidth, implicitWidth)
                contentItem: Row {
                    spacing: Design.w(8)
                    CustomTextWidget {
                        anchors.verticalCenter: parent.verticalCenter
                        label: "language"
                        translate: true
                        textThemeStyle: "labelSmall"
                    }
                    LanguageSwitch {
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                background: Rectangle {
                    color: languageEntry.highlighted ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12)
                                                     : "transparent"
                }
                FocusMark {
                    shown: languageEntry.activeFocus && (languageEntry.visualFocus || menu.fromKeyboard)
                    anchors.margins: 3
                    radius: 2
                }
                onTriggered: Translations.switchToNextLanguage()
            }

            Repeater {
                model: DNavController.menuEntries

                MenuItem {
                    id: entry
                    required property string modelData
                    objectName: "menuEntry_" + modelData
                    Accessible.name: Tr.t(modelData)
                    Keys.onPressed: (event) => ControlKeys.handle(event, () => entry.triggered())
                    implicitHeight: 48
                    implicitWidth: leftPadding + rightPadding + contentItem.implicitWidth
                    leftPadding: 16
                    rightPadding: 16
                    onImplicitWidthChanged: menu.entryWidth = Math.max(menu.entryWidth, implicitWidth)
                    contentItem: Row {
                        spacing: Design.w(8)
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: entry.modelData === "logout" ? "logout" : "download"
                            color: entry.modelData === "logout" ? "red" : Theme.primary
                            size: Design.sp(8)
                        }
                        CustomTextWidget {
                            anchors.verticalCenter: parent.verticalCenter
                            label: entry.modelData
                            translate: true
                            textThemeStyle: "labelSmall"
                        }
                    }
                    background: Rectangle {
                        color: entry.highlighted ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12)
                                                 : "transparent"
                    }
                    // Inside the entry: the menu's edges would cut a mark
                    // drawn around it.
                    FocusMark {
                        shown: entry.activeFocus && (entry.visualFocus || menu.fromKeyboard)
                        anchors.margins: 3
                        radius: 2
                    }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    onTriggered: DNavController.chooseMenuEntry(modelData)
                }
            }
        }
    }
}
