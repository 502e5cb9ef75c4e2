import QtQuick
import QtQuick.Controls.Basic
import Merdiva
import Merdiva.Design

// The centred circular progress indicator (the common "loader"). Inside a
// primary-coloured button it is drawn in the on-surface colour, the
// indicator's track, or it would not be seen.
Item {
    id: loader

    property color color: Theme.primary
    property real size: 48

    implicitWidth: size
    implicitHeight: size

    BusyIndicator {
        id: indicator
        anchors.centerIn: parent
        width: loader.size
        height: loader.size
        padding: 0
        running: parent.visible
        palette.dark: loader.color
        palette.base: Theme.onSurface
    }
}
