import QtQuick
import QtQuick.Layouts
import Merdiva
import Merdiva.Design

// The transparent top bar of pushed screens: a leading control (the back
// button by default), a title, and actions at the end side.
Item {
    id: bar

    property string title
    property Component titleView
    property Component leading: backButton
    property bool centerTitle: false
    property list<Item> actions
    // The default back button's action.
    property var onBack: function () { Navigator.smartBack() }

    implicitWidth: parent ? parent.width : 0
    implicitHeight: Design.isTablet ? Design.h(100) : 56

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Design.w(10)
        anchors.rightMargin: Design.w(10)
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 0

        Loader {
            Layout.preferredWidth: Design.w(40)
            Layout.alignment: Qt.AlignVCenter
            sourceComponent: bar.leading
        }

        Loader {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            Layout.leftMargin: Design.w(8)
            Layout.rightMargin: Design.w(8)
            sourceComponent: bar.titleView ? bar.titleView : titleText
        }

        // A centred title stays centred on the bar: the end side balances
        // the leading slot.
        Item {
            visible: bar.centerTitle
            Layout.preferredWidth: Math.max(0, Design.w(40) - actionRow.width)
        }

        Row {
            id: actionRow
            Layout.alignment: Qt.AlignVCenter
            children: bar.actions
            spacing: Design.w(8)
        }
    }

    Component {
        id: titleText
        CustomTextWidget {
            label: bar.title
            translate: true
            fontSize: 7.8
            textThemeStyle: "titleLarge"
            horizontalAlignment: bar.centerTitle ? Text.AlignHCenter : Text.AlignLeft
        }
    }

    Component {
        id: backButton
        CircleIconButton {
            objectName: "backButton"
            Accessible.name: Tr.t("back")
            iconName: "arrow_back"
            mirrorIconInRightToLeft: true
            size: Design.isTablet ? Design.sp(3) : 25
            color: Theme.inverseSurface
            secondaryRing: true
            onClicked: bar.onBack()
        }
    }
}
