import QtQuick
import QtQuick.Controls

// The windows' tooltip: shown after the pointer has been over the area for the delay, at the
// pointer's position moved down by the offset, as plain text; closed when the pointer leaves.
Item {
    id: tip
    // A hover-enabled MouseArea whose pointer position drives the tooltip.
    property MouseArea area
    property string text
    property int delay: 500
    property real offset: 8
    // Every movement before the tooltip shows starts the delay again (the pointer must rest).
    property bool restart_on_move: false
    readonly property bool shown: popup.visible

    Timer {
        id: delay_timer
        interval: tip.delay
        onTriggered: {
            if (!tip.area || !tip.area.containsMouse || tip.text.length === 0)
                return
            popup.close()
            popup.x = tip.area.mouseX
            popup.y = tip.area.mouseY + tip.offset
            popup.open()
        }
    }

    Connections {
        target: tip.area
        function onContainsMouseChanged() {
            if (tip.area.containsMouse) {
                delay_timer.restart()
            } else {
                delay_timer.stop()
                popup.close()
            }
        }
        function onPositionChanged(mouse) {
            if (tip.restart_on_move && !popup.visible)
                delay_timer.restart()
        }
    }

    ToolTip {
        id: popup
        objectName: "tooltip_popup"
        parent: tip.area
        delay: 0
        timeout: -1
        closePolicy: Popup.NoAutoClose
        contentItem: Text {
            text: tip.text
            textFormat: Text.PlainText
            color: popup.palette.toolTipText
            font: popup.font
        }
    }
}
