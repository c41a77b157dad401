import QtQuick
import Kavri
import "../js/Colors.js" as Colors

// One pasted image: a press of the left button opens it in the image viewer, the small round
// button at its top right takes it out of the send list. Both pass the image's place in the
// whole send list.
Rectangle {
    id: thumbnail
    objectName: "PastedImageThumbnail"
    property var window_root
    property var row
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property color frame_color: Theme.hairline(dark)
    width: 92
    height: 54
    radius: 7
    border.width: 1
    border.color: frame_color
    color: Theme.thumbnail_backdrop(dark)

    Item {
        objectName: "thumbnail_clip"
        x: 0
        y: 0
        width: 92
        height: 54
        clip: true

        Image {
            objectName: "thumbnail_image"
            x: 1
            y: 1
            width: 90
            height: 52
            source: thumbnail.row ? thumbnail.row.thumbnail : ""
            fillMode: Image.PreserveAspectFit
            horizontalAlignment: Image.AlignHCenter
            verticalAlignment: Image.AlignVCenter
            asynchronous: false
            Accessible.role: Accessible.Graphic
        }
        // The viewer opens on the press itself, before the button is released.
        MouseArea {
            id: preview_touch
            objectName: "preview_area"
            x: 12
            y: 0
            width: 68
            height: 54
            enabled: true
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton | Qt.MiddleButton
            cursorShape: Qt.PointingHandCursor
            onPressed: mouse => {
                if (mouse.button === Qt.LeftButton)
                    thumbnail.window_root.open_clipboard_preview(thumbnail.row.list_index)
            }
            DelayedToolTip {
                objectName: "preview_tooltip"
                area: preview_touch
                text: qsTr("点击放大预览图片。")
            }
        }
        Rectangle {
            objectName: "remove_box"
            x: 68
            y: 0
            width: 24
            height: 24
            color: "transparent"
            border.width: 0

            Rectangle {
                objectName: "remove_circle"
                x: 4
                y: 3
                width: 17
                height: 17
                radius: 9
                border.width: 0
                color: remove_touch.containsMouse ? Theme.thumbnail_remove_hover : Theme.thumbnail_remove
                Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.Linear } }

                Image {
                    objectName: "remove_glyph"
                    x: 4
                    y: 4
                    width: 9
                    height: 9
                    sourceSize: Qt.size(9, 9)
                    source: Colors.glyph("task_cross", Theme.thumbnail_remove_glyph)
                    Accessible.role: Accessible.Graphic
                }
            }
            MouseArea {
                id: remove_touch
                objectName: "remove_area"
                x: 0
                y: 0
                width: 24
                height: 24
                enabled: true
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: thumbnail.window_root.remove_attachment(thumbnail.row.list_index)
            }
        }
    }

    // The frame is drawn over the image, so that the picture never covers its rounded edge.
    Rectangle {
        objectName: "thumbnail_frame"
        x: 0
        y: 0
        width: 92
        height: 54
        radius: 7
        color: "transparent"
        border.width: 1
        border.color: thumbnail.frame_color
    }
}
