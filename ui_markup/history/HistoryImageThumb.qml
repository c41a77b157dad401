import QtQuick
import Qt5Compat.GraphicalEffects
import Kavri

// One preview in a rounded card; the whole image is shown, letter- or pillar-boxed, clipped to
// the card's inner corners. A click opens it in the image viewer.
Rectangle {
    id: thumb
    objectName: "HistoryImageThumb"
    property var window_root: null
    property var row: null
    property int row_index: 0
    readonly property bool dark: window_root ? window_root.dark_mode : false
    width: 108
    height: 58
    radius: 8
    border.width: 1
    color: Theme.thumbnail_backdrop(dark)
    border.color: Theme.hairline(dark)

    Image {
        id: picture
        objectName: "thumbnail"
        x: 1
        y: 1
        width: 106
        height: 56
        source: thumb.row ? thumb.row.thumbnail : ""
        fillMode: Image.PreserveAspectFit
        asynchronous: false
        visible: false
        Accessible.role: Accessible.Graphic
    }
    Rectangle {
        id: inner_shape
        x: 1
        y: 1
        width: 106
        height: 56
        radius: 7
        visible: false
    }
    OpacityMask {
        objectName: "rounded_clip"
        x: 1
        y: 1
        width: 106
        height: 56
        source: picture
        maskSource: inner_shape
    }
    KeyedMouseArea {
        id: pointer_area
        objectName: "pointer_area"
        width: 108
        height: 58
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        key: thumb.row ? thumb.row.path : ""
        onActivated: path => { if (thumb.window_root) thumb.window_root.open_history_image(path) }

        DelayedToolTip {
            objectName: "tooltip_area"
            area: pointer_area
            text: qsTr("点击放大预览图片。")
            restart_on_move: true
        }
    }
}
