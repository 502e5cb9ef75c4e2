import QtQuick
import QtQuick.Templates as T
import Merdiva

// The base of every push button: Return and Enter click it as Space does, a
// screen reader finds it as a button, and the focus mark rings it when Tab
// has put the keyboard on it (not after a mouse click). Built on the
// templates alone, sized as the Basic style's buttons are: a screen of such
// buttons loads no style (its library and types stay out of memory).
T.AbstractButton {
    id: control

    property alias focusRadius: mark.targetRadius
    // The pointer over the button; a hand while it is enabled.
    property int cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Keys.onPressed: (event) => ControlKeys.handle(event, () => control.clicked())

    FocusMark {
        id: mark
        shown: control.visualFocus
    }
    HoverHandler { cursorShape: control.cursorShape }
}
