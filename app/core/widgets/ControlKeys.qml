pragma Singleton
import QtQuick

// The keys that run a control once Tab has reached it, the same on every
// control: Return, Enter and Space. A held key runs it once.
QtObject {
    function activates(event: KeyEvent): bool {
        return event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
    }

    // For a control's Keys.onPressed: runs `action` on an activation key and
    // takes the key, so nothing under the control sees it too.
    function handle(event: KeyEvent, action: var) {
        if (!activates(event))
            return
        event.accepted = true
        if (!event.isAutoRepeat)
            action()
    }
}
