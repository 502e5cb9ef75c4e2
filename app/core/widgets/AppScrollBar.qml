import QtQuick
import QtQuick.Templates as T

// The scroll bar of every scrolling page, drawn as the Basic style's (a thin
// bar that shows while the page moves or the pointer is on it) from the
// templates alone: a page with it loads no style. The keyboard never goes to
// it (the page scrolls with the controls Tab reaches), so a screen reader is
// not told it can: Qt Quick reports every scroll bar as focusable by default.
T.ScrollBar {
    id: control

    Accessible.focusable: false
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 2
    visible: control.policy !== T.ScrollBar.AlwaysOff
    minimumSize: orientation === Qt.Horizontal ? height / width : width / height

    contentItem: Rectangle {
        implicitWidth: control.interactive ? 6 : 2
        implicitHeight: control.interactive ? 6 : 2
        radius: width / 2
        // The Basic style's mid and dark greys.
        color: control.pressed ? "#353637" : "#bdbdbd"
        opacity: 0.0

        states: State {
            name: "active"
            when: control.policy === T.ScrollBar.AlwaysOn || (control.active && control.size < 1.0)
            PropertyChanges { control.contentItem.opacity: 0.75 }
        }

        transitions: Transition {
            from: "active"
            SequentialAnimation {
                PauseAnimation { duration: 450 }
                NumberAnimation { target: control.contentItem; duration: 200; property: "opacity"; to: 0.0 }
            }
        }
    }
}
