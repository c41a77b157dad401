import QtQuick

// An invisible strip over the top of a modal card; dragging it with the left button moves the
// card inside its layer, never past the layer's edges.
MouseArea {
    id: handle
    property real area_height: 0
    property real area_width: 0
    property real dialog_height: 0
    property real dialog_width: 0
    property real dialog_x: 0
    property real dialog_y: 0
    property real grab_x: 0
    property real grab_y: 0
    property real start_x: 0
    property real start_y: 0
    property bool dragging: false
    width: dialog_width
    height: 42
    enabled: true
    acceptedButtons: Qt.LeftButton
    cursorShape: Qt.SizeAllCursor

    onPressed: mouse => {
        var at = mapToItem(null, mouse.x, mouse.y)
        dragging = true
        start_x = dialog_x
        start_y = dialog_y
        grab_x = at.x
        grab_y = at.y
    }
    onPositionChanged: mouse => {
        if (!dragging)
            return
        var at = mapToItem(null, mouse.x, mouse.y)
        // The upper bound first, the lower bound last: a card larger than its area stays at 0.
        dialog_x = Math.max(0, Math.min(area_width - dialog_width, start_x + at.x - grab_x))
        dialog_y = Math.max(0, Math.min(area_height - dialog_height, start_y + at.y - grab_y))
    }
    onReleased: dragging = false
    onCanceled: dragging = false
}
