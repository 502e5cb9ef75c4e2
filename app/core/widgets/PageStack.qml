import QtQuick

// The pages of the window, newest on top, each filling the stack: push, pop
// and replace with a short fade. Only the top page is shown and has the
// keyboard; the pages under it are kept, with all their state, but out of the
// window while covered, so that the scene graph frees their nodes, layers and
// effects' textures (a lesson plays over the home and its course cards).
// Plain Qt Quick, because importing Qt Quick Controls for a stack held up the
// window's first frame.
FocusScope {
    id: stack

    // Bottom first; replaced, not changed in place, so bindings follow.
    property var pageItems: []
    readonly property int depth: pageItems.length
    readonly property Item currentItem: pageItems.length > 0 ? pageItems[pageItems.length - 1] : null
    // A page is sliding in or out; it takes no clicks meanwhile.
    readonly property bool busy: forward.running || backward.running

    // Shows `source` above the current page.
    function push(source, properties) {
        endSlides()
        const entering = create(source, properties)
        const leaving = currentItem
        pageItems = pageItems.concat([entering])
        run(forward, entering, leaving, () => {
            if (leaving)
                cover(leaving)
        })
    }

    // Takes the top page away and shows the one under it.
    function pop() {
        endSlides()
        if (depth === 0)
            throw new Error("PageStack: pop on an empty stack")
        const leaving = currentItem
        pageItems = pageItems.slice(0, -1)
        const entering = currentItem
        if (entering)
            uncover(entering)
        run(backward, entering, leaving, () => leaving.destroy())
    }

    // Shows `source` in place of every page.
    function replace(source, properties) {
        endSlides()
        const entering = create(source, properties)
        const leavingItems = pageItems
        pageItems = [entering]
        run(forward, entering, leavingItems.length > 0 ? leavingItems[leavingItems.length - 1] : null,
            () => leavingItems.forEach(item => item.destroy()))
    }

    function create(source, properties) {
        const component = Qt.createComponent(source)
        if (component.status !== Component.Ready)
            throw new Error("PageStack: " + source + " cannot be built: " + component.errorString())
        const item = component.createObject(stack, properties) as Item
        if (!item)
            throw new Error("PageStack: " + source + " cannot be built")
        item.anchors.fill = stack
        return item
    }

    // A covered page leaves the scene, unless it asks to stay: it keeps its
    // size, scroll positions and texts, and comes back as it was.
    function cover(item) {
        item.visible = false
        if (item.keptInWindowWhenCovered === true)
            return
        item.anchors.fill = undefined
        item.parent = null
    }

    function uncover(item) {
        if (item.parent === stack) {
            item.visible = true
            return
        }
        item.parent = stack
        item.anchors.fill = stack
        item.visible = true
    }

    // A change while a page slides ends that slide first, before the pages
    // are looked at.
    function endSlides() {
        forward.complete()
        backward.complete()
    }

    // The first page shows at once; later ones fade between.
    function run(transition, entering, leaving, settle) {
        if (entering)
            entering.focus = true
        if (!leaving) {
            settle()
            return
        }
        transition.entering = entering
        transition.leaving = leaving
        transition.settle = settle
        transition.restart()
    }

    component PageTransition: ParallelAnimation {
        property Item entering
        property Item leaving
        property var settle: null

        onRunningChanged: {
            if (running || !settle)
                return
            const done = settle
            settle = null
            leaving.opacity = 1
            leaving.scale = 1
            done()
        }
    }

    PageTransition {
        id: forward
        NumberAnimation { target: forward.entering; property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
        NumberAnimation { target: forward.entering; property: "scale"; from: 0.98; to: 1; duration: 220; easing.type: Easing.OutCubic }
        NumberAnimation { target: forward.leaving; property: "opacity"; from: 1; to: 0; duration: 220 }
    }

    PageTransition {
        id: backward
        NumberAnimation { target: backward.entering; property: "opacity"; from: 0; to: 1; duration: 220 }
        NumberAnimation { target: backward.leaving; property: "opacity"; from: 1; to: 0; duration: 220; easing.type: Easing.InCubic }
        NumberAnimation { target: backward.leaving; property: "scale"; from: 1; to: 0.98; duration: 220; easing.type: Easing.InCubic }
    }
}
