import QtQuick
import Kavri

// The keyboard focus ring of one window: a rounded outline drawn 3 px outside the control that
// holds the focus, above everything else of the window. It follows the control while lists
// scroll and cards move, and shows nothing while the focus sits on the window itself.
Item {
    id: ring
    objectName: "FocusRing"
    property bool dark: false
    property color light_color: Theme.default_accent
    // The window's root item, over which the ring is drawn.
    property Item area: parent
    readonly property Item target: Window.activeFocusItem
    // Only a control the keyboard can reach gets the ring, not a scope that merely holds focus.
    readonly property bool shown: target !== null && target !== area && target.activeFocusOnTab
                                  && target.visible && target.width > 0 && target.height > 0

    anchors.fill: area
    z: 1000000
    enabled: false

    // The bindings of `shown` may not have caught up with a target that just went away.
    function place() {
        if (!shown || !target)
            return
        var p = target.mapToItem(ring, 0, 0)
        outline.x = p.x - 3
        outline.y = p.y - 3
        outline.width = target.width + 6
        outline.height = target.height + 6
    }

    // Scrolls every list and page that holds the newly focused control so that it is in view,
    // with 8 px to spare: Tab reaches controls below the fold as well.
    function reveal() {
        if (!shown || !target)
            return
        // What has to be in view: the control, then in an outer view the inner view holding it.
        var box = target
        for (var view = target.parent; view && view !== area; view = view.parent) {
            if (view.contentY === undefined || view.contentItem === undefined || view.flick === undefined)
                continue
            var shown_box = box
            box = view
            // A control taller than its view (a long text field) is left where the user put it.
            if (shown_box.height + 16 > view.height)
                continue
            var top = shown_box.mapToItem(view.contentItem, 0, 0).y
            var bottom = top + shown_box.height
            var y = view.contentY
            if (top - 8 < y)
                y = top - 8
            else if (bottom + 8 > y + view.height)
                y = bottom + 8 - view.height
            var lowest = view.originY + Math.max(0, view.contentHeight - view.height)
            view.contentY = Math.max(view.originY, Math.min(lowest, y))
        }
    }

    onTargetChanged: {
        reveal()
        place()
    }
    onShownChanged: place()

    // Controls move without telling anyone (a list scrolls, a layout settles): the ring looks
    // again every 100 ms while it is shown.
    Timer {
        interval: 100
        repeat: true
        running: ring.shown
        onTriggered: ring.place()
    }

    Rectangle {
        id: outline
        objectName: "focus_outline"
        visible: ring.shown
        color: "transparent"
        radius: 9
        border.width: 2
        border.color: ring.dark ? Theme.primary_text(true) : ring.light_color
        antialiasing: true
    }
}
