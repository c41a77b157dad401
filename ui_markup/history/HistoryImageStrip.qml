import QtQuick

// The expanded entry's image previews in one row at a fixed 116 px pitch; what does not fit
// is cut at the strip's edge.
Rectangle {
    id: strip
    objectName: "HistoryImageStrip"
    property var window_root: null
    height: 72
    color: "transparent"

    Item {
        objectName: "clip"
        width: strip.width
        height: 72
        clip: true

        Repeater {
            objectName: "thumb_repeater"
            model: strip.window_root ? strip.window_root.history_image_previews : null
            delegate: HistoryImageThumb {
                required property var model
                required property int index
                window_root: strip.window_root
                row: model
                row_index: index
                x: 10 + 116 * index
                y: 7
            }
        }
    }
}
