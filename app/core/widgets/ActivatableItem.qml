import QtQuick
import Merdiva

// A clickable item that is not a button (a card, a row, a link, a page tab)
// with what the buttons have: Tab stops on it, Return, Enter and Space run
// `activated` as a click does, a screen reader finds it as a button named by
// `Accessible.name`, and the focus mark rings it while it has the keyboard.
Item {
    id: control

    readonly property bool hovered: hover.hovered
    // What the focus mark rings; the item itself unless given.
    property alias focusTarget: mark.target
    property alias focusRadius: mark.targetRadius
    signal activated()

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.focusable: true
    Accessible.onPressAction: control.activated()
    Keys.onPressed: (event) => ControlKeys.handle(event, control.activated)

    FocusMark {
        id: mark
        shown: control.activeFocus
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler { onTapped: control.activated() }
}
