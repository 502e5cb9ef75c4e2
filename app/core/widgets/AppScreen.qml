import QtQuick

// The base of every screen shown for a route: the navigator hands it the
// route's id and argument when it is created, and the controllers its route's
// binding registered, each as a typed required property the screen declares.
Item {
    property var routeArgument
    property var routeId
}
