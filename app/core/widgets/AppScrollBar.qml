import QtQuick
import QtQuick.Controls.Basic

// The scroll bar of every scrolling page. The keyboard never goes to it (the
// page scrolls with the controls Tab reaches), so a screen reader is not
// told it can: Qt Quick reports every scroll bar as focusable by default.
ScrollBar {
    Accessible.focusable: false
}
