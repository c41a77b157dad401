import QtQuick
import Kavri
import "../js/Colors.js" as Colors

// One file, folder or text item of the send list: icon, name, size or folder summary and a
// remove button. A double-click opens an item that has a path; the button takes it out of the
// list by its place in the whole send list, pasted images counted.
Rectangle {
    id: row_root
    objectName: "SendListRow"
    property var window_root
    // The model row (its roles) and its place among the rows of the list.
    property var row
    property int row_position: 0
    property int row_count: 0
    readonly property bool dark: window_root ? window_root.dark_mode : false
    readonly property string path: row ? row.path : ""
    readonly property color info_color: Theme.secondary_text(dark)

    // Icon, name, info, button with 8 px padding and spacing; the name gives up width first.
    readonly property real free_width: Math.max(0, width - 16 - 24 - 24 - 24)
    readonly property real info_width: Math.min(info_text.implicitWidth, free_width)
    readonly property real name_width: Math.max(0, free_width - info_width)

    height: 36
    radius: 0
    border.width: 0
    color: touch.containsMouse ? Theme.row_hover_fill(dark) : "transparent"

    MouseArea {
        id: touch
        objectName: "row_area"
        x: 0
        y: 0
        width: row_root.width
        height: 36
        enabled: true
        hoverEnabled: true
        cursorShape: row_root.path.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
        onDoubleClicked: {
            var path = row_root.row ? row_root.row.path : ""
            if (path.length > 0)
                row_root.window_root.open_item(path)
        }

        Loader {
            objectName: "row_tooltip_slot"
            active: row_root.path.length > 0
            visible: active
            x: 0
            y: 0
            width: row_root.width
            height: 36
            sourceComponent: DelayedToolTip {
                area: touch
                text: qsTr("双击打开此文件或文件夹。")
            }
        }
    }

    FileRowIcon {
        objectName: "row_icon"
        x: 8
        y: 1
        width: 24
        height: 34
        accent: row_root.window_root ? row_root.window_root.accent_color : "transparent"
        has_icon: row_root.row ? row_root.row.is_icon_set : false
        name: row_root.row ? row_root.row.name : ""
        kind: row_root.row ? row_root.row.kind : ""
        icon: row_root.row ? row_root.row.type_icon : ""
    }

    Text {
        id: name_text
        objectName: "name_text"
        x: 40
        y: (36 - height) / 2
        width: row_root.name_width
        text: row_root.row ? row_root.row.name : ""
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: 500
        color: Theme.primary_text(row_root.dark)
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Text {
        id: info_text
        objectName: "info_text"
        x: 40 + row_root.name_width + 8
        y: (36 - height) / 2
        width: row_root.info_width
        text: row_root.row ? row_root.row.info : ""
        textFormat: Text.PlainText
        font.pixelSize: 10
        color: row_root.info_color
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Rectangle {
        objectName: "remove_button"
        x: row_root.width - 32
        y: 6
        width: 24
        height: 24
        radius: 5
        border.width: 0
        color: remove_touch.containsMouse ? Theme.hover_fill(row_root.dark) : "transparent"
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: remove_tooltip.text
        Accessible.onPressAction: row_root.window_root.remove_attachment(row_root.row.list_index)

        Image {
            objectName: "remove_glyph"
            x: 5
            y: 5
            width: 14
            height: 14
            sourceSize: Qt.size(14, 14)
            source: Colors.glyph("task_cross", row_root.info_color)
            Accessible.role: Accessible.Graphic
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
            onClicked: row_root.window_root.remove_attachment(row_root.row.list_index)
        }
        DelayedToolTip {
            id: remove_tooltip
            objectName: "remove_tooltip"
            area: remove_touch
            text: qsTr("从发送列表中移除此项。")
        }
    }

    Loader {
        objectName: "row_divider_slot"
        active: row_root.row_position < row_root.row_count - 1
        visible: active
        x: 8
        y: 35
        width: Math.max(0, row_root.width - 16)
        height: 1
        sourceComponent: Rectangle {
            objectName: "row_divider"
            border.width: 0
            color: Theme.divider(row_root.dark)
        }
    }
}
