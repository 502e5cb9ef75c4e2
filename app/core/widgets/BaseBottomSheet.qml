import QtQuick
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects
import Merdiva
import Merdiva.Design

// A modal sheet at the bottom of the window: a white panel with rounded top
// corners over a barrier that closes the sheet when clicked, or with Escape.
// Laid out right to left when the interface is Arabic, whatever surrounds it.
AppScreen {
    id: sheet
    anchors.fill: parent

    default property alias content: body.data
    property real cornerRadius: 30
    property color panelColor: "white"
    // Space above the content, inside the panel.
    property real contentTopMargin: 16
    property real contentBottomMargin: 0
    // A soft shadow above the panel (black at 8 %, 8 upwards), when not 0.
    property real panelShadowBlur: 0
    property bool shown: false

    LayoutMirroring.enabled: Translations.locale === "ar"
    LayoutMirroring.childrenInherit: true

    function close() {
        Navigator.back()
    }

    Keys.onEscapePressed: sheet.close()

    Rectangle {
        objectName: "sheetBarrier"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.54)
        opacity: sheet.shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        TapHandler { onTapped: sheet.close() }
        // Nothing under the barrier is hovered or scrolled.
        MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton; onWheel: {} }
    }

    Item {
        id: panel
        objectName: "sheetPanel"
        width: parent.width
        height: Math.min(parent.height, scroller.contentHeight + sheet.contentTopMargin + sheet.contentBottomMargin)
        y: sheet.shown ? parent.height - height : parent.height
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

        RectangularGlow {
            visible: sheet.panelShadowBlur > 0
            anchors.fill: panelShape
            transform: Translate { y: -8 }
            glowRadius: sheet.panelShadowBlur / 2
            cornerRadius: sheet.cornerRadius + glowRadius
            color: Qt.rgba(0, 0, 0, 0.08)
        }

        Rectangle {
            id: panelShape
            anchors.fill: parent
            anchors.bottomMargin: -sheet.cornerRadius // only the top corners are rounded
            radius: sheet.cornerRadius
            color: sheet.panelColor
        }

        // A click on the panel itself only takes the keyboard focus away.
        MouseArea {
            anchors.fill: parent
            onClicked: panel.forceActiveFocus()
        }

        Flickable {
            id: scroller
            anchors.fill: parent
            anchors.topMargin: sheet.contentTopMargin
            anchors.bottomMargin: sheet.contentBottomMargin
            clip: true
            contentWidth: width
            contentHeight: body.childrenRect.height
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: AppScrollBar {}

            Item {
                id: body
                width: scroller.width
                height: childrenRect.height
            }
        }
    }

    Component.onCompleted: {
        shown = true
        // The keys go to the sheet, not to the page under it.
        forceActiveFocus()
    }
}
