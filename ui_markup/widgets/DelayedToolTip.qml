import QtQuick
import QtQuick.Controls

// The windows' tooltip: shown after the pointer has been over the area for the delay, at the
// pointer's position moved down by the offset, as plain text, kept inside the window and moved
// with the pointer while it shows; closed when the pointer leaves or a drag comes over it.
// It watches the pointer through a passive hover handler on the area, so the area and whatever
// lies below it keep every click, hover and cursor of their own.
Item {
    id: tip
    // The item whose extent the tooltip covers; the tooltip's own parent unless another is given.
    property Item area: parent
    property string text
    property int delay: 500
    property real offset: 8
    // Every movement before the tooltip shows starts the delay again (the pointer must rest).
    property bool restart_on_move: false
    // A hover area that takes no buttons fills a control of its own: the tooltip watches that
    // control, since a hover handler on such an area keeps the presses from the control below.
    readonly property Item watched: area !== null && area.hoverEnabled === true
                                    && area.acceptedButtons === Qt.NoButton && area.parent !== null
                                    ? area.parent : area
    readonly property bool shown: popup.visible
    readonly property bool hovered: hover.hovered
    // The main window reports a drag of files over it here; the tooltip gives way to the drop.
    readonly property bool suppressed: tip.Window.window !== null && tip.Window.window.main_drop_hover === true

    function hide() {
        delay_timer.stop()
        popup.close()
    }

    function place() {
        var at = hover.point.position
        popup.x = at.x
        popup.y = at.y + tip.offset
    }

    onSuppressedChanged: {
        if (suppressed)
            hide()
    }

    HoverHandler {
        id: hover
        parent: tip.watched
        onHoveredChanged: {
            if (hovered && !tip.suppressed)
                delay_timer.restart()
            else
                tip.hide()
        }
        onPointChanged: {
            if (!hovered)
                return
            if (popup.visible)
                tip.place()
            else if (tip.restart_on_move && !tip.suppressed)
                delay_timer.restart()
        }
    }

    // Drags the window hands on to the markup close the tooltip as well; the drag itself is left
    // to whatever lies below.
    DropArea {
        parent: tip.watched
        anchors.fill: parent
        onEntered: drag => {
            tip.hide()
            drag.accepted = false
        }
    }

    Timer {
        id: delay_timer
        interval: tip.delay
        onTriggered: {
            if (!tip.area || !hover.hovered || tip.suppressed || tip.text.length === 0)
                return
            popup.close()
            tip.place()
            popup.open()
        }
    }

    ToolTip {
        id: popup
        objectName: "tooltip_popup"
        parent: tip.watched
        delay: 0
        timeout: -1
        // A margin of zero or more keeps the box inside the window, moved left or up where it would
        // cross an edge.
        margins: 0
        closePolicy: Popup.NoAutoClose
        contentItem: Text {
            text: tip.text
            textFormat: Text.PlainText
            color: popup.palette.toolTipText
            font: popup.font
        }
    }
}
