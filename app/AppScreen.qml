import QtQuick

// The base of every screen shown for a route: the navigator hands it the
// route's id and argument when it is created.
Item {
    property var routeArgument
    property var routeId
}
