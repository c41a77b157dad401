import QtQuick
import Kavri

// A tooltip laid over a control of the Settings page: it opens after the pointer has rested on
// the control's hover area for 500 ms, 8 px below the pointer, follows the pointer while open and
// closes when the pointer leaves or a drag passes over. Presses and wheel turns keep it; it never
// takes input from the control. It lives in the control, so it closes when the control goes.
Item {
    id: overlay
    objectName: "TooltipOverlayArea"
    // The control's hover-enabled area: its pointer drives the tooltip.
    property MouseArea area
    property string text
    readonly property bool shown: tip.shown
    property bool drag_over: false
    // The tooltip popup of the delayed tooltip, which follows the pointer by itself.
    property var popup: null
    Component.onCompleted: {
        for (var i = 0; i < tip.data.length; ++i) {
            if (tip.data[i].objectName === "tooltip_popup")
                popup = tip.data[i]
        }
    }
    width: area ? area.width : 0
    height: area ? area.height : 0

    DelayedToolTip {
        id: tip
        area: overlay.area
        // While a drag is over the control nothing may open: an empty text opens nothing.
        text: overlay.drag_over ? "" : overlay.text
        delay: 500
        offset: 8
        restart_on_move: true
    }

    DropArea {
        anchors.fill: parent
        onEntered: {
            overlay.drag_over = true
            if (overlay.popup)
                overlay.popup.close()
        }
        onExited: overlay.drag_over = false
        onDropped: overlay.drag_over = false
    }
}
