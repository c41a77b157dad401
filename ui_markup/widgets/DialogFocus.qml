import QtQuick
import QtQuick.Controls

// The keyboard's way into and out of one dialog: the dialog's first control takes the focus when
// it opens, Tab and Shift+Tab go round its own controls only (while `modal`), and the control
// that had the focus before gets it back when the dialog closes.
Item {
    id: keeper
    objectName: "DialogFocus"
    // The dialog's root: the controls inside it are the ones the focus may visit.
    property Item scope: parent
    property Item first: null
    property bool modal: true
    property Item focus_before: null
    property Item last_inside: null
    readonly property Item current: Window.activeFocusItem
    // Where the window's popups live: a menu or drop-down opened from the dialog takes the focus
    // there for as long as it is open, and must keep it.
    readonly property Item overlay: Overlay.overlay

    function in_overlay(item) {
        for (var p = item; p; p = p.parent)
            if (p === overlay)
                return true
        return false
    }
    function inside(item) {
        for (var p = item; p; p = p.parent)
            if (p === scope)
                return true
        return false
    }
    // The dialog's first and last control in the window's Tab order.
    function chain_end(forward) {
        var found = null
        var item = scope.nextItemInFocusChain(true)
        for (var i = 0; i < 500 && item && inside(item); ++i) {
            if (forward)
                return item
            found = item
            item = item.nextItemInFocusChain(true)
            if (item === found)
                break
        }
        return found
    }

    onCurrentChanged: {
        if (!current)
            return
        if (inside(current)) {
            last_inside = current
            return
        }
        if (!modal || !last_inside || !current.activeFocusOnTab || in_overlay(current))
            return
        // Tab went past the last control or Shift+Tab before the first: go round, once the focus
        // change in progress is over, unless the dialog has gone meanwhile.
        var forward = last_inside.nextItemInFocusChain(true) === current
        var target = chain_end(forward)
        if (target)
            Qt.callLater(function () {
                if (target && target.visible)
                    target.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            })
    }

    Component.onCompleted: {
        focus_before = Window.activeFocusItem
        var target = first ? first : chain_end(true)
        if (target)
            target.forceActiveFocus(Qt.OtherFocusReason)
        if (inside(Window.activeFocusItem))
            last_inside = Window.activeFocusItem
    }
    Component.onDestruction: {
        if (focus_before && focus_before.visible)
            focus_before.forceActiveFocus(Qt.OtherFocusReason)
    }
}
