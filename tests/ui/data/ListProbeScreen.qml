import QtQuick
import Merdiva

// A screen with a long grid that scrolls, a search field above it and a card
// drawn through a layer, as the home's course grid has.
AppScreen {
    objectName: "listProbeScreen"
    TextInput {
        objectName: "search"
        width: 300
        height: 40
        focus: true
    }
    GridView {
        objectName: "grid"
        y: 40
        width: parent.width
        height: parent.height - 40
        cellWidth: 200
        cellHeight: 120
        model: 200
        delegate: Rectangle {
            width: 190
            height: 110
            color: index % 2 ? "steelblue" : "seagreen"
            layer.enabled: true
        }
    }
}
