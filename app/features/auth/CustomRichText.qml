import QtQuick
import Merdiva
import Merdiva.Design

// One line of text followed by a link: "text link", both bold.
Row {
    id: line

    property string text
    property string linkText
    signal tapped()

    spacing: 0

    CustomTextWidget {
        label: Tr.t(line.text) + " "
        fontSize: 6
        font.weight: Font.Bold
        color: Qt.rgba(0, 0, 0, 0.45)
    }
    ActivatableItem {
        implicitWidth: link.implicitWidth
        implicitHeight: link.implicitHeight
        Accessible.role: Accessible.Link
        Accessible.name: link.text
        onActivated: line.tapped()

        CustomTextWidget {
            id: link
            objectName: "richTextLink"
            label: line.linkText
            translate: true
            fontSize: 6
            font.weight: Font.Bold
            color: Theme.primary
        }
    }
}
