import QtQuick
import QtQuick.Controls.Basic
import Merdiva
import Merdiva.Design

// The centred circular progress indicator (the common "loader").
Item {
    implicitWidth: indicator.implicitWidth
    implicitHeight: indicator.implicitHeight

    BusyIndicator {
        id: indicator
        anchors.centerIn: parent
        running: parent.visible
        palette.dark: Theme.primary
        palette.base: Theme.onSurface
    }
}
