import QtQuick
import Merdiva
import Merdiva.Design

// The application root: pages in a stack, dialogs and sheets in one overlay
// above them, toasts on top. It mirrors the navigator and keeps no navigation
// state of its own.
Item {
    id: root
    objectName: "appRoot"

    LayoutMirroring.enabled: Translations.locale === "ar"
    LayoutMirroring.childrenInherit: true

    // The pages' background is the window's own clear colour: one fill of
    // the whole window fewer in every frame.
    Binding {
        target: root.Window.window
        when: root.Window.window !== null
        property: "color"
        value: Theme.scaffoldBackground
    }

    PageStack {
        id: pages
        objectName: "pages"
        anchors.fill: parent
    }

    Item {
        id: overlay
        objectName: "overlay"
        anchors.fill: parent
    }

    // Made at the first toast: the start screen shows none, and its font
    // and items held up the first frame.
    Loader {
        id: toasts
        objectName: "toasts"
        z: 1
        anchors.fill: parent
        active: false
        sourceComponent: ToastView {}
    }

    Connections {
        target: ToastUtils
        enabled: !toasts.active
        function onChanged() { toasts.active = true }
    }

    QtObject {
        id: routes

        property var overlayItems: ({})

        function properties(route) {
            // The route, and the typed controller properties of its screen.
            return Object.assign({ routeArgument: route.argument, routeId: route.id }, route.controllers)
        }

        function show(route) {
            // A page opened over a dialog or sheet must show above it, so it
            // joins the overlay, which stacks in route order.
            if (route.isPage && Object.keys(overlayItems).length === 0) {
                pages.push(route.source, properties(route))
                return
            }
            const component = Qt.createComponent(route.source)
            if (component.status !== Component.Ready)
                console.error("Cannot show", route.source, component.errorString())
            const item = component.createObject(overlay, properties(route))
            if (item && route.isPage)
                item.anchors.fill = overlay
            overlayItems[route.id] = item
        }

        function hide(route) {
            const item = overlayItems[route.id]
            if (item !== undefined) {
                delete overlayItems[route.id]
                if (item)
                    item.destroy()
                return
            }
            if (route.isPage)
                pages.pop()
        }

        function replaceAll(route) {
            for (const id in overlayItems) {
                if (overlayItems[id])
                    overlayItems[id].destroy()
            }
            overlayItems = {}
            pages.replace(route.source, properties(route))
        }
    }

    Connections {
        target: Navigator
        function onRoutePushed(route) { routes.show(route) }
        function onRoutePopped(route) { routes.hide(route) }
        function onRoutesReplaced(route) { routes.replaceAll(route) }
    }

    Component.onCompleted: {
        if (Navigator.depth > 0)
            console.error("The navigator had routes before the root existed")
    }
}
