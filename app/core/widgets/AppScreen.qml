import QtQuick

// The base of every screen shown for a route: the navigator hands it the
// route's id and argument when it is created, and the controllers its route's
// binding registered, each as a typed required property the screen declares.
Item {
    property var routeArgument
    property var routeId
    // Covered by another page, a screen leaves the window (its scene freed)
    // unless it must keep what it draws with: a video's render context, freed
    // with the scene, would end the lesson's picture.
    property bool keptInWindowWhenCovered: false
}
