import QtQuick
import QtQuick.Layouts
import Merdiva
import Merdiva.Design

// The desktop home: the navigation bar on top and the selected page below.
AppScreen {
    id: screen
    objectName: "dHomeScreen"

    Rectangle {
        anchors.fill: parent
        color: Theme.scaffoldBackground
    }

    StackLayout {
        id: pages
        objectName: "homePages"
        anchors.top: navbar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        currentIndex: DNavController.selectedIndex

        HomeScreen {}
        DNotificationsWidget {}
    }

    // Above the pages, so the account menu's shadow falls on them.
    DNavbar {
        id: navbar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
    }
}
