import QtQuick
import Kavri

// The pasted images at the top of the send text box: one thumbnail per image, 99 px apart,
// never wrapped or scrolled; those past the right edge are clipped away and cannot be reached.
Rectangle {
    id: strip
    objectName: "PastedImageStrip"
    property var window_root
    width: window_root ? window_root.width - 260 : 0
    height: 68
    color: "transparent"
    border.width: 0

    Item {
        objectName: "strip_clip"
        x: 0
        y: 0
        width: strip.width
        height: 68
        clip: true

        Repeater {
            objectName: "thumbnail_repeater"
            model: strip.window_root ? strip.window_root.clipboard_previews : null
            PastedImageThumbnail {
                window_root: strip.window_root
                row: model
                x: 8 + 99 * index
                y: 6
            }
        }
    }
}
