import QtQuick
import QtQuick.Controls.Basic
import Merdiva
import Merdiva.Design

// The account menu of the home's bar: the language, the bar's entries
// (downloads, signing out). Made by the bar when first opened.
Menu {
    id: menu
    objectName: "accountMenu"
    // Under the button it is made for (its parent), aligned with its end side.
    y: parent.height + Design.h(18)
    x: parent.LayoutMirroring.enabled ? 0 : parent.width - width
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
        // A glow drawn by a fixed shader, where a drop shadow's blur
        // would be compiled.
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
